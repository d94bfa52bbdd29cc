// Fuzzer of the value word decoder: any words the SDK hands back must decode value after value to
// the end of the buffer, never reading outside it; each decoded value is encoded again.
#include "rendersdk/Value.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
  const uint32_t* cursor = words.data();
  const uint32_t* end = words.data() + words.size();
  while (cursor < end) {
    const uint32_t* before = cursor;
    Tarn::Value value = Tarn::decodeValue(cursor, end, nullptr);
    if (cursor <= before || cursor > end) std::abort();  // always progress, never past the end
    std::vector<uint32_t> again;
    Tarn::encodeValue(again, value);
  }
  return 0;
}
