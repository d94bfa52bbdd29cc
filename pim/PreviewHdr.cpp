/*
 * Serves environment image previews from one long-lived renderer whose small scene is built once
 * and then only given a new file, mapping type and size. A request runs on the Ruby thread: it
 * reads its arguments, makes its item the pending one, updates the scene and starts the render.
 * The picture arrives later on the renderer's thread, where onHdrImageReady takes the pending item
 * and delivers the file.
 */
#include "pim/PreviewHdr.h"

#include "pim/OnHdrImageReady.h"
#include "pim/PreviewRequest.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyIntegers.h"
#include "pim/RubyText.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <string>

namespace pim {

namespace {

constexpr const char* kViewTransform =
    "Transform(Matrix(Vector(0,1,0), Vector(0,0,1), Vector(1,0,0)),Vector(0,0,0))";
// Two pi as text, because setText passes property values as strings.
constexpr const char* kFullCircle = "6.28318530718";

// A plugin named after its class; the empty handle when the renderer does not make it.
Tarn::RenderPlugin newNamedPlugin(Tarn::TarnRenderer& r, const char* className) {
  // The class name is also given as the plugin's name, which is what lets tarnPreviewHdr find
  // "BitmapBuffer" and "UVWGenEnvironment" again by name.
  int64_t id = -1;
  if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(r.handle(), className, className, r.autoCommitFlag(),
                                             &id) != 0)
    return Tarn::RenderPlugin();
  return Tarn::RenderPlugin(&r, id);
}

void setText(Tarn::TarnRenderer& r, const Tarn::RenderPlugin& p, const char* property,
             const char* text) {
  if (p.namesPlugin()) setPreviewText(r, p.id, property, text);
}

void setReference(const Tarn::RenderPlugin& p, const char* property,
                  const Tarn::RenderPlugin& target) {
  if (p.namesPlugin() && target.namesPlugin())
    p.setPropertyValue(property, Tarn::Value::plugin(target));
}

// A width or height: a Fixnum's value, else Ruby's integer conversion; the low 32 bits.
int32_t sizeOf(VALUE value) {
  // The unsigned steps keep the low 32 bits whatever the sign: -1 becomes 2^64 - 1, then 2^32 - 1,
  // and ends as -1 again.
  if (RB_FIXNUM_P(value)) return int32_t(uint32_t(uint64_t(FIX2LONG(value))));
  return rubyInteger32(value);
}

// The HDR preview renderer, made with its scene on the first request; it lives to the end of the
// process.
PreviewRenderer& hdrPreviewRenderer() {
  static PreviewRenderer* preview = nullptr;
  if (preview) return *preview;
  std::unique_ptr<PreviewRenderer> made = newPreviewRenderer(&onHdrImageReady);
  buildHdrPreviewScene(made->renderer());
  // Stored only once the scene is built. If making the renderer raises, the pointer stays null and
  // the next request starts afresh.
  preview = made.release();
  return *preview;
}

}  // namespace

void buildHdrPreviewScene(Tarn::TarnRenderer& r) {
  const Tarn::RenderPlugin view = newNamedPlugin(r, "RenderView");
  setText(r, view, "transform", kViewTransform);
  setText(r, view, "fov", kFullCircle);
  const Tarn::RenderPlugin camera = newNamedPlugin(r, "SettingsCamera");
  setText(r, camera, "type", "1");
  const Tarn::RenderPlugin environment = newNamedPlugin(r, "SettingsEnvironment");
  const Tarn::RenderPlugin bitmap = newNamedPlugin(r, "BitmapBuffer");
  const Tarn::RenderPlugin uvwgen = newNamedPlugin(r, "UVWGenEnvironment");
  const Tarn::RenderPlugin texture = newNamedPlugin(r, "TexBitmap");
  // The references come after all the plugins are made, since each needs the id of its target.
  setReference(texture, "bitmap", bitmap);
  setReference(texture, "uvwgen", uvwgen);
  setReference(environment, "bg_tex", texture);
}

VALUE tarnPreviewHdr(int argc, VALUE* argv, VALUE) {
  return rubyEntry([&] {
    if (argc < 5) raiseRuby(rb_eArgError, "preview_hdr expects at least 5 arguments");
    const std::string pngPath = toPathString(argv[4]);
    const std::string imagePath = toPathString(argv[0]);
    const int32_t width = sizeOf(argv[2]);
    const int32_t height = sizeOf(argv[3]);
    const std::string mappingType = toStdString(argv[1], true);
    const VALUE extra = argc > 5 ? argv[5] : Qnil;
    PreviewRenderer& preview = hdrPreviewRenderer();
    Tarn::TarnRenderer& r = preview.renderer();
    // Must precede the render: the handler may run on the renderer's thread as soon as a picture
    // is ready, and it delivers to whatever item is pending then.
    attachPreviewItem(preview, newPreviewItem("hdrPreviewReady", pngPath, extra));
    TarnSdkApi.Tarn_TarnRenderer_setImageSizeEx(r.handle(), width, height, 3);
    int64_t bitmap = 0, uvwgen = 0;
    // The tests stop at the first failure, so no render starts on a partly updated scene. The item
    // attached above then waits until a later request replaces it or a picture takes it.
    if (!previewPluginId(r, "BitmapBuffer", bitmap) ||
        !previewPluginId(r, "UVWGenEnvironment", uvwgen) ||
        !setPreviewText(r, bitmap, "file", imagePath) ||
        !setPreviewText(r, uvwgen, "mapping_type", mappingType))
      return Qfalse;
    TarnSdkApi.Tarn_TarnRenderer_render(r.handle());
    return Qtrue;
  });
}

}  // namespace pim
