// The legacy binary material format that the converter stand-in reads: a small format of our own,
// enough to carry a material's XML through the legacy road of the tnmat reader.
//
//   bytes 0-3   "TNMB"
//   bytes 4-7   the length of the XML text, 32-bit little-endian
//   bytes 8-    the XML text, zlib-compressed
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace matconvert {

// The legacy bytes of an XML text.
std::string packLegacyMaterial(std::string_view xml);

// The most a zlib stream inflates to, per byte of the stream: deflate codes at best a match of 258
// bytes in two bits, about 1032 to 1.
constexpr int64_t kMaxInflateRatio = 1032;

// The length the header announces; -1 for bytes without the header or a length over 2^31 - 1.
int64_t legacyXmlLength(std::string_view bytes);

// True when the compressed data after the header can inflate to the announced length at all (at
// most kMaxInflateRatio bytes per byte of data), so that a damaged header asks for no buffer
// beyond what its file could ever fill.
bool legacyXmlLengthFits(std::string_view bytes);

// Inflates the XML text into the buffer, which holds at least legacyXmlLength bytes; false for
// damaged data or a text of another length than announced.
bool unpackLegacyMaterial(std::string_view bytes, char* buffer, size_t size);

}  // namespace matconvert
