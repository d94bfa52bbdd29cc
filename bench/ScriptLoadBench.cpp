// Loading the file sets of an install script: a generated script of 30 000 files in 30 sets is
// parsed and its file records built against a payload index of 30 000 entries. Beside it, measured
// in the same run, the reference: each file's alias looked up by comparing it with every payload
// entry, as a search from the last entry to the first does.
#include <benchmark/benchmark.h>

#include "RunTimes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/testing/FakeOsInstaller.h"

namespace {

constexpr int kFiles = 30000;
constexpr int kSets = 30;

std::string alias(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "payload/set%02d/file%05d.dat", i % kSets, i);
  return buf;
}

const std::string& generatedScript() {
  static const std::string text = [] {
    std::string s =
        "<QuillGroupInstallation>\n<ProductDesc><Fullname>Bench</Fullname></ProductDesc>\n";
    for (int set = 0; set < kSets; ++set) {
      s += "<FileSet Name=\"Set" + std::to_string(set) + "\" Desc=\"generated\">\n";
      for (int i = set; i < kFiles; i += kSets) {
        s += " <FN Dest=\"[INSTALLDIR]\\set" + std::to_string(set) + "\" Alias=\"" + alias(i) +
             "\" Log=\"Uninstall;Cleanup\">" + alias(i) + "</FN>\n";
      }
      s += "</FileSet>\n";
    }
    return s + "</QuillGroupInstallation>\n";
  }();
  return text;
}

void fillPayload(FakeOsInstaller& engine) {
  for (int i = 0; i < kFiles; ++i) {
    CabinetEntry& entry = engine.payloadEntries.appendSlot();
    entry = CabinetEntry();
    std::strncpy(entry.header.alias, alias(i).c_str(), sizeof entry.header.alias - 1);
    entry.header.size = static_cast<uint32_t>(i);
  }
}

void BM_ScriptLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<FakeOsInstaller>();
    fillPayload(*engine);
    state.ResumeTiming();
    engine->script.parse(generatedScript().c_str());
    engine->readFileSets();
    benchmark::DoNotOptimize(engine->files.count());
    state.PauseTiming();
    if (engine->files.count() != 256 + kFiles || engine->files.at(256 + kFiles - 1).size == 0) {
      state.SkipWithError("wrong file records");
    }
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["files"] = kFiles;
}

void BM_ReferenceLinearAliasSearch(benchmark::State& state) {
  FakeOsInstaller engine;
  fillPayload(engine);
  std::vector<std::string> aliases;
  for (int i = 0; i < kFiles; ++i) aliases.push_back(alias(i));
  for (auto _ : state) {
    long long total = 0;
    for (const std::string& a : aliases) {
      for (int e = engine.payloadEntries.count() - 1; e >= 0; --e) {
        if (std::strcmp(engine.payloadEntries.at(e).header.alias, a.c_str()) == 0) {
          total += engine.payloadEntries.at(e).header.size;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["files"] = kFiles;
}

BENCHMARK(BM_ScriptLoad)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceLinearAliasSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RunTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double loadMs = reporter.nanoseconds("BM_ScriptLoad") / 1e6;
  const double referenceMs = reporter.nanoseconds("BM_ReferenceLinearAliasSearch") / 1e6;
  if (loadMs > 0 && referenceMs > 0) {
    std::printf(
        "\nscript load (parse and file sets), %d files against %d payload entries: %.1f ms "
        "(goal: well under 1000 ms)\n",
        kFiles, kFiles, loadMs);
    std::printf(
        "reference: the alias lookups alone by comparing with every payload entry: %.1f ms "
        "(script load %.1fx faster)\n",
        referenceMs, referenceMs / loadMs);
  }
  return 0;
}
