/*
 * Turns a few 32-bit words that carry a memory address into an SdkValue. The kind in the first
 * word picks the layout, and the word count must match it exactly before an address is followed. A
 * refusal after the kind check leaves the output reset, not half filled.
 */
#include "AddressedValue.h"

#include <cstring>

namespace tarnsdk {

namespace {

const void* addressAt(const uint32_t* words) {
  // The low half comes first: the words 0x1000 and 0x1 give the address 0x100001000.
  const uint64_t bits = uint64_t(words[0]) | uint64_t(words[1]) << 32;
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(bits));
}

}  // namespace

bool isAddressedKind(const uint32_t* words, size_t count) {
  if (!words || count == 0) return false;
  const int kind = int(int32_t(words[0]));
  return kind == kAddressedText || kind == kAddressedIntList || kind == kAddressedVectorList;
}

bool readAddressedValue(const uint32_t* words, size_t count, SdkValue& out) {
  if (!isAddressedKind(words, count)) return false;
  out = SdkValue{};
  const int kind = int(int32_t(words[0]));
  if (kind == kAddressedText) {
    if (count != 3) return false;
    const char* text = static_cast<const char*>(addressAt(words + 1));
    if (!text) return false;
    out.code = kText;
    out.text = text;
    return true;
  }
  if (count != 4) return false;
  const int32_t elements = int32_t(words[1]);
  const void* data = addressAt(words + 2);
  if (elements < 0 || (elements > 0 && !data)) return false;
  if (kind == kAddressedIntList) {
    out.code = kIntList;
    out.ints.resize(size_t(elements));
    if (elements) std::memcpy(out.ints.data(), data, size_t(elements) * 4);
  } else {
    out.code = kVectorList;
    // Three floats per vector: a count of 2 gives 6 floats and copies 24 bytes.
    out.floats.resize(size_t(elements) * 3);
    if (elements) std::memcpy(out.floats.data(), data, size_t(elements) * 12);
  }
  return true;
}

}  // namespace tarnsdk
