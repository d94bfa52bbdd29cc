// Values handed to Tarn_TarnRenderer_setPropertyBytesValueByID by address instead of by copy: the
// kind word, then for kind 200 the 64-bit address of a NUL-terminated text (three words); for
// kind 2000 a 32-bit element count and the 64-bit address of that many 32-bit integers, and for
// kind 2004 a count and the address of that many vectors of three 32-bit floats (four words each).
// The caller keeps the addressed data alive during the call; the value read is a copy.
#pragma once

#include "SdkValue.h"

#include <cstddef>
#include <cstdint>

namespace tarnsdk {

constexpr int kAddressedText = 200, kAddressedIntList = 2000, kAddressedVectorList = 2004;

// True when the words begin with one of the three kinds.
bool isAddressedKind(const uint32_t* words, size_t count);

// The value (code 9, 100 or 104) the words point at; false for a record of the wrong length, a
// negative count, or a null address with a non-zero count (a null text).
bool readAddressedValue(const uint32_t* words, size_t count, SdkValue& out);

}  // namespace tarnsdk
