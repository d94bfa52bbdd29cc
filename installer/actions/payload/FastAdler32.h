// The Adler-32 of RFC 1950 over bytes, as zlib's adler32 computes it, with vector instructions
// where the processor has them (some ten times faster on the blocks of a stripe stream).
#pragma once

#include <cstddef>
#include <cstdint>

// The Adler-32 of adler's bytes followed by `length` bytes at `bytes` (adler 1 for none before).
uint32_t fastAdler32(uint32_t adler, const unsigned char* bytes, size_t length);
