// Registry queries: 100 000 reads (open key, query value, close) against a root of 10 000 keys,
// with the mean latency beside the same lookups in an in-memory std::map, measured in the same run.
#include "plat/Registry.h"
#include "plat/RegistryData.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryText.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <benchmark/benchmark.h>

#include "RunTimes.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 10000;
constexpr int kQueries = 100000;

std::string keyName(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Product%05d", i);
  return buf;
}

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The keys asked for, in a fixed pseudo-random order, as the registry call and the reference take
// them.
struct Queries {
  std::vector<std::u16string> wide;
  std::vector<std::string> narrow;
  Queries() {
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> pick(0, kKeys - 1);
    for (int i = 0; i < kQueries; ++i) {
      std::string path = "SOFTWARE\\Bench\\" + keyName(pick(gen));
      wide.push_back(plat::utf16FromUtf8(path));
      narrow.push_back(lower(path));
    }
  }
};

const Queries& queries() {
  static const Queries q;
  return q;
}

void BM_RegistryQuery(benchmark::State& state) {
  plat::testing::ScopedMachineRoot root;
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (int i = 0; i < kKeys; ++i) {
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench\\" + keyName(i) + "]\r\n";
    text += "\"DisplayName\"=\"Product number " + std::to_string(i) + "\"\r\n";
    text += "\"Version\"=dword:00000001\r\n\r\n";
  }
  if (plat::importRegistryText(text) != 0) {
    state.SkipWithError("import failed");
    return;
  }
  const Queries& q = queries();
  size_t next = 0;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    plat::HKEY k = nullptr;
    uint8_t buf[256];
    uint32_t size = sizeof buf, type = 0;
    if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, q.wide[next].c_str(), plat::KEY_READ, &k) == 0) {
      if (plat::regQueryValue(k, u"DisplayName", &type, buf, &size) == 0) ++found;
      plat::regCloseKey(k);
    }
    benchmark::DoNotOptimize(buf);
    next = (next + 1) % q.wide.size();
  }
  if (found != state.iterations()) state.SkipWithError("a query failed");
  state.counters["keys"] = kKeys;
}

void BM_ReferenceMapQuery(benchmark::State& state) {
  std::map<std::string, std::string> values;
  for (int i = 0; i < kKeys; ++i)
    values[lower("SOFTWARE\\Bench\\" + keyName(i))] = "Product number " + std::to_string(i);
  const Queries& q = queries();
  size_t next = 0;
  benchmark::IterationCount found = 0;
  for (auto _ : state) {
    auto it = values.find(q.narrow[next]);
    if (it != values.end()) {
      std::vector<uint8_t> data = plat::regSzData(it->second);  // the value in its Windows layout
      benchmark::DoNotOptimize(data.data());
      ++found;
    }
    next = (next + 1) % q.narrow.size();
  }
  if (found != state.iterations()) state.SkipWithError("a lookup failed");
  state.counters["keys"] = kKeys;
}

BENCHMARK(BM_RegistryQuery)->Iterations(kQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceMapQuery)->Iterations(kQueries)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RunTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double registryNs = reporter.nanoseconds("BM_RegistryQuery");
  const double referenceNs = reporter.nanoseconds("BM_ReferenceMapQuery");
  if (registryNs > 0 && referenceNs > 0) {
    std::printf(
        "\nregistry query (open, query value, close), %d queries against %d keys: mean %.2f us\n",
        kQueries, kKeys, registryNs / 1000.0);
    std::printf(
        "reference: the same lookups in an in-memory std::map:                mean %.2f us "
        "(registry %.1fx)\n",
        referenceNs / 1000.0, registryNs / referenceNs);
  }
  return 0;
}
