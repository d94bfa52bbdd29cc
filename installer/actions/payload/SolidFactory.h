// Makers of the stripe-stream writer and reader. The caller owns what they return and gives it
// back to the matching destroy function (null is allowed there).
#pragma once

#include <memory>

#include "actions/payload/SolidCompressor.h"
#include "actions/payload/SolidDecompressor.h"

// A ZlibSolidCompressor for kSolidTypeZlib; null for any other type.
SolidCompressor* createSolidCompressor(int type);
void destroySolidCompressor(SolidCompressor* compressor);

// Given the first kSolidHeaderSize bytes of a stream: a ZlibSolidDecompressor when the magic is
// "SolidHD" with its NUL (all 8 bytes compared), the type kSolidTypeZlib, the version kSolidVersion
// and the stripe count 1 to 256; null otherwise (the data is then not a stream of this reader). A
// null header gives null.
SolidDecompressor* createSolidDecompressor(const unsigned char* header);
void destroySolidDecompressor(SolidDecompressor* decompressor);

// Owning holders that give the objects back to the destroy functions.
struct SolidCompressorDeleter {
  void operator()(SolidCompressor* p) const { destroySolidCompressor(p); }
};
struct SolidDecompressorDeleter {
  void operator()(SolidDecompressor* p) const { destroySolidDecompressor(p); }
};
using SolidCompressorPtr = std::unique_ptr<SolidCompressor, SolidCompressorDeleter>;
using SolidDecompressorPtr = std::unique_ptr<SolidDecompressor, SolidDecompressorDeleter>;
