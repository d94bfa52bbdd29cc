/*
 * Implements functions callable from Ruby, whose unnamed first parameter is the receiver. Those
 * that convert text or numbers do so inside rubyEntry and only then call TarnCefApi or TarnSdkApi,
 * so a bad argument stops the function before it has any effect. The flags live in moduleState():
 * setters store them as 1 or 0, and other functions here read progressAtRender and refreshEnabled
 * back.
 */
#include "pim/UiFunctions.h"

#include "pim/AboutJson.h"
#include "pim/HostMainWindow.h"
#include "pim/ModuleState.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyForms.h"
#include "pim/RubyNumbers.h"
#include "pim/RubyText.h"
#include "pim/Srgb.h"
#include "pim/TarnCefHandles.h"
#include "pim/VersionText.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

namespace pim {

namespace {

// tarnShowAbout sends its data to this window and then shows it, so both calls must use the same
// name.
constexpr const char* kAboutWindow = "aboutWindow";

uint8_t flagOf(VALUE value) { return isTruthy(value) ? 1 : 0; }

// The three channels, read in the order blue, green, red as Floats, narrowed, transformed one by
// one and returned as Floats in the order red, green, blue.
VALUE convertChannels(VALUE red, VALUE green, VALUE blue, float (*transfer)(float)) {
  // The reading order decides which error Ruby sees: if both blue and red are bad, blue's
  // conversion raises first.
  const float b = float(toDouble(blue));
  const float g = float(toDouble(green));
  const float r = float(toDouble(red));
  return forms::newArrayOf3(forms::newFloat(transfer(r)), forms::newFloat(transfer(g)),
                            forms::newFloat(transfer(b)));
}

}  // namespace

VALUE tarnShowWindow(VALUE, VALUE window) {
  return rubyEntry([&] {
    // The temporary string lives until the end of this statement, so the pointer is valid for the
    // duration of the call only.
    TarnCefApi.TarnCef_windowShow(toStdString(window, true).c_str());
    return Qtrue;
  });
}

VALUE tarnHideWindow(VALUE, VALUE window) {
  return rubyEntry([&] {
    TarnCefApi.TarnCef_windowHide(toStdString(window, true).c_str());
    return Qnil;
  });
}

VALUE tarnSetShowProgressAtRender(VALUE, VALUE flag) {
  moduleState().progressAtRender = flagOf(flag);
  return Qnil;
}

VALUE tarnShowProgressAtRender(VALUE) { return toRubyBool(moduleState().progressAtRender != 0); }

VALUE tarnFileExists(VALUE, VALUE path) {
  return rubyEntry(
      [&] { return toRubyBool(TarnCefApi.TarnCef_utilsFileExists(toPathString(path).c_str())); });
}

VALUE tarnRefreshUi(VALUE) {
  // With refreshing off the request is dropped, not queued; switching the flag on later sends
  // nothing by itself.
  if (moduleState().refreshEnabled) TarnCefApi.TarnCef_refreshUI();
  return Qnil;
}

VALUE tarnRefreshEnabled(VALUE) { return toRubyBool(moduleState().refreshEnabled != 0); }

VALUE tarnSetRefreshEnabled(VALUE, VALUE flag) {
  moduleState().refreshEnabled = flagOf(flag);
  // Answers the caller's own value, not the stored 1 or 0, whereas tarnSetDisplayTfb answers true
  // even when it switches its flag off.
  return flag;
}

VALUE tarnSelectPlugin(VALUE, VALUE name) {
  return rubyEntry([&] {
    TarnCefApi.TarnCef_sceneSelectPlugin(toWholeString(name, false).c_str());
    return Qnil;
  });
}

VALUE tarnLaunchRender(VALUE, VALUE interactive) {
  TarnCefApi.TarnCef_launchRender(isTruthy(interactive) ? "rt" : "production");
  return Qnil;
}

VALUE tarnSetDisplayTfb(VALUE, VALUE flag) {
  moduleState().displayTfb = flagOf(flag);
  return Qtrue;
}

VALUE tarnFocusSketchup(VALUE) {
  focusWindow(hostMainWindow());
  return Qnil;
}

VALUE tarnIsPluginParam(VALUE, VALUE pluginClass, VALUE param) {
  return rubyEntry([&] {
    const std::string className = toWholeString(pluginClass, true);
    const std::string name = toWholeString(param, false);
    TarnCefBool isPluginReference = 0;
    TarnCefBool isList = 0;
    // A zero answer becomes nil, which lets Ruby tell a failed lookup from false, a parameter that
    // was found but is no plugin reference. isList is passed because the call has two outputs; the
    // result ignores it.
    if (!TarnCefApi.TarnCef_utilsGetLimitedMeta(className.c_str(), name.c_str(), &isPluginReference,
                                                &isList)) {
      return Qnil;
    }
    return toRubyBool(isPluginReference != 0);
  });
}

VALUE tarnShowDevTools(VALUE, VALUE window) {
  return rubyEntry([&] {
    TarnCefApi.TarnCef_windowShowDevTools(toStdString(window, true).c_str());
    return Qnil;
  });
}

VALUE tarnGetPluginsJson(VALUE) {
  return rubyEntry([&] {
    // The call is handed the string object to fill, and its text is read back before the scope
    // ends.
    ScopedString text("");
    TarnCefApi.TarnCef_utilsGetPluginsJSON(text.get());
    return newUtf8String(text.text());
  });
}

VALUE tarnSetActiveScene(VALUE, VALUE sceneId) {
  return rubyEntry([&] {
    TarnCefScene* scene = sceneByName(toWholeString(sceneId, false));
    // An unknown scene answers false and leaves the active scene as it was.
    if (!scene) return Qfalse;
    TarnCefApi.TarnCef_sceneSetActive(scene);
    return Qtrue;
  });
}

VALUE tarnSetPreviewParam(VALUE, VALUE kind, VALUE plugin, VALUE param, VALUE value) {
  return rubyEntry([&] {
    // All four texts are converted before the renderer is looked up, so a bad value raises without
    // touching the preview.
    const std::string kindText = toStdString(kind, false);
    const std::string pluginText = toStdString(plugin, false);
    const std::string paramText = toStdString(param, false);
    const std::string valueText = toStdString(value, false);
    Tarn::TarnRenderer* renderer = TarnCefApi.TarnCef_getPreviewRenderer(kindText.c_str());
    if (!renderer || !renderer->handle()) return Qfalse;
    TarnSdkRenderer* handle = renderer->handle();
    const int64_t id = TarnSdkApi.Tarn_TarnRenderer_getPluginID(handle, pluginText.c_str());
    // Both 0 and -1 count as no plugin of that name; other IDs must still pass pluginExistsByID
    // before anything is written.
    if (id == 0 || id == -1) return Qfalse;
    if (!TarnSdkApi.Tarn_TarnRenderer_pluginExistsByID(handle, id)) return Qfalse;
    // The value travels as text, and the renderer's own auto-commit flag is passed along. A result
    // of 0 means success and becomes true, anything else false.
    const int result = TarnSdkApi.Tarn_TarnRenderer_setPropertyValueByID(
        handle, id, paramText.c_str(), valueText.c_str(), renderer->autoCommitFlag());
    return toRubyBool(result == 0);
  });
}

// Only a mode above 0 counts as on; 0 and negative modes answer false.
VALUE tarnIsDrOn(VALUE) { return toRubyBool(TarnCefApi.TarnCef_drManagerGetMode() > 0); }

VALUE tarnEnabledDrHosts(VALUE) {
  return rubyEntry([&] {
    std::string hosts;
    enabledDrHosts(hosts);
    return newUtf8String(hosts);
  });
}

VALUE tarnFileWritable(VALUE, VALUE path) {
  return rubyEntry(
      [&] { return toRubyBool(TarnCefApi.TarnCef_utilsFileWritable(toPathString(path).c_str())); });
}

VALUE tarnGetVersionDetails(VALUE) {
  return rubyEntry([&] { return newUtf8String(TarnSdkApi.Tarn_getTarnVersionDetails()); });
}

VALUE tarnShowAbout(VALUE) {
  return rubyEntry([&] {
    AboutSources sources;
    sources.moduleFolder = moduleFolder();
    sources.sdkVersion = versionText(TarnSdkApi.Tarn_getSDKVersion());
    sources.rendererVersion = versionText(TarnSdkApi.Tarn_getTarnVersion());
    sources.kestoBuildDate = TarnCefApi.TarnCef_buildDate();
    sources.kestoBuildTime = TarnCefApi.TarnCef_buildTime();
    sources.kestoBuildNumber = TarnCefApi.TarnCef_buildNumber();
    sources.kestoBuildHash = TarnCefApi.TarnCef_buildHash();
    const std::string json = aboutJson(sources);
    // The data goes out before the window is shown. json is a named string so that its pointer
    // stays valid throughout the call.
    TarnCefApi.TarnCef_windowSendMessage(kAboutWindow, "setAboutData", json.c_str());
    TarnCefApi.TarnCef_windowShow(kAboutWindow);
    return Qnil;
  });
}

VALUE tarnEncodeToSrgb(VALUE, VALUE red, VALUE green, VALUE blue) {
  // Each channel passes through a 32-bit float, so the Floats handed back carry single precision
  // only.
  return rubyEntry([&] { return convertChannels(red, green, blue, srgbEncode); });
}

VALUE tarnDecodeFromSrgb(VALUE, VALUE red, VALUE green, VALUE blue) {
  return rubyEntry([&] { return convertChannels(red, green, blue, srgbDecode); });
}

}  // namespace pim
