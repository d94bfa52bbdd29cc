// Registry queries: 100 000 reads (open key, query value, close) against roots of 1 000, 10 000 and
// 100 000 keys, with the mean latency beside the same lookups in an in-memory std::map.
// Registry import: 1 000, 10 000 and 100 000 keys in shuffled order beside the same keys sorted,
// with the time per key, its growth and the peak memory. Each import starts from emptied caches.
// Every figure and its reference run in rounds (Rounds.h): 7 after an untimed one, taking turns at
// going first; the ratios are medians of the per-round ratios, with their spread. The benchmark
// stays on the processor it starts on.
#include "plat/Registry.h"
#include "plat/RegistryData.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryText.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <benchmark/benchmark.h>

#include "Rounds.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<long> kQueryKeys = {1000, 10000, 100000};
constexpr int kQueries = 100000;
constexpr int kRounds = 7;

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
  explicit Queries(long keys) {
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(keys) - 1);
    for (int i = 0; i < kQueries; ++i) {
      std::string path = "SOFTWARE\\Bench\\" + keyName(pick(gen));
      wide.push_back(plat::utf16FromUtf8(path));
      narrow.push_back(lower(path));
    }
  }
};

// The registry's root of `keys` keys, imported into the machine root in use.
bool importQueryKeys(long keys) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (int i = 0; i < keys; ++i) {
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench\\" + keyName(i) + "]\r\n";
    text += "\"DisplayName\"=\"Product number " + std::to_string(i) + "\"\r\n";
    text += "\"Version\"=dword:00000001\r\n\r\n";
  }
  return plat::importRegistryText(text) == 0;
}

// Every query through the registry: the seconds of one, negative when one failed.
double registryQueries(const Queries& q) {
  long found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::u16string& path : q.wide) {
    plat::HKEY k = nullptr;
    uint8_t buf[256];
    uint32_t size = sizeof buf, type = 0;
    if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, path.c_str(), plat::KEY_READ, &k) == 0) {
      if (plat::regQueryValue(k, u"DisplayName", &type, buf, &size) == 0) ++found;
      plat::regCloseKey(k);
    }
    benchmark::DoNotOptimize(buf);
  }
  const double seconds = secondsSince(start) / static_cast<double>(q.wide.size());
  return found == static_cast<long>(q.wide.size()) ? seconds : -1.0;
}

// The reference: the same lookups in a std::map, each value made in its Windows layout.
double mapQueries(const std::map<std::string, std::string>& values, const Queries& q) {
  long found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& path : q.narrow) {
    auto it = values.find(path);
    if (it != values.end()) {
      std::vector<uint8_t> data = plat::regSzData(it->second);
      benchmark::DoNotOptimize(data.data());
      ++found;
    }
  }
  const double seconds = secondsSince(start) / static_cast<double>(q.narrow.size());
  return found == static_cast<long>(q.narrow.size()) ? seconds : -1.0;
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

double importKeys(const std::string& text) {
  plat::testing::ScopedMachineRoot root;
  // A fresh machine writes its registry files on first use: that happens before the timing,
  // as it does once per machine whatever is imported later.
  plat::HKEY software = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, u"SOFTWARE", plat::KEY_READ, &software) == 0)
    plat::regCloseKey(software);
  TimedPart timed;
  const unsigned result = plat::importRegistryText(text);
  const double seconds = timed.stop();
  return result == 0 ? seconds : -1.0;
}

const std::vector<long> kImportSizes = {1000, 10000, 100000};

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const size_t sizes = sizesToRun(argc, argv);
  printRoundsNote("registry queries and imports", kRounds);
  std::printf(
      "\nregistry query (open, query value, close), %d queries in a fixed random order; reference: "
      "the same lookups in an in-memory std::map\n",
      kQueries);
  SizedResults queryResults;
  for (long keys : firstSizes(kQueryKeys, sizes)) {
    plat::testing::ScopedMachineRoot root;
    std::map<std::string, std::string> values;
    for (int i = 0; i < keys; ++i)
      values[lower("SOFTWARE\\Bench\\" + keyName(i))] = "Product number " + std::to_string(i);
    const Queries q(keys);
    if (!importQueryKeys(keys)) {
      std::fprintf(stderr, "bench_registry: the import of %ld keys failed\n", keys);
      return 1;
    }
    Rounds rounds(kRounds);
    rounds.add("registry", [&] { return registryQueries(q); });
    rounds.add("map", [&] { return mapQueries(values, q); });
    if (!runAtSize("bench_registry", "queries", keys, rounds, queryResults)) return 1;
    const RoundResults& r = queryResults[keys];
    std::printf("  %7ld keys: registry %8.3f us a query, std::map %8.3f us   ", keys,
                r.figure("registry").median * 1e6, r.figure("map").median * 1e6);
    printRatio(r.ratio("map", "registry"));
    std::printf("\n");
  }
  if (queryResults.size() > 1) {
    const double first = queryResults.begin()->second.figure("registry").median;
    const double last = queryResults.rbegin()->second.figure("registry").median;
    const double refFirst = queryResults.begin()->second.figure("map").median;
    const double refLast = queryResults.rbegin()->second.figure("map").median;
    std::printf("  per-query growth x%.2f from smallest root to largest (reference x%.2f)\n",
                last / first, refLast / refFirst);
  }
  SizedResults imports;
  for (long n : firstSizes(kImportSizes, sizes)) {
    const std::string shuffled = importText(n, true);
    const std::string sorted = importText(n, false);
    Rounds rounds(kRounds);
    rounds.add("shuffled", [&] { return importKeys(shuffled); });
    rounds.add("sorted", [&] { return importKeys(sorted); });
    if (!runAtSize("bench_registry", "import", n, rounds, imports)) return 1;
  }
  printPaired("registry import of keys in shuffled order", "key", imports, "shuffled", "sorted",
              "the same keys in sorted order");
  printPeakMemory("bench_registry");
  return 0;
}
