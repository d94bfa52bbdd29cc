// Textures and images of the stand-in's C API, and the loading of a model file.
#include "ApiRefs.h"

#include <cstring>
#include <string>

using namespace sketchup;

namespace {

// Serves both the texture and the image size calls. A null picture stands for an invalid
// reference, and the outputs are checked before the first write, so a failed call leaves them as
// they were.
SUResult pictureSize(const Picture* picture, size_t* size, size_t* bitsPerPixel) {
  if (!picture) return SU_ERROR_INVALID_INPUT;
  if (!size || !bitsPerPixel) return SU_ERROR_NULL_POINTER_OUTPUT;
  *size = picture->pixels.size();
  *bitsPerPixel = picture->bitsPerPixel;
  return SU_ERROR_NONE;
}

// Copies the whole picture or nothing: size is the room in out, and a 2 by 2 picture at 24 bits
// needs 12 bytes, so 11 is refused. In a larger buffer the bytes past the picture stay untouched.
SUResult pictureData(const Picture* picture, size_t size, uint8_t out[]) {
  if (!picture) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (size < picture->pixels.size()) return SU_ERROR_INSUFFICIENT_SIZE;
  std::memcpy(out, picture->pixels.data(), picture->pixels.size());
  return SU_ERROR_NONE;
}

// The null test has to come before the member access: the address of picture inside a null record
// need not be null, and the checks in pictureSize and pictureData would then miss it.
const Picture* textureOf(SUTextureRef texture) {
  return texture.ptr ? &recordOf<Texture>(texture)->picture : nullptr;
}

const Picture* imageOf(SUImageRef image) {
  return image.ptr ? &recordOf<Image>(image)->picture : nullptr;
}

}  // namespace

SUResult SUTextureGetImageDataSize(SUTextureRef texture, size_t* size, size_t* bitsPerPixel) {
  return pictureSize(textureOf(texture), size, bitsPerPixel);
}

SUResult SUTextureGetImageData(SUTextureRef texture, size_t size, uint8_t out[]) {
  return pictureData(textureOf(texture), size, out);
}

SUResult SUTextureGetDimensions(SUTextureRef texture, size_t* width, size_t* height, double* sScale,
                                double* tScale) {
  if (!texture.ptr) return SU_ERROR_INVALID_INPUT;
  if (!width || !height || !sScale || !tScale) return SU_ERROR_NULL_POINTER_OUTPUT;
  const Texture* record = recordOf<Texture>(texture);
  *width = record->picture.width;
  *height = record->picture.height;
  *sScale = record->sScale;
  *tScale = record->tScale;
  return SU_ERROR_NONE;
}

SUResult SUImageGetDataSize(SUImageRef image, size_t* size, size_t* bitsPerPixel) {
  return pictureSize(imageOf(image), size, bitsPerPixel);
}

SUResult SUImageGetData(SUImageRef image, size_t size, uint8_t out[]) {
  return pictureData(imageOf(image), size, out);
}

SUResult SUImageGetPixelDimensions(SUImageRef image, size_t* width, size_t* height) {
  if (!image.ptr) return SU_ERROR_INVALID_INPUT;
  if (!width || !height) return SU_ERROR_NULL_POINTER_OUTPUT;
  *width = recordOf<Image>(image)->picture.width;
  *height = recordOf<Image>(image)->picture.height;
  return SU_ERROR_NONE;
}

// On failure out keeps its old value; the reason goes to error when the caller gave room for it.
SUResult SUStandInModelLoad(const char* path, SUModelRef* out, char* error, size_t errorCapacity) {
  if (!path) return SU_ERROR_NULL_POINTER_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  std::string why;
  std::unique_ptr<Model> model = readModelFile(path, why);
  if (!model) {
    if (error && errorCapacity > 0) {
      // One byte is kept for the NUL: a 20-byte reason with a capacity of 8 is cut to 7 bytes. The
      // test for a capacity above 0 keeps the subtraction from wrapping.
      const size_t n = why.size() < errorCapacity - 1 ? why.size() : errorCapacity - 1;
      std::memcpy(error, why.data(), n);
      error[n] = '\0';
    }
    return SU_ERROR_SERIALIZATION;
  }
  // Ownership goes to keepModel; the reference is a bare pointer that the caller does not free.
  out->ptr = keepModel(std::move(model));
  return SU_ERROR_NONE;
}
