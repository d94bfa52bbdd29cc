/*
 * Builds small tagged records in up to four 32-bit words and passes them to the SDK as a word
 * array. The kind is in word 0, and each factory sets the word count that setRawValue hands over.
 */
#include "pim/RawValueRecord.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include <cstring>

namespace pim {

// Splits the address into two words, low half first, because it may start at an odd word, where a
// 64-bit store would be misaligned. Address 0x512345678 gives 0x12345678, then 0x5.
void RawValueRecord::putAddress(size_t word, const void* address) {
  const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
  words_[word] = static_cast<uint32_t>(bits);
  words_[word + 1] = static_cast<uint32_t>(bits >> 32);
}

RawValueRecord RawValueRecord::integer(int32_t value) {
  RawValueRecord r;
  r.words_[0] = uint32_t(kInteger);
  r.words_[1] = static_cast<uint32_t>(value);
  r.count_ = 2;
  return r;
}

RawValueRecord RawValueRecord::real(float value) {
  RawValueRecord r;
  r.words_[0] = uint32_t(kReal);
  // Copies the bit pattern: 1.0f is stored as 0x3F800000, where a cast would store 1.
  std::memcpy(&r.words_[1], &value, sizeof value);
  r.count_ = 2;
  return r;
}

RawValueRecord RawValueRecord::text(const char* text) {
  RawValueRecord r;
  r.words_[0] = uint32_t(kText);
  r.putAddress(1, text);
  r.count_ = 3;
  return r;
}

RawValueRecord RawValueRecord::integerList(const int32_t* values, int32_t count) {
  RawValueRecord r;
  r.words_[0] = uint32_t(kIntegerList);
  r.words_[1] = static_cast<uint32_t>(count);
  // The count takes word 1, so the address fills words 2 and 3: 16 bytes in all.
  r.putAddress(2, values);
  r.count_ = 4;
  return r;
}

RawValueRecord RawValueRecord::vectorList(const float* vectors, int32_t count) {
  RawValueRecord r;
  r.words_[0] = uint32_t(kVectorList);
  r.words_[1] = static_cast<uint32_t>(count);
  r.putAddress(2, vectors);
  r.count_ = 4;
  return r;
}

int setRawValue(Tarn::TarnRenderer& renderer, int64_t pluginId, const char* property,
                const RawValueRecord& record) {
  TarnSdkRenderer* handle = renderer.handle();
  if (!handle) return -1;
  const TarnSdkWords words{record.data(), record.wordCount()};
  return TarnSdkApi.Tarn_TarnRenderer_setPropertyBytesValueByID(handle, pluginId, property, &words,
                                                                renderer.autoCommitFlag());
}

}  // namespace pim
