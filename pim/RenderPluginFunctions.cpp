/*
 * Gives Ruby scripts access to the live renderer's plugins, image size, animation time, GI map
 * files and render hosts. Each entry point runs inside rubyEntry, so a failed conversion unwinds
 * the C++ strings before Ruby sees the error. Plugins are addressed by name: findPlugin turns the
 * name into an id, and the SDK call follows. A missing renderer is handled in three ways: some
 * functions create one, some raise, and the host and GI map functions answer nil or false. The
 * last image size is the state kept here between calls.
 */
#include "pim/RenderPluginFunctions.h"

#include "pim/LiveRenderer.h"
#include "pim/MaterialUsed.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyNumbers.h"
#include "pim/RubyText.h"
#include "pim/RubyTypeName.h"
#include "pim/TarnCefApi.h"
#include "pim/TfbRegion.h"
#include "pim/ToTarnTransform.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <string>
#include <utility>
#include <vector>

namespace pim {

namespace {

// The size of the last set_render_size (0, 0 at load).
int32_t g_lastWidth = 0;
int32_t g_lastHeight = 0;

// The plugin of that name in the renderer; an id of 0 or -1 means none.
bool findPlugin(Tarn::TarnRenderer& r, const std::string& name, Tarn::RenderPlugin& out) {
  // The out parameter is written only on a hit, so callers must test the result before using it.
  const int64_t id = TarnSdkApi.Tarn_TarnRenderer_getPluginID(r.handle(), name.c_str());
  if (id == 0 || id == -1) return false;
  out = Tarn::RenderPlugin(&r, id);
  return true;
}

// Sets one parameter from its text through the active scene. Success is a nonzero result here,
// unlike the SDK plugin calls below, where 0 means success.
bool setRenderParam(Tarn::TarnRenderer& r, const Tarn::RenderPlugin& plugin,
                    const std::string& param, const std::string& value) {
  return TarnCefApi.TarnCef_sceneSetRenderParam(TarnCefApi.TarnCef_sceneGetActive(), &r, &plugin,
                                                param.c_str(), value.c_str()) != 0;
}

// Shared body of the add and remove functions. Without a renderer it answers nil before looking at
// the argument, so even a wrong type raises nothing then; otherwise an SDK result of 0 becomes
// true.
VALUE changeHosts(VALUE hosts, bool add) {
  return rubyEntry([&] {
    Tarn::TarnRenderer* r = liveRenderer();
    if (!r) return Qnil;
    const std::string text = toStdString(hosts, false);
    const int result =
        add ? TarnSdkApi.Tarn_TarnRenderer_clientAddHosts(r->handle(), text.c_str())
            : TarnSdkApi.Tarn_TarnRenderer_clientRemoveHosts(r->handle(), text.c_str());
    return toRubyBool(result == 0);
  });
}

}  // namespace

// Creates a plugin only when the name is free. An existing plugin of that name gives nil, whatever
// its class, and so does a refusal by the SDK.
VALUE tarnNewRenderPlugin(VALUE, VALUE cls, VALUE name) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrCreate();
    const std::string className = toStdString(cls, true);
    const std::string pluginName = toStdString(name, false);
    Tarn::RenderPlugin existing;
    if (findPlugin(r, pluginName, existing)) return Qnil;
    int64_t id = -1;
    if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(r.handle(), pluginName.c_str(), className.c_str(),
                                               r.autoCommitFlag(), &id) != 0) {
      return Qnil;
    }
    // The answer is the name as the renderer reports it for the new id, not the text passed in; a
    // null name becomes an empty String.
    const char* made = TarnSdkApi.Tarn_TarnRenderer_getPluginName(r.handle(), id);
    return newUtf8String(made ? made : "");
  });
}

// Answers the class name of the named plugin, or nil when there is none. The lookup may itself
// create the renderer.
VALUE tarnGetRenderPluginKlass(VALUE, VALUE name) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrCreate();
    Tarn::RenderPlugin plugin;
    if (!findPlugin(r, toStdString(name, false), plugin)) return Qnil;
    return newUtf8String(plugin.getPluginClass());
  });
}

// The three conversions come before the lookup, so a bad argument raises even when the plugin does
// not exist. Nil means no such plugin; false means the parameter was refused.
VALUE tarnSetRenderParam(VALUE, VALUE plugin, VALUE param, VALUE value) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrCreate();
    const std::string name = toStdString(plugin, false);
    const std::string p = toStdString(param, true);
    const std::string v = toStdString(value, true);
    Tarn::RenderPlugin found;
    if (!findPlugin(r, name, found)) return Qnil;
    return toRubyBool(setRenderParam(r, found, p, v));
  });
}

// Sets several parameters from one Hash. True says that the plugin was found and the pairs were
// converted and passed on; the outcome of a single parameter is not reported.
VALUE tarnSetRenderPlugin(VALUE, VALUE plugin, VALUE values) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrCreate();
    Tarn::RenderPlugin found;
    if (!findPlugin(r, toStdString(plugin, false), found)) return Qnil;
    // This check follows the lookup, so an unknown plugin gives nil even when the second argument
    // is no Hash.
    if (rubyTypeCode(values) != kRubyHash) {
      raiseRuby(rb_eStandardError, "Expected 2nd argument to be a Hash");
    }
    VALUE entries = hashEntries(values);
    // Entries alternate key and value: two pairs make a length of 4, so i takes 0 and 2. An empty
    // Hash runs no pass. A conversion that raises leaves the earlier pairs set.
    for (long i = 0; i + 1 < RARRAY_LEN(entries); i += 2) {
      const std::string key = toStdString(RARRAY_AREF(entries, i), true);
      const std::string value = toStdString(RARRAY_AREF(entries, i + 1), true);
      setRenderParam(r, found, key, value);
    }
    // Keeps the Array reachable through the loop; otherwise the compiler could drop the reference
    // and let the collector free it while its elements are still being converted.
    RB_GC_GUARD(entries);
    return Qtrue;
  });
}

// Sets the property "transform" directly on the plugin as a typed value, not as text through the
// scene. The transform is converted only once the plugin is found.
VALUE tarnSetRenderTransformParam(VALUE, VALUE plugin, VALUE transform) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrCreate();
    Tarn::RenderPlugin found;
    if (!findPlugin(r, toStdString(plugin, false), found)) return Qnil;
    const RendererTransform t = toTarnTransform(transform);
    return toRubyBool(found.setPropertyValue("transform", Tarn::Value::transform(t)));
  });
}

VALUE tarnGetRenderParam(VALUE, VALUE plugin, VALUE param) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrRaise();
    const std::string name = toStdString(plugin, false);
    const std::string p = toStdString(param, true);
    Tarn::RenderPlugin found;
    if (!findPlugin(r, name, found)) return Qnil;
    bool present = false;
    // The flag tells an absent property, answered with nil, from one whose text is empty, answered
    // with an empty String.
    const std::string text = found.getPropertyText(p, &present);
    return present ? newUtf8String(text) : Qnil;
  });
}

// An unknown plugin gives false rather than nil, the same answer as a deletion the SDK refuses.
VALUE tarnDeleteRenderPlugin(VALUE, VALUE plugin) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrRaise();
    Tarn::RenderPlugin found;
    if (!findPlugin(r, toStdString(plugin, false), found)) return Qfalse;
    return toRubyBool(TarnSdkApi.Tarn_TarnRenderer_deletePluginByID(r.handle(), found.id,
                                                                    r.autoCommitFlag()) == 0);
  });
}

VALUE tarnHasRenderPlugin(VALUE, VALUE plugin) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrRaise();
    Tarn::RenderPlugin found;
    return toRubyBool(findPlugin(r, toStdString(plugin, false), found));
  });
}

VALUE tarnIsMaterialUsed(VALUE, VALUE name) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrRaise();
    return toRubyBool(materialUsed(r, toStdString(name, false)));
  });
}

// Both numbers are converted before the renderer or the remembered size changes, so a raise leaves
// them as they were.
VALUE tarnSetRenderSize(VALUE, VALUE width, VALUE height) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrRaise();
    const int32_t w = toInt32(width);
    const int32_t h = toInt32(height);
    // Compared with the size remembered from the last call: after load, 640 by 480 differs from 0
    // by 0, so 3 is passed and the TFB region is forgotten. The same call again passes 0 and keeps
    // the region.
    const bool changed = w != g_lastWidth || h != g_lastHeight;
    TarnSdkApi.Tarn_TarnRenderer_setImageSizeEx(r.handle(), w, h, changed ? 3 : 0);
    if (changed) forgetTfbRegion();
    g_lastWidth = w;
    g_lastHeight = h;
    return Qtrue;
  });
}

// Follows Ruby truthiness: only nil and false switch animation off, so the number 0 switches it
// on.
VALUE tarnSetAnimationEnabled(VALUE, VALUE flag) {
  return rubyEntry([&] {
    TarnSdkApi.Tarn_TarnRenderer_setAnimateProperties(liveRendererOrRaise().handle(),
                                                      isTruthy(flag) ? 1 : 0);
    return Qtrue;
  });
}

VALUE tarnSetTime(VALUE, VALUE time) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrRaise();
    // NUM2DBL may raise, so it runs under protect. Since protect hands back a VALUE, the double
    // travels as a Ruby Float and is unpacked on the next line.
    VALUE number = protect([&] { return DBL2NUM(NUM2DBL(time)); });
    TarnSdkApi.Tarn_TarnRenderer_setCurrentTime(r.handle(), RFLOAT_VALUE(number));
    return Qtrue;
  });
}

// Picks the SDK call by the kind's exact text. Here a nonzero result means success, so an unknown
// kind, which leaves the result at 0, answers false.
VALUE tarnSaveGiMap(VALUE, VALUE kind, VALUE path) {
  return rubyEntry([&] {
    Tarn::TarnRenderer* r = liveRenderer();
    if (!r) return Qfalse;
    const std::string k = toStdString(kind, false);
    const std::string file = toPathString(path);
    int result = 0;
    if (k == "irradiancemap") {
      result = TarnSdkApi.Tarn_TarnRenderer_saveIrradianceMapFile(r->handle(), file.c_str());
    } else if (k == "lightcache") {
      result = TarnSdkApi.Tarn_TarnRenderer_saveLightCacheFile(r->handle(), file.c_str());
    } else if (k == "caustics") {
      result = TarnSdkApi.Tarn_TarnRenderer_saveCausticsFile(r->handle(), file.c_str());
    }
    return toRubyBool(result != 0);
  });
}

VALUE tarnAddDrHosts(VALUE, VALUE hosts) { return changeHosts(hosts, true); }

VALUE tarnRemoveDrHosts(VALUE, VALUE hosts) { return changeHosts(hosts, false); }

// Answers the renderer's own text of active hosts; nil, without creating a renderer, when there is
// none.
VALUE tarnActiveDrHosts(VALUE) {
  return rubyEntry([&] {
    Tarn::TarnRenderer* r = liveRenderer();
    if (!r) return Qnil;
    return newUtf8String(r->getActiveHosts());
  });
}

}  // namespace pim
