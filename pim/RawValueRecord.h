// Raw value records: byte forms of renderer values that the proxy mesh writer builds itself and
// hands to Tarn_TarnRenderer_setPropertyBytesValueByID, little-endian and without padding. Kinds 0
// and 1 are the integer and real words of the value encoding; kinds 200, 2000 and 2004 carry the
// address of the data instead of a copy:
//
//   kind (bytes 0-3)  following bytes
//   0                 bytes 4-7: 32-bit signed integer
//   1                 bytes 4-7: 32-bit float
//   200               bytes 4-11: address of a NUL-terminated text
//   2000              bytes 4-7: element count; bytes 8-15: address of that many 32-bit integers
//   2004              bytes 4-7: element count; bytes 8-15: address of that many vectors of three
//                     32-bit floats
//
// A record does not own what it addresses: the data must stay alive until the call that uses the
// record returns.
#pragma once

#include "tarnsdk/TarnSdkTypes.h"

#include <cstddef>
#include <cstdint>

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

class RawValueRecord {
 public:
  static constexpr int32_t kInteger = 0, kReal = 1, kText = 200, kIntegerList = 2000,
                           kVectorList = 2004;

  static RawValueRecord integer(int32_t value);
  static RawValueRecord real(float value);
  static RawValueRecord text(const char* text);
  static RawValueRecord integerList(const int32_t* values, int32_t count);
  // `vectors` holds 3 × count floats.
  static RawValueRecord vectorList(const float* vectors, int32_t count);

  // The record's bytes, as words (4 bytes each).
  const uint32_t* data() const { return words_; }
  size_t wordCount() const { return count_; }
  size_t byteCount() const { return count_ * 4; }

 private:
  RawValueRecord() = default;
  void putAddress(size_t word, const void* address);

  uint32_t words_[4] = {0, 0, 0, 0};
  size_t count_ = 0;
};

// Tarn_TarnRenderer_setPropertyBytesValueByID with the record and the renderer's auto-commit flag;
// the SDK's result (0: accepted), -1 without an SDK renderer.
int setRawValue(Tarn::TarnRenderer& renderer, int64_t pluginId, const char* property,
                const RawValueRecord& record);

}  // namespace pim
