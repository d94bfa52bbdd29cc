// Test program: prints its own path as TUtils::getProcessImagePath gives it in a large buffer, then
// one line for every buffer size from 1 to that length + 1 with what fits into a buffer of that
// size.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tutils/SystemInfo.h"

int main() {
  char full[4096];
  if (TUtils::getProcessImagePath(full, sizeof full, 0) != 1) return 1;
  std::printf("%s\n", full);
  const int length = static_cast<int>(std::strlen(full));
  for (int size = 1; size <= length + 1; ++size) {
    std::vector<char> buffer(static_cast<size_t>(size), 'X');
    TUtils::getProcessImagePath(buffer.data(), size, 0);
    // A buffer left without its terminator shows as a line that runs into the guard text.
    std::printf(
        "%.*s%s\n", size, buffer.data(),
        std::memchr(buffer.data(), '\0', static_cast<size_t>(size)) ? "" : "<unterminated>");
  }
  return 0;
}
