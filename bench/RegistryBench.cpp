// Registry queries: 100 000 reads (open key, query value, close) against a root of 10 000 keys,
// with the mean latency beside the same lookups in an in-memory std::map, measured in the same run.
// Registry import: 1 000, 10 000 and 100 000 keys in shuffled order beside the same keys sorted,
// with the time per key, its growth and the peak memory. Each import starts from emptied caches;
// the figure is the median of several runs after an untimed one, with its page faults.
#include "plat/Registry.h"
#include "plat/RegistryData.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryText.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <algorithm>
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

// A .reg text of `count` keys with two values each, in shuffled or sorted order of the keys.
std::string importText(long count, bool shuffled) {
  std::vector<long> order(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(4242));
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (long i : order) {
    const std::string name = "Item" + std::to_string(i);
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Import\\" + name + "]\r\n";
    text += "\"Name\"=\"" + name + "\"\r\n\"Size\"=dword:00000010\r\n\r\n";
  }
  return text;
}

void importKeys(benchmark::State& state, bool shuffled) {
  const std::string text = importText(state.range(0), shuffled);
  runWarmMedian(state, state.range(0) >= 100000 ? 3 : 7, [&]() -> double {
    plat::testing::ScopedMachineRoot root;
    // A fresh machine writes its registry files on first use: that happens before the timing,
    // as it does once per machine whatever is imported later.
    plat::HKEY software = nullptr;
    if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE", plat::KEY_READ, &software) == 0)
      plat::regCloseKey(software);
    TimedPart timed;
    const unsigned result = plat::importRegistryText(text);
    const double seconds = timed.stop();
    if (result != 0) state.SkipWithError("import failed");
    return seconds;
  });
}

void BM_ImportShuffled(benchmark::State& state) { importKeys(state, true); }
void BM_ImportSortedReference(benchmark::State& state) { importKeys(state, false); }

const std::vector<long> kImportSizes = {1000, 10000, 100000};

void importSizes(benchmark::internal::Benchmark* b) {
  for (long n : kImportSizes) b->Arg(n);
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RegistryQuery)->Iterations(kQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceMapQuery)->Iterations(kQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportShuffled)->Apply(importSizes);
BENCHMARK(BM_ImportSortedReference)->Apply(importSizes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  keepFreedMemory();
  std::printf(
      "registry import: caches emptied before each timed import; median of 7 runs (3 at the "
      "largest size) after an untimed one, shuffled and sorted alike; page faults of that run\n");
  ScalingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double registryNs = reporter.seconds("BM_RegistryQuery") * 1e9;
  const double referenceNs = reporter.seconds("BM_ReferenceMapQuery") * 1e9;
  if (registryNs > 0 && referenceNs > 0) {
    std::printf(
        "\nregistry query (open, query value, close), %d queries against %d keys: mean %.2f us\n",
        kQueries, kKeys, registryNs / 1000.0);
    std::printf(
        "reference: the same lookups in an in-memory std::map:                mean %.2f us "
        "(registry %.1fx)\n",
        referenceNs / 1000.0, registryNs / referenceNs);
  }
  printScaling(reporter, "registry import of keys in shuffled order", "key", "BM_ImportShuffled",
               "BM_ImportSortedReference", "the same keys in sorted order", kImportSizes);
  printPeakMemory("bench_registry");
  return 0;
}
