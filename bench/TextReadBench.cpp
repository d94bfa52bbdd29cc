// Reading files as text mode gives them (CR LF as LF) through the platform layer, beside reading
// the same file in binary, on files of 10 000, 100 000 and 1 000 000 lines ending in CR LF (about
// 45 bytes a line), measured in the same run:
//   - whole files: plat::readTextFile beside the file read whole in binary into a text;
//   - lines: plat::readTextLine over a binary stream beside the C library's getline on the same
//     stream (lines with their CR LF);
//   - the text-mode stream itself (fread through a stream opened "rt", which keeps exact offsets
//     for callers that seek, 64 KiB at a time into a growing text) beside the binary whole-file
//     read, and beside the same reads through a stream opened "rb".
// The six reads of a size run in rounds (Rounds.h), 7 after an untimed one, each from emptied
// caches. Prints the time per line, the median of the per-round ratios (reference / ours: above 1
// we are faster; the goal for each is at least 0.5) with their spread, the per-line growth and the
// peak memory. The benchmark stays on the processor it starts on.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Rounds.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "plat/TextRead.h"
#include "plat/testing/ScopedTempFolder.h"

namespace {

const std::vector<long> kLines = {10000, 100000, 1000000};
constexpr int kRounds = 7;

std::unique_ptr<plat::testing::ScopedTempFolder> g_temp;
std::map<long, std::string> g_files;  // Windows paths

bool writeFile(long lines, std::string* windowsPath) {
  static const char* const kWords[] = {"render", "scene",  "light",   "material", "texture",
                                       "camera", "sample", "install", "frame",    "the"};
  const std::string host = g_temp->file("text" + std::to_string(lines) + ".txt");
  plat::FileHandle f(std::fopen(host.c_str(), "wb"));
  if (!f) return false;
  uint64_t x = 0x9E3779B97F4A7C15ull;
  std::string line;
  for (long i = 0; i < lines; ++i) {
    line.clear();
    const int words = 2 + static_cast<int>(i % 9);
    for (int w = 0; w < words; ++w) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      line += kWords[x % 10];
      line += w + 1 < words ? " " : "\r\n";
    }
    if (std::fwrite(line.data(), 1, line.size(), f.get()) != line.size()) return false;
  }
  *windowsPath = plat::toWindowsPath(host);
  return f.close();
}

size_t readBinaryWhole(const std::string& path) {
  plat::FileHandle f(plat::openFile(path, "rb"));
  struct stat st;
  if (!f || ::fstat(plat::streamDescriptor(f.get()), &st) != 0) return 0;
  std::string text(static_cast<size_t>(st.st_size), '\0');
  const size_t got = std::fread(text.data(), 1, text.size(), f.get());
  benchmark::DoNotOptimize(text.data());
  return got;
}

size_t readTextWhole(const std::string& path) {
  std::string text;
  if (!plat::readTextFile(path, text)) return 0;
  benchmark::DoNotOptimize(text.data());
  return text.size();
}

// The whole file through a stream opened with that mode, 64 KiB at a time, as a caller of fread
// reads it.
size_t readThroughStream(const std::string& path, const char* mode) {
  plat::FileHandle f(plat::openFile(path, mode));
  if (!f) return 0;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) text.append(buffer, n);
  benchmark::DoNotOptimize(text.data());
  return text.size();
}

long readTextLines(const std::string& path) {
  plat::FileHandle f(plat::openFile(path, "rb"));
  if (!f) return 0;
  std::string line;
  long lines = 0;
  while (plat::readTextLine(f.get(), line)) ++lines;
  return lines;
}

long readBinaryLines(const std::string& path) {
  plat::FileHandle f(plat::openFile(path, "rb"));
  if (!f) return 0;
  char* buffer = nullptr;
  size_t capacity = 0;
  long lines = 0;
  while (::getline(&buffer, &capacity, f.get()) > 0) ++lines;
  std::free(buffer);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sizes = firstSizes(kLines, sizesToRun(argc, argv));
  g_temp = std::make_unique<plat::testing::ScopedTempFolder>("bench-text-read");
  std::map<long, size_t> textBytes;
  for (long n : sizes) {
    if (!writeFile(n, &g_files[n])) {
      std::fprintf(stderr, "bench_text_read: cannot write the file of %ld lines\n", n);
      return 1;
    }
    textBytes[n] = readThroughStream(g_files[n], "rt");
    if (readTextWhole(g_files[n]) != textBytes[n] || readTextLines(g_files[n]) != n ||
        readBinaryLines(g_files[n]) != n) {
      std::fprintf(stderr, "bench_text_read: the readers disagree on the file of %ld lines\n", n);
      return 1;
    }
  }
  printRoundsNote("every reader of a size (caches emptied before each timed read)", kRounds);
  SizedResults bySize;
  for (long n : sizes) {
    const std::string& path = g_files[n];
    const size_t bytes = textBytes[n];
    // One timed read of the file; negative when it did not read whole.
    const auto timed = [](const std::function<bool()>& read) {
      return [read]() -> double {
        TimedPart part;
        const bool done = read();
        const double seconds = part.stop();
        return done ? seconds : -1.0;
      };
    };
    Rounds rounds(kRounds);
    rounds.add("readTextFile", timed([&] { return readTextWhole(path) == bytes; }));
    rounds.add("binary whole", timed([&] { return readBinaryWhole(path) > 0; }));
    rounds.add("readTextLine", timed([&] { return readTextLines(path) == n; }));
    rounds.add("getline", timed([&] { return readBinaryLines(path) == n; }));
    rounds.add("rt stream", timed([&] { return readThroughStream(path, "rt") == bytes; }));
    rounds.add("rb stream", timed([&] { return readThroughStream(path, "rb") > 0; }));
    if (!runAtSize("bench_text_read", "lines", n, rounds, bySize)) return 1;
  }
  printPaired("Whole files as text mode reads them: plat::readTextFile (goal: ratio at least 0.5)",
              "line", bySize, "readTextFile", "binary whole", "the same file read whole in binary");
  printPaired("Lines as text mode reads them: plat::readTextLine on a binary stream", "line",
              bySize, "readTextLine", "getline", "getline on the same binary stream");
  printPaired("The text-mode stream (fread through \"rt\", exact offsets for seeks)", "line",
              bySize, "rt stream", "binary whole", "the same file read whole in binary");
  printPaired("The text-mode stream (fread through \"rt\", exact offsets for seeks)", "line",
              bySize, "rt stream", "rb stream", "the same reads through a stream opened \"rb\"");
  printPeakMemory("bench_text_read");
  g_temp.reset();
  return 0;
}
