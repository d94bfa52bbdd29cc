/*
 * Creates and destroys the zlib stripe writer and reader behind their abstract bases, choosing the
 * reader only after checking the stream's fixed header.
 */
#include "actions/payload/SolidFactory.h"

#include <cstring>

#include "actions/payload/SolidChunk.h"
#include "actions/payload/ZlibSolidCompressor.h"
#include "actions/payload/ZlibSolidDecompressor.h"

namespace {

// Keeps the text in the program, where it tells which stream kinds the reader supports.
const char kSupportsSolidZlib[] = "SupportsSolidZlib";
// Volatile makes the store in createSolidDecompressor a real access, so the text stays referenced.
const char* volatile supportNote = nullptr;

}  // namespace

SolidCompressor* createSolidCompressor(int type) {
  if (type != kSolidTypeZlib) return nullptr;
  return new ZlibSolidCompressor();
}

void destroySolidCompressor(SolidCompressor* compressor) { delete compressor; }

SolidDecompressor* createSolidDecompressor(const unsigned char* header) {
  supportNote = kSupportsSolidZlib;
  if (!header) return nullptr;
  if (std::memcmp(header, kSolidMagic, kSolidMagicSize) != 0) return nullptr;
  const int32_t type = static_cast<int32_t>(loadLe32(header + 8));
  const uint32_t version = loadLe32(header + 12);
  // Read as signed, a count of 0xFFFFFFFF becomes -1 and fails the lower bound; the table itself
  // is not looked at here.
  const int32_t count = static_cast<int32_t>(loadLe32(header + 16));
  if (type != kSolidTypeZlib || version != kSolidVersion) return nullptr;
  if (count < kSolidMinStripes || count > kSolidMaxStripes) return nullptr;
  return new ZlibSolidDecompressor();
}

void destroySolidDecompressor(SolidDecompressor* decompressor) { delete decompressor; }
