#include "actions/payload/FastAdler32.h"

#include <zlib.h>

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

const uint32_t kBase = 65521;

#if defined(__x86_64__)

// Sums the eight 32-bit lanes.
__attribute__((target("avx2"))) uint64_t laneSum(__m256i lanes) {
  alignas(32) uint32_t values[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(values), lanes);
  uint64_t sum = 0;
  for (uint32_t value : values) sum += value;
  return sum;
}

// Runs of 32-byte chunks: per chunk, the plain sum of its bytes (s1) and the sum of each byte
// times its distance from the chunk's end (s2), lane by lane; and per run, the s1 of the chunks
// before each one, which each of the chunk's 32 bytes adds to s2 once more. A run is short enough
// for no lane to overflow, after which both sums are reduced.
__attribute__((target("avx2"))) uint32_t adlerAvx2(uint32_t adler, const unsigned char* p,
                                                   size_t length) {
  // 173 chunks of 32 bytes keep every lane below 2^32 (the widest, the sum of the s1 before each
  // chunk, stays near 2^25) and 32 · s1 · run below 2^64.
  const size_t kRunChunks = 173;
  uint64_t s1 = adler & 0xffff;
  uint64_t s2 = adler >> 16;
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  while (length >= 32) {
    const size_t chunks = std::min(length / 32, kRunChunks);
    length -= chunks * 32;
    s2 += s1 * 32 * chunks;
    __m256i sum = zero;
    __m256i before = zero;
    __m256i weighted = zero;
    for (size_t c = 0; c < chunks; ++c, p += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      before = _mm256_add_epi32(before, sum);
      sum = _mm256_add_epi32(sum, _mm256_sad_epu8(bytes, zero));
      weighted =
          _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    s1 = (s1 + laneSum(sum)) % kBase;
    s2 = (s2 + 32 * laneSum(before) + laneSum(weighted)) % kBase;
  }
  for (; length > 0; --length, ++p) {
    s1 += *p;
    s2 += s1;
  }
  return static_cast<uint32_t>((s2 % kBase) << 16 | (s1 % kBase));
}

#endif

}  // namespace

uint32_t fastAdler32(uint32_t adler, const unsigned char* bytes, size_t length) {
#if defined(__x86_64__)
  static const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
  if (kHaveAvx2) return adlerAvx2(adler, bytes, length);
#endif
  uLong sum = adler;
  while (length > 0) {
    const uInt piece = static_cast<uInt>(std::min<size_t>(length, 1u << 30));
    sum = adler32(sum, bytes, piece);
    bytes += piece;
    length -= piece;
  }
  return static_cast<uint32_t>(sum);
}
