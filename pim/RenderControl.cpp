/*
 * Implements the Ruby methods that start, export, stop and query renders. The methods that start
 * one get a live renderer, prepare it, arm the progress reports, call the SDK and then apply the
 * display setting through showTfb. Callbacks run by runCallbacksNow can release the renderer, so
 * no reference to it is held across them. The state queries neither create a renderer nor raise
 * for a missing one: they answer nil or false. The scene export path in the module state links the
 * path setter, the explicit export and the export made at a production start.
 */
#include "pim/RenderControl.h"

#include "pim/ApplyDrSettings.h"
#include "pim/FrameBuffer.h"
#include "pim/LiveRenderer.h"
#include "pim/ModuleState.h"
#include "pim/ProgressInfo.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyForms.h"
#include "pim/RubyNumbers.h"
#include "pim/RubySymbolCallback.h"
#include "pim/RubyText.h"
#include "pim/RubyTypeName.h"
#include "pim/SceneHandle.h"
#include "pim/TarnCefApi.h"
#include "pim/TarnModule.h"
#include "pim/TfbRegion.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <vector>

namespace pim {

namespace {

// Bit 3 of flag byte A: keep the interactive render running.
constexpr uint8_t kKeepRtRunningBit = 1u << 3;

// The render modes 1 and 101 given by Ruby stand for 0.
int32_t normalisedMode(int32_t mode) { return mode == 1 || mode == 101 ? 0 : mode; }

// A Symbol key of the Hash, or nil.
VALUE optionOf(VALUE hash, const char* key) { return rb_hash_lookup(hash, forms::symbolOf(key)); }

void setKeepRtRunning(TarnRendererOptions& options, bool on) {
  // The other seven bits are kept: 0x0A switched off becomes 0x02. The casts bring the int results
  // of the bit operations back to a byte.
  options.flagsA = on ? uint8_t(options.flagsA | kKeepRtRunningBit)
                      : uint8_t(options.flagsA & ~kKeepRtRunningBit);
}

void applyOptions(Tarn::TarnRenderer& r, TarnRendererOptions& options) {
  // The text pointers are set last, when the caller has finished changing its local options
  // object, and the SDK reads them in the next call.
  options.pointAtOwnTexts();
  TarnSdkApi.Tarn_TarnRenderer_setRenderOptions(r.handle(), &options);
}

// The export of a production render to the scene export path, with the module's settings.
void exportProductionScene(Tarn::TarnRenderer& r, int32_t mode) {
  const ModuleState& state = moduleState();
  // An empty path is how the export is switched off, and other render modes skip it even with a
  // path set.
  if (state.sceneExportPath.empty() || mode != kProductionMode) return;
  TarnSdkExportSettings settings{};
  settings.compressFirst = state.exportCompressFirst;
  settings.compressSecond = state.exportCompressSecond;
  settings.extraCount = 0;
  settings.extra = nullptr;
  TarnSdkApi.Tarn_TarnRenderer_exportScene(r.handle(), state.sceneExportPath.c_str(), &settings);
}

void showTfbAfterRender() { showTfb(moduleState().displayTfb != 0); }

int renderState(Tarn::TarnRenderer& r) { return TarnSdkApi.Tarn_TarnRenderer_getState(r.handle()); }

}  // namespace

void runCallbacksNow(const char* eventName) {
  tarnHashConstant("CALLBACKS");  // a rebound table is the caller's TypeError
  int state = 0;
  {
    RubySymbolCallback item(eventName, Qnil);
    state = item.invoke();
  }
  // A callback that fails ends the calling method here, before any render options are changed.
  if (state) throw RubyJump(state);
}

VALUE tarnStartRender(VALUE, VALUE hash) {
  return rubyEntry([&] {
    checkRubyType(hash, kRubyHash, nullptr, rb_eStandardError);
    // Makes sure that a renderer already exists while the callbacks run; the result is not kept.
    liveRendererOrCreate();
    runCallbacksNow("beforeRenderStarted");
    // Looked up again: a callback may have released the renderer (app_quit).
    Tarn::TarnRenderer& r = liveRendererOrCreate();
    const VALUE threads = optionOf(hash, "numThreads");
    const int32_t numThreads = NIL_P(threads) ? 0 : toInt32(threads);
    const VALUE keep = optionOf(hash, "keepRTRunning");
    // A missing key, nil and any value except false mean on, so 0 also counts as on.
    const bool keepRtRunning = NIL_P(keep) || keep != Qfalse;
    const VALUE modeValue = optionOf(hash, "renderMode");
    // Without the key the mode is production; a given 101 becomes 0, while a 2 stays 2.
    const int32_t mode = NIL_P(modeValue) ? kProductionMode : normalisedMode(toInt32(modeValue));

    TarnRendererOptions options = r.getRenderOptions();
    // Runs before the three writes below, so the thread count, mode and running flag from the hash
    // have the last word.
    applyDrSettings(r, options);
    options.thirdNumber = mode;
    setKeepRtRunning(options, keepRtRunning);
    options.processorCount = numThreads;
    applyOptions(r, options);
    restoreTfbRegion();
    exportProductionScene(r, mode);
    // Comes before the render call, because ProgressInfo drops reports that arrive while it is
    // inactive.
    armProgress();
    TarnSdkApi.Tarn_TarnRenderer_render(r.handle());
    showTfbAfterRender();
    // Keeps the hash visible to Ruby's garbage collector up to this point, even if the compiler no
    // longer needs the variable.
    RB_GC_GUARD(hash);
    return Qnil;
  });
}

VALUE tarnStartRenderSequence(VALUE, VALUE modeValue, VALUE frames) {
  return rubyEntry([&] {
    // The frames are walked as an Array: anything else is refused before the renderer is touched.
    if (rubyTypeCode(frames) != kRubyArray) {
      raiseRuby(rb_eTypeError,
                std::string("Expected Array but got ") + rubyTypeName(rubyTypeCode(frames)));
    }
    liveRendererOrCreate();
    runCallbacksNow("beforeRenderStarted");
    // Looked up again: a callback may have released the renderer (app_quit).
    Tarn::TarnRenderer& r = liveRendererOrCreate();
    // The conversion can raise in Ruby, so it runs under protect. The result is an Integer that
    // fits a long, so the second NUM2LONG on the next line cannot raise.
    const VALUE number = protect([&] { return LONG2NUM(NUM2LONG(modeValue)); });
    const int32_t mode = normalisedMode(int32_t(NUM2LONG(number)));

    TarnRendererOptions options = r.getRenderOptions();
    options.thirdNumber = mode;
    applyDrSettings(r, options);
    // A sequence always switches the interactive render off; there is no option for it as in
    // tarnStartRender.
    setKeepRtRunning(options, false);
    applyOptions(r, options);
    restoreTfbRegion();
    exportProductionScene(r, mode);

    std::vector<TarnSdkSequenceFrame> sequence;
    for (long i = 0; i < RARRAY_LEN(frames); ++i) {
      VALUE frame = RARRAY_AREF(frames, i);
      TarnSdkSequenceFrame f{};
      // Check_Type leaves by a Ruby jump that would skip the destructors of the C++ locals, hence
      // protect. A missing key is looked up as nil, which fails the type check, so a frame without
      // "step" is a TypeError and nothing is rendered.
      protect([&] {
        Check_Type(frame, T_HASH);
        VALUE start = rb_hash_lookup(frame, ID2SYM(rb_intern("start")));
        VALUE end = rb_hash_lookup(frame, ID2SYM(rb_intern("end")));
        VALUE step = rb_hash_lookup(frame, ID2SYM(rb_intern("step")));
        Check_Type(start, T_FIXNUM);
        Check_Type(end, T_FIXNUM);
        Check_Type(step, T_FIXNUM);
        f.start = int32_t(FIX2LONG(start));
        f.end = int32_t(FIX2LONG(end));
        f.step = int32_t(FIX2LONG(step));
        return Qnil;
      });
      sequence.push_back(f);
    }
    armProgress();
    const std::vector<int64_t> outputs = Tarn::listPluginIds(&r, "SettingsOutput");
    // Only the last SettingsOutput is changed; without one the sequence starts with the output
    // settings as they are.
    if (!outputs.empty()) {
      Tarn::RenderPlugin(&r, outputs.back())
          .setPropertyValue("img_file_needFrameNumber", Tarn::Value::boolean(true));
    }
    TarnSdkApi.Tarn_TarnRenderer_renderSequence(r.handle(), sequence.data(), int(sequence.size()));
    showTfbAfterRender();
    RB_GC_GUARD(frames);
    return Qnil;
  });
}

VALUE tarnContinueRenderSequence(VALUE) {
  return rubyEntry([&] {
    TarnSdkApi.Tarn_TarnRenderer_continueSequence(liveRendererOrCreate().handle());
    return Qnil;
  });
}

VALUE tarnRenderTnscene(VALUE, VALUE path) {
  return rubyEntry([&] {
    Tarn::TarnRenderer& r = liveRendererOrCreate();
    const std::string file = toPathString(path);
    const int loaded =
        TarnSdkApi.Tarn_TarnRenderer_load(r.handle(), file.c_str(), r.autoCommitFlag());
    armProgress();
    TarnSdkApi.Tarn_TarnRenderer_render(r.handle());
    showTfbAfterRender();
    // The answer tells whether the file was loaded, with 0 from the SDK giving true; it says
    // nothing about the render.
    return toRubyBool(loaded == 0);
  });
}

VALUE tarnInitRender(VALUE, VALUE sceneObject) {
  return rubyEntry([&] {
    // Called only for its check, so that an unusable scene object is refused before a renderer is
    // made or a callback runs.
    cefSceneOf(sceneObject);
    ensureLiveRenderer();
    if (!liveRenderer()) return Qfalse;
    runCallbacksNow("beforeRenderInitialized");
    // Both looked up again: a callback may have deleted the scene (delete!) or released the
    // renderer (app_quit).
    TarnCefScene* scene = cefSceneOf(sceneObject);
    ensureLiveRenderer();
    Tarn::TarnRenderer* r = liveRenderer();
    if (!r) return Qfalse;
    if (TarnCefApi.TarnCef_sceneGetActive()) {
      TarnCefApi.TarnCef_sceneSetupRigkitRender(scene, r);
      // Attached as inactive: log messages reach the debugger output, but nothing is sent to the
      // UI until the flag is set.
      progressInfo().attach(r, false);
    }
    return Qtrue;
  });
}

VALUE tarnExportScene(int argc, VALUE* argv, VALUE) {
  return rubyEntry([&] {
    rb_check_arity(argc, 0, 1);
    Tarn::TarnRenderer& r = liveRendererOrRaise();
    TarnSdkApi.Tarn_TarnRenderer_setRenderMode(r.handle(), kProductionMode);
    std::string target;
    // nil and false count as no argument and fall back to the stored path; an error is raised only
    // when that is empty too.
    if (argc > 0 && isTruthy(argv[0])) {
      target = toPathString(argv[0]);
    } else {
      target = moduleState().sceneExportPath;
      if (target.empty()) raiseRuby(rb_eStandardError, "Export path has not been set");
    }
    return toRubyBool(
        TarnSdkApi.Tarn_TarnRenderer_exportScene(r.handle(), target.c_str(), nullptr) == 0);
  });
}

VALUE tarnSetExportScenePath(VALUE, VALUE path) {
  return rubyEntry([&] {
    // nil or false clears the path, which also ends the automatic export at production starts.
    moduleState().sceneExportPath = isTruthy(path) ? toPathString(path) : std::string();
    return Qtrue;
  });
}

VALUE tarnExportScenePath(VALUE) {
  const std::string& path = moduleState().sceneExportPath;
  return path.empty() ? Qnil : newUtf8String(path);
}

VALUE tarnClearRenderer(VALUE) {
  return rubyEntry([&] {
    Tarn::TarnRenderer* r = liveRenderer();
    if (!r) return Qnil;
    // Saved before the reset; the next start puts the region back with restoreTfbRegion.
    saveTfbRegion();
    TarnSdkApi.Tarn_TarnRenderer_reset(r->handle(), 0);
    return Qnil;
  });
}

VALUE tarnAppQuit(VALUE) {
  return rubyEntry([&] {
    if (liveRenderer()) {
      // The state has to be saved while the renderer still exists. The shutdown below runs even
      // when there was none.
      saveTfbState();
      releaseLiveRenderer();
    }
    TarnCefApi.TarnCef_shutdown();
    return Qnil;
  });
}

VALUE tarnCancelRender(VALUE) {
  if (Tarn::TarnRenderer* r = liveRenderer()) TarnSdkApi.Tarn_TarnRenderer_stop(r->handle());
  return Qnil;
}

VALUE tarnIsRenderFinished(VALUE) {
  Tarn::TarnRenderer* r = liveRenderer();
  return toRubyBool(r && isFinishedState(renderState(*r)));
}

VALUE tarnIsRenderingImage(VALUE) {
  Tarn::TarnRenderer* r = liveRenderer();
  return toRubyBool(r && renderState(*r) >= kRenderingState);
}

VALUE tarnIsRtActive(VALUE) {
  Tarn::TarnRenderer* r = liveRenderer();
  // A state above 4 alone is not enough, since a production render can reach it too; the mode
  // tells them apart.
  return toRubyBool(r && renderState(*r) > 4 &&
                    TarnSdkApi.Tarn_TarnRenderer_getRenderMode(r->handle()) != kProductionMode);
}

VALUE tarnRenderStatus(VALUE) {
  Tarn::TarnRenderer* r = liveRenderer();
  return r ? INT2NUM(renderState(*r)) : Qnil;
}

VALUE tarnRenderMode(VALUE) {
  Tarn::TarnRenderer* r = liveRenderer();
  return r ? INT2NUM(TarnSdkApi.Tarn_TarnRenderer_getRenderMode(r->handle())) : Qnil;
}

VALUE tarnWasRenderCancelled(VALUE) {
  Tarn::TarnRenderer* r = liveRenderer();
  // nil means that there is no renderer to ask, which keeps it apart from false, a render that was
  // not aborted.
  if (!r) return Qnil;
  return toRubyBool(TarnSdkApi.Tarn_TarnRenderer_isAborted(r->handle()) != 0);
}

VALUE tarnSetRtAutocommit(VALUE, VALUE flag) {
  return rubyEntry([&] {
    // Raises without a renderer instead of creating one, as tarnRtCommit does.
    liveRendererOrRaise().setAutoCommit(isTruthy(flag));
    return Qnil;
  });
}

VALUE tarnRtCommit(VALUE) {
  return rubyEntry([&] {
    TarnSdkApi.Tarn_TarnRenderer_commit(liveRendererOrRaise().handle(), 0);
    return Qnil;
  });
}

}  // namespace pim
