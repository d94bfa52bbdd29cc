// The export of the legacy material converter library: the XML text of a legacy material file.
//
// convertToXML(bytes, count, buffer, size) returns the length of the XML text; with a null buffer
// and size 0 it only reports it, with a buffer of at least that size it fills the buffer as well.
// Bytes that are not a legacy material give 0; a buffer too small, or damaged data, gives -1. A
// header that announces more text than its compressed data could inflate to is damaged data: the
// size query answers -1 for it, so that no caller makes a buffer of that size.
#include "matconvert/LegacyMaterialFormat.h"

#include <cstdint>
#include <string_view>

extern "C" __attribute__((visibility("default"))) int32_t convertToXML(const char* bytes,
                                                                       int32_t count, char* buffer,
                                                                       int32_t size) {
  if (!bytes || count < 0) return 0;
  const std::string_view input(bytes, static_cast<size_t>(count));
  const int64_t length = matconvert::legacyXmlLength(input);
  if (length < 0) return 0;
  if (!matconvert::legacyXmlLengthFits(input)) return -1;
  if (!buffer && size == 0) return static_cast<int32_t>(length);
  if (!buffer || size < length) return -1;
  if (!matconvert::unpackLegacyMaterial(input, buffer, static_cast<size_t>(size))) return -1;
  return static_cast<int32_t>(length);
}
