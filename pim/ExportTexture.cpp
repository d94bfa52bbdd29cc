/*
 * Carries a texture's pixels from SketchUp to a renderer plugin. readImagePixels copies them out
 * of the host, colouriseImage may recolour that copy in place, packPixels turns it into integers
 * and writeRawBitmap stores them in the buffer plugin. The arguments are checked along the way,
 * and the renderer is looked up only once the pixels are final, so a bad image, name or colour
 * ends the call before a renderer is involved.
 */
#include "pim/ExportTexture.h"

#include "pim/Colourise.h"
#include "pim/LiveRenderer.h"
#include "pim/PackPixels.h"
#include "pim/RawBitmapBuffer.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyNumbers.h"
#include "pim/RubyText.h"
#include "pim/SketchupClasses.h"
#include "pim/TarnCefApi.h"

#include "rendersdk/TarnRenderer.h"

#include "sketchup/SketchUpAPI.h"

#include <string>

namespace pim {

namespace {

// An object that is not T_DATA has no native pointer to read, so it gives null, and the reference
// built from it stays invalid.
void* nativePointer(VALUE object) { return RB_TYPE_P(object, T_DATA) ? DATA_PTR(object) : nullptr; }

bool readTexture(VALUE object, ImagePixels& out) {
  SUTextureRef texture = SU_INVALID;
  texture.ptr = nativePointer(object);
  size_t size = 0;
  double sScale = 0, tScale = 0;
  // The size has to be known first, as the host fills a buffer the caller allocates. On a later
  // failure the output may already be partly filled, so it is of use only when the result is true.
  if (SUTextureGetImageDataSize(texture, &size, &out.bitsPerPixel) != SU_ERROR_NONE) return false;
  out.bytes.assign(size, 0);
  if (SUTextureGetImageData(texture, size, out.bytes.data()) != SU_ERROR_NONE) return false;
  // The two scales are required by the call but not used.
  return SUTextureGetDimensions(texture, &out.width, &out.height, &sScale, &tScale) ==
         SU_ERROR_NONE;
}

bool readImage(VALUE object, ImagePixels& out) {
  SUImageRef image = SU_INVALID;
  image.ptr = nativePointer(object);
  size_t size = 0;
  if (SUImageGetDataSize(image, &size, &out.bitsPerPixel) != SU_ERROR_NONE) return false;
  out.bytes.assign(size, 0);
  if (SUImageGetData(image, size, out.bytes.data()) != SU_ERROR_NONE) return false;
  return SUImageGetPixelDimensions(image, &out.width, &out.height) == SU_ERROR_NONE;
}

uint8_t channelOf(VALUE colour, const char* name) {
  const ID method = rb_intern(name);
  VALUE value = protect([&] { return rb_funcall(colour, method, 0); });
  // Keeps the low eight bits instead of clamping: 256 becomes 0 and −1 becomes 255.
  return uint8_t(uint32_t(toInt32(value)) & 0xffu);
}

}  // namespace

bool readImagePixels(VALUE object, ImagePixels& out) {
  if (isExactly(object, sketchupClass(SketchupClass::Texture))) return readTexture(object, out);
  if (isExactly(object, sketchupClass(SketchupClass::Image))) return readImage(object, out);
  return false;
}

VALUE tarnExportTexture(int argc, VALUE* argv, VALUE) {
  return rubyEntry([&] {
    if (argc < 2) raiseRuby(rb_eArgError, "Expected at least two arguments");
    ImagePixels pixels;
    // Comes before the name check, so an unsupported object gives nil even when the name is wrong
    // too.
    if (!readImagePixels(argv[0], pixels)) return Qnil;
    if (!RB_TYPE_P(argv[1], T_STRING)) {
      raiseRuby(rb_eTypeError, std::string("Expected String but got ") + rb_obj_classname(argv[1]));
    }
    const std::string name = toStdString(argv[1], false);
    const VALUE colour = argc > 3 ? argv[3] : Qnil;
    if (isTruthy(colour)) {
      checkRubyClass(colour, sketchupClass(SketchupClass::Color), nullptr, rb_eStandardError);
      const Rgb target{channelOf(colour, "red"), channelOf(colour, "green"),
                       channelOf(colour, "blue")};
      // A missing fifth argument means shift; only a truthy one selects tint.
      const bool shift = !(argc > 4 && isTruthy(argv[4]));
      colouriseImage(pixels.bytes.data(), pixels.bytes.size(), pixels.bitsPerPixel, pixels.width,
                     pixels.height, target, shift);
    }
    Tarn::TarnRenderer* renderer = nullptr;
    if (argc > 2 && isTruthy(argv[2])) {
      const std::string kind = toStdString(argv[2], false);
      renderer = TarnCefApi.TarnCef_getPreviewRenderer(kind.c_str());
      // Without a preview renderer of that kind nothing may reach a renderer.
      if (!renderer) raiseRuby(rb_eStandardError, "Could not get instance of TarnRenderer");
    } else {
      // A nil or false preview kind leads here as well as a missing one.
      renderer = &liveRendererOrCreate();
    }
    // Must follow the colourisation, as it packs whatever the bytes hold now.
    const std::vector<int32_t> packed = packPixels(
        pixels.bytes.data(), pixels.bytes.size(), pixels.bitsPerPixel, pixels.width, pixels.height);
    const int64_t id = rawBitmapBuffer(*renderer, name);
    // Both values count as no plugin, and writing must not go on with either.
    if (id == 0 || id == -1) raiseRuby(rb_eStandardError, "Unable to create raw bitmap buffer");
    writeRawBitmap(*renderer, id, pixels.width, pixels.height, packed);
    return Qnil;
  });
}

}  // namespace pim
