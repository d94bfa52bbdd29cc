/*
 * Packs XML text behind an eight-byte header and unpacks it again. Both checks and the unpacking
 * read the header through one function, so a bad header is refused before zlib runs.
 */
#include "matconvert/LegacyMaterialFormat.h"

#include <zlib.h>

#include <limits>
#include <vector>

namespace matconvert {

namespace {

const char kMagic[4] = {'T', 'N', 'M', 'B'};
constexpr size_t kHeaderSize = 8;

}  // namespace

std::string packLegacyMaterial(std::string_view xml) {
  uLongf compressedSize = compressBound(static_cast<uLong>(xml.size()));
  std::vector<Bytef> compressed(compressedSize);
  // compress reads the buffer's capacity from compressedSize and leaves the written length there,
  // which the append below needs.
  if (compress(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(xml.data()),
               static_cast<uLong>(xml.size())) != Z_OK)
    return std::string();
  std::string bytes(kMagic, sizeof kMagic);
  const auto length = static_cast<uint32_t>(xml.size());
  // Low byte first on any host: a length of 300 (0x12C) gives 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((length >> shift) & 0xFF);
  bytes.append(reinterpret_cast<const char*>(compressed.data()), compressedSize);
  return bytes;
}

int64_t legacyXmlLength(std::string_view bytes) {
  if (bytes.size() < kHeaderSize || bytes.compare(0, 4, std::string_view(kMagic, 4)) != 0)
    return -1;
  uint32_t length = 0;
  // Without the unsigned cast, a byte of 0x80 or more could sign-extend into the higher bits.
  for (int i = 0; i < 4; ++i)
    length |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
  if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return -1;
  return length;
}

bool legacyXmlLengthFits(std::string_view bytes) {
  const int64_t length = legacyXmlLength(bytes);
  if (length < 0) return false;
  const auto compressed = static_cast<int64_t>(bytes.size() - kHeaderSize);
  return length <= compressed * kMaxInflateRatio;
}

bool unpackLegacyMaterial(std::string_view bytes, char* buffer, size_t size) {
  const int64_t length = legacyXmlLength(bytes);
  if (length < 0 || !legacyXmlLengthFits(bytes) || size < static_cast<size_t>(length)) return false;
  uLongf produced = static_cast<uLongf>(length);
  // produced goes in as the limit, so a longer text fails here; a shorter one fails the comparison
  // below.
  const int result = uncompress(reinterpret_cast<Bytef*>(buffer), &produced,
                                reinterpret_cast<const Bytef*>(bytes.data() + kHeaderSize),
                                static_cast<uLong>(bytes.size() - kHeaderSize));
  return result == Z_OK && produced == static_cast<uLongf>(length);
}

}  // namespace matconvert
