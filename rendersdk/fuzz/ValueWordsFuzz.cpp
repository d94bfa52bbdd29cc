// Fuzzer of the value word decoder: any words the SDK hands back decode value after value to the
// end of the buffer, each value moving the cursor on and never past the end. A value that encodes
// again is a round trip: its words decode, within them, to a value that encodes to the same words.
#include "rendersdk/Value.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
  const uint32_t* cursor = words.data();
  const uint32_t* end = words.data() + words.size();
  while (cursor < end) {
    const uint32_t* before = cursor;
    Tarn::Value value = Tarn::decodeValue(cursor, end, nullptr);
    check(cursor > before && cursor <= end);  // always progress, never past the end
    std::vector<uint32_t> again;
    if (!Tarn::encodeValue(again, value)) continue;
    const uint32_t* at = again.data();
    const Tarn::Value back = Tarn::decodeValue(at, again.data() + again.size(), nullptr);
    // A text is written with a word more than it is read with (Value.h); nothing else is left.
    check(at <= again.data() + again.size());
    std::vector<uint32_t> twice;
    check(Tarn::encodeValue(twice, back) && twice == again);
  }
  return 0;
}
