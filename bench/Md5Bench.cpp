// The installer's self-check on a 1 GiB file (verifyInstallerChecksum: the file read and its MD5
// compared with the digest appended to it) beside the system's md5sum on the same file, measured in
// the same run: the two run in pairs, back to back, the first of a pair alternating, after one
// untimed pair, so that a machine that grows busier or quieter weighs on both alike. Prints both
// speeds (medians of the pairs), their ratio and the peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "Scaling.h"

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

const size_t kFileSize = 1024u * 1024 * 1024;
const int kPairs = 5;
std::string g_hostPath;
std::string g_windowsPath;
double g_oursSeconds = 0, g_md5sumSeconds = 0;  // medians

bool makeFile() {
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
  for (size_t done = 0; done < kFileSize; done += block.size() * 8) {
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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Ours and md5sum in pairs (the work of md5sum happens in another process: elapsed time counts
// for both); the benchmark's own line shows ours.
void BM_SelfCheckBesideMd5sum(benchmark::State& state) {
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    for (int pair = -1; pair < kPairs; ++pair) {
      for (int side = 0; side < 2; ++side) {
        const bool isOurs = (side == 0) == (pair % 2 == 0);
        const double seconds =
            isOurs
                ? secondsOf([] { return TUtils::verifyInstallerChecksum(g_windowsPath.c_str()); })
                : secondsOf([] { return runMd5sum("/dev/null") == 0; });
        if (seconds < 0) {
          state.SkipWithError(isOurs ? "the self-check failed" : "md5sum failed");
          return;
        }
        if (pair >= 0) (isOurs ? ours : theirs).push_back(seconds);
      }
    }
    state.SetIterationTime(median(ours));
  }
  g_oursSeconds = median(ours);
  g_md5sumSeconds = median(theirs);
  state.SetBytesProcessed(static_cast<int64_t>(kFileSize));
}

BENCHMARK(BM_SelfCheckBesideMd5sum)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!makeFile()) {
    std::fprintf(stderr, "bench_md5: cannot write the test file %s\n", g_hostPath.c_str());
    return 1;
  }
  // The library's digest agrees with md5sum's; then the file gets its self-check appended.
  std::string ours = hashWithLibrary();
  std::string theirs = hashWithMd5sum();
  if (ours.empty() || ours != theirs ||
      TUtils::writeInstallerChecksum(g_windowsPath.c_str()) != 0) {
    std::fprintf(stderr, "bench_md5: digests differ: %s (library) vs %s (md5sum)\n", ours.c_str(),
                 theirs.c_str());
    std::remove(g_hostPath.c_str());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(g_hostPath.c_str());
  if (g_oursSeconds > 0 && g_md5sumSeconds > 0) {
    double mb = static_cast<double>(kFileSize) / (1024.0 * 1024.0);
    double ours = mb / g_oursSeconds;
    double ref = mb / g_md5sumSeconds;
    std::printf(
        "\nself-check of a 1 GiB file (medians of %d pairs, alternating): verifyInstallerChecksum "
        "%.0f MB/s, md5sum %.0f MB/s, ratio %.2f (goal >= 0.8)\n",
        kPairs, ours, ref, ours / ref);
  }
  printPeakMemory("bench_md5");
  return 0;
}
