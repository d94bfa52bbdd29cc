/*
 * Serves light profile previews from one long-lived renderer that loads a ready-made scene once.
 * Each request swaps the profile file of the scene's light and starts a render, and
 * onIesImageReady later delivers the picture from the renderer's thread to the item pending at
 * that moment.
 */
#include "pim/PreviewIes.h"

#include "pim/ModuleState.h"
#include "pim/OnIesImageReady.h"
#include "pim/PreviewRequest.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyText.h"

#include "rendersdk/TarnSdkApi.h"

#include <string>

namespace pim {

namespace {

constexpr const char* kSceneFile = "/scenes/ies/ies_wall.tnscene";

// The IES preview renderer, made with its scene on the first request; it lives to the end of the
// process.
PreviewRenderer& iesPreviewRenderer() {
  static PreviewRenderer* preview = nullptr;
  if (preview) return *preview;
  std::unique_ptr<PreviewRenderer> made = newPreviewRenderer(&onIesImageReady);
  Tarn::TarnRenderer& r = made->renderer();
  const std::string scene = moduleFolder() + kSceneFile;
  TarnSdkApi.Tarn_TarnRenderer_load(r.handle(), scene.c_str(), r.autoCommitFlag());
  int64_t mapping = 0;
  // A scene without this plugin is used as loaded; the gamma step is simply left out.
  if (previewPluginId(r, "_SettingsColorMapping", mapping))
    setPreviewText(r, mapping, "gamma", "1.0");
  // Kept only after the set-up, so a raise while making the renderer leaves the pointer null for
  // another try.
  preview = made.release();
  return *preview;
}

}  // namespace

VALUE tarnPreviewIes(int argc, VALUE* argv, VALUE) {
  return rubyEntry([&] {
    if (argc < 2) raiseRuby(rb_eArgError, "preview_ies expects at least 2 arguments");
    const std::string pngPath = toPathString(argv[1]);
    const std::string iesPath = toPathString(argv[0]);
    const VALUE extra = argc > 2 ? argv[2] : Qnil;
    PreviewRenderer& preview = iesPreviewRenderer();
    Tarn::TarnRenderer& r = preview.renderer();
    // Attached before the render starts, so the handler cannot find a picture ready without its
    // item.
    attachPreviewItem(preview, newPreviewItem("iesPreviewReady", pngPath, extra));
    int64_t light = 0;
    if (!previewPluginId(r, "LightIES", light) || !setPreviewText(r, light, "ies_file", iesPath))
      return Qfalse;
    TarnSdkApi.Tarn_TarnRenderer_render(r.handle());
    return Qtrue;
  });
}

}  // namespace pim
