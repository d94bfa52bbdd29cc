// The installer's self-check on a 1 GiB file (verifyInstallerChecksum: the file read and its MD5
// compared with the digest appended to it) beside the system's md5sum on the same file, measured in
// the same run. Prints both speeds, their ratio and the peak memory.
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "tutils/FileOpen.h"
#include "tutils/InstallerChecksum.h"
#include "tutils/MD5.h"

namespace {

const size_t kFileSize = 1024u * 1024 * 1024;
std::string g_hostPath;
std::string g_windowsPath;
double g_oursSeconds = 0, g_md5sumSeconds = 0;
int g_oursRuns = 0, g_md5sumRuns = 0;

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

std::string hashWithMd5sum() {
  std::string out;
  FILE* p = ::popen(("md5sum '" + g_hostPath + "'").c_str(), "r");
  if (!p) return out;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out.substr(0, 32);
}

void BM_SelfCheck(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const bool valid = TUtils::verifyInstallerChecksum(g_windowsPath.c_str());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    g_oursSeconds += seconds;
    ++g_oursRuns;
    if (!valid) state.SkipWithError("the self-check failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kFileSize));
}

void BM_Md5sum(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string d = hashWithMd5sum();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);  // the work happens in another process: wall time counts
    g_md5sumSeconds += seconds;
    ++g_md5sumRuns;
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kFileSize));
}

BENCHMARK(BM_SelfCheck)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5sum)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
  if (g_oursRuns > 0 && g_md5sumRuns > 0) {
    double mb = static_cast<double>(kFileSize) / (1024.0 * 1024.0);
    double ours = mb * g_oursRuns / g_oursSeconds;
    double ref = mb * g_md5sumRuns / g_md5sumSeconds;
    std::printf(
        "\nself-check of a 1 GiB file: verifyInstallerChecksum %.0f MB/s, md5sum %.0f MB/s, ratio "
        "%.2f (goal >= 0.8)\n",
        ours, ref, ours / ref);
  }
  printPeakMemory("bench_md5");
  return 0;
}
