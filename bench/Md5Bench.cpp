// The installer's self-check on files of 10 MiB, 100 MiB and 1 GiB (verifyInstallerChecksum: the
// file read and its MD5 compared with the digest appended to it) beside the system's md5sum on the
// same file, in rounds (Rounds.h): 7 after an untimed one, the two taking turns at going first, so
// that a machine that grows busier or quieter weighs on both alike. The work of md5sum happens in
// another process: elapsed time counts for both. Prints both speeds (medians of the rounds), the
// median of the per-round ratios with their spread, the per-byte growth and the peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "Rounds.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "tutils/FileOpen.h"
#include "tutils/InstallerChecksum.h"
#include "tutils/MD5.h"

extern char** environ;

namespace {

const size_t kMiB = 1024u * 1024;
const std::vector<long> kSizesMiB = {10, 100, 1024};
constexpr int kRounds = 7;
std::string g_hostPath;
std::string g_windowsPath;

bool makeFile(size_t bytes) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  char name[4096];
  std::snprintf(name, sizeof name, "%s/bench_md5_%d.bin", dir.c_str(),
                static_cast<int>(::getpid()));
  g_hostPath = name;
  g_windowsPath = plat::toWindowsPath(g_hostPath);
  plat::FileHandle f(std::fopen(name, "wb"));
  if (!f) return false;
  std::vector<uint64_t> block(1 << 17);  // 1 MiB
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (size_t done = 0; done < bytes; done += block.size() * 8) {
    for (uint64_t& v : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      v = x;
    }
    if (std::fwrite(block.data(), 8, block.size(), f.get()) != block.size()) return false;
  }
  return f.close();
}

std::string hashWithLibrary() {
  plat::FileHandle f(TUtils::fopenUtf8(g_windowsPath.c_str(), "rb"));
  if (!f) return "";
  std::vector<unsigned char> buf(1 << 20);
  TUtils::MD5 ctx;
  TUtils::md5Init(&ctx);
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0)
    TUtils::md5Update(&ctx, buf.data(), static_cast<uint32_t>(n));
  f.reset();
  unsigned char d[16];
  TUtils::md5Final(d, &ctx);
  std::string hex;
  char h[3];
  for (unsigned char c : d) {
    std::snprintf(h, sizeof h, "%02x", c);
    hex += h;
  }
  return hex;
}

// Runs md5sum on the file without a shell, its output to outPath; the exit status, -1 when it could
// not run.
int runMd5sum(const std::string& outPath) {
  std::vector<std::string> args{"md5sum", g_hostPath};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
      ::waitpid(pid, &status, 0) == pid) {
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    status = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

std::string hashWithMd5sum() {
  const std::string outPath = g_hostPath + ".md5";
  std::string out;
  if (runMd5sum(outPath) == 0) {
    plat::FileHandle f(std::fopen(outPath.c_str(), "rb"));
    char buf[256];
    size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
  }
  std::remove(outPath.c_str());
  return out.substr(0, 32);
}

double secondsOf(const std::function<bool()>& body) {
  const auto start = std::chrono::steady_clock::now();
  const bool done = body();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return done ? seconds : -1.0;
}

}  // namespace
int main(int argc, char** argv) {
  const std::vector<long> sizes = firstSizes(kSizesMiB, sizesToRun(argc, argv));
  printRoundsNote("self-check (verifyInstallerChecksum) beside md5sum on the same file", kRounds);
  SizedResults bySize;  // by MiB
  for (long mib : sizes) {
    if (!makeFile(static_cast<size_t>(mib) * kMiB)) {
      std::fprintf(stderr, "bench_md5: cannot write the test file %s\n", g_hostPath.c_str());
      std::remove(g_hostPath.c_str());
      return 1;
    }
    // The library's digest agrees with md5sum's; then the file gets its self-check appended.
    const std::string ours = hashWithLibrary();
    const std::string theirs = hashWithMd5sum();
    if (ours.empty() || ours != theirs ||
        TUtils::writeInstallerChecksum(g_windowsPath.c_str()) != 0) {
      std::fprintf(stderr, "bench_md5: digests differ: %s (library) vs %s (md5sum)\n", ours.c_str(),
                   theirs.c_str());
      std::remove(g_hostPath.c_str());
      return 1;
    }
    Rounds rounds(kRounds);
    rounds.add("self-check", [] {
      return secondsOf([] { return TUtils::verifyInstallerChecksum(g_windowsPath.c_str()); });
    });
    rounds.add("md5sum", [] { return secondsOf([] { return runMd5sum("/dev/null") == 0; }); });
    const bool ran = rounds.run();
    std::remove(g_hostPath.c_str());
    if (!ran) {
      std::fprintf(stderr, "bench_md5: %s at %ld MiB\n", rounds.error().c_str(), mib);
      return 1;
    }
    const RoundResults& r = bySize[mib] = rounds.results();
    const double mb = static_cast<double>(mib);
    std::printf(
        "  %5ld MiB: verifyInstallerChecksum %6.0f MB/s, md5sum %6.0f MB/s (goal: ratio >= "
        "0.8)   ",
        mib, mb / r.figure("self-check").median, mb / r.figure("md5sum").median);
    printRatio(r.ratio("md5sum", "self-check"));
    std::printf("\n");
  }
  printPaired("self-check of a file, time per MiB", "MiB", bySize, "self-check", "md5sum",
              "md5sum on the same file");
  printPeakMemory("bench_md5");
  return 0;
}
