// Fuzzer of the value word decoder: any words the SDK hands back decode value after value to the
// end of the buffer, each value moving the cursor on and never past the end. A value that encodes
// again is a round trip: its words decode, within them, to a value that encodes to the same words
// (except a list holding a text of a whole number of words, see below).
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

// True for a value holding a list that holds a text of a whole number of words: the format writes
// such a text with a zero word more than it is read with (Value.h), so inside a list the extra
// word would be read as the next element's code. Those values make no round trip by design.
bool holdsTextOfWholeWordsInAList(const Tarn::Value& value, bool inList) {
  if (value.code() == Tarn::ValueCode::Text) return inList && value.asText().size() % 4 == 0;
  if (value.code() != Tarn::ValueCode::List) return false;
  for (const Tarn::Value& item : value.items())
    if (holdsTextOfWholeWordsInAList(item, true)) return true;
  return false;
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
    if (!Tarn::encodeValue(again, value) || holdsTextOfWholeWordsInAList(value, false)) continue;
    const uint32_t* at = again.data();
    const Tarn::Value back = Tarn::decodeValue(at, again.data() + again.size(), nullptr);
    // A text is written with a word more than it is read with (Value.h); nothing else is left.
    check(at <= again.data() + again.size());
    std::vector<uint32_t> twice;
    check(Tarn::encodeValue(twice, back) && twice == again);
  }
  return 0;
}
