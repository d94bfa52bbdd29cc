// The install engine with many variables and payload entries, at three sizes a decade apart each,
// our time per item beside a reference measured in the same run:
// - saved answers: a config.xml of 1 000, 10 000 and 100 000 DefValues parsed and read into the
//   variables, beside pugixml parsing the same text and putting each value into a hash map;
// - the action log's variables block of 300, 3 000 and 30 000 variables written and read back into
//   a fresh engine, beside writing and reading the same lines with stdio;
// - a payload index of 3 000, 30 000 and 300 000 entries listed from a cabinet of their headers
//   into the engine's list, beside a std::vector of the same header offsets.
// Each timed part starts from emptied caches; the figure is the median of several runs after an
// untimed one, with its page faults. Prints the per-item growth from the smallest size to the
// largest and the peak memory.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Scaling.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/testing/CapturingConsole.h"
#include "engine/testing/FakeOsInstaller.h"
#include "engine/testing/TestCabinet.h"
#include "plat/FileHandle.h"

namespace {

const std::vector<long> kConfigSizes = {1000, 10000, 100000};
const std::vector<long> kBlockSizes = {300, 3000, 30000};
const std::vector<long> kIndexSizes = {3000, 30000, 300000};

std::string configText(long count) {
  std::string s = "<QuillGroupInstallation>\n<DefValues>\n";
  for (long i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    s += " <Value Name=\"ANSWER_" + n + "\" DataType=\"literal\">C:\\Program Files\\Answer " + n +
         "</Value>\n";
  }
  return s + "</DefValues>\n</QuillGroupInstallation>\n";
}

std::map<long, std::string> g_configs;

// Median of 7 timed runs (3 at the largest size of a path), each after one untimed run.
int runsAt(long size) { return size >= 100000 ? 3 : 7; }

void BM_SavedAnswers(benchmark::State& state) {
  const std::string& text = g_configs[state.range(0)];
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    auto engine = std::make_unique<FakeOsInstaller>();
    TimedPart timed;
    PXML config;
    config.parse(text.c_str());
    const int result = engine->readDefValues(config);
    const double seconds = timed.stop();
    if (result != 0 || engine->variables.count() < state.range(0))
      state.SkipWithError("the answers were not read");
    return seconds;
  });
}

void BM_SavedAnswersPugixmlReference(benchmark::State& state) {
  const std::string& text = g_configs[state.range(0)];
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    TimedPart timed;
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    std::unordered_map<std::string, std::string> values;
    for (pugi::xml_node value : document.child("QuillGroupInstallation").child("DefValues"))
      values[value.attribute("Name").value()] = value.child_value();
    const double seconds = timed.stop();
    if (static_cast<long>(values.size()) != state.range(0)) state.SkipWithError("pugixml failed");
    return seconds;
  });
}

// The block of `count` variables as the engine writes it into the action log.
std::vector<std::string> blockLines(long count) {
  FakeOsInstaller engine;
  for (long i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    engine.setVariable(("LOGGED_" + n).c_str(), ("value of variable " + n).c_str());
  }
  CapturingConsole console;
  engine.writeVariablesToLog(&console);
  return console.lines();
}

std::string g_blockPath;

void BM_VariablesBlock(benchmark::State& state) {
  const long count = state.range(0);
  auto source = std::make_unique<FakeOsInstaller>();
  for (long i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    source->setVariable(("LOGGED_" + n).c_str(), ("value of variable " + n).c_str());
  }
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    auto target = std::make_unique<FakeOsInstaller>();
    TimedPart timed;
    CapturingConsole console;
    source->writeVariablesToLog(&console);
    plat::FileHandle file(std::fopen(g_blockPath.c_str(), "w+b"));
    for (const std::string& line : console.lines())
      std::fprintf(file.get(), "%s\r\n", line.c_str());
    const int result = target->readVariablesFromLog(file.get());
    file.reset();
    const double seconds = timed.stop();
    if (result != 0 || target->variables.count() < count)
      state.SkipWithError("the block did not read back");
    return seconds;
  });
}

void BM_VariablesBlockStdioReference(benchmark::State& state) {
  const std::vector<std::string> lines = blockLines(state.range(0));
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    TimedPart timed;
    plat::FileHandle file(std::fopen(g_blockPath.c_str(), "w+b"));
    for (const std::string& line : lines) std::fprintf(file.get(), "%s\r\n", line.c_str());
    std::rewind(file.get());
    std::unordered_map<std::string, std::string> values;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file.get())) {
      const char* tab = std::strchr(buffer, '\t');
      if (tab) values[std::string(buffer, static_cast<size_t>(tab - buffer))] = tab + 1;
    }
    file.reset();
    const double seconds = timed.stop();
    benchmark::DoNotOptimize(values.size());
    return seconds;
  });
}

// A cabinet of n entry headers, made before the timed part.
std::unique_ptr<TestCabinet> cabinetOf(long n) {
  auto cabinet = std::make_unique<TestCabinet>();
  char alias[48];
  for (long i = 0; i < n; ++i) {
    std::snprintf(alias, sizeof alias, "payload/file%07ld.dat", i);
    cabinet->add(alias, static_cast<uint32_t>(i));
  }
  return cabinet;
}

void BM_PayloadIndex(benchmark::State& state) {
  const std::unique_ptr<TestCabinet> cabinet = cabinetOf(state.range(0));
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    TimedPart timed;
    decltype(FakeOsInstaller::payloadEntries) index;  // as the engine holds its index
    cabinet->list(index);
    const double seconds = timed.stop();
    benchmark::DoNotOptimize(index.at(index.count() - 1).size());
    return seconds;
  });
}

void BM_PayloadIndexVectorReference(benchmark::State& state) {
  const std::unique_ptr<TestCabinet> cabinet = cabinetOf(state.range(0));
  const int count = static_cast<int>(state.range(0));
  runWarmMedian(state, runsAt(state.range(0)), [&]() -> double {
    TimedPart timed;
    std::vector<int> index;
    index.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) index.push_back(i * CabinetFileHeader::kSize);
    const double seconds = timed.stop();
    benchmark::DoNotOptimize(index.back());
    return seconds;
  });
}

void sizes(benchmark::internal::Benchmark* b, const std::vector<long>& list) {
  for (long n : list) b->Arg(n);
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SavedAnswers)->Apply([](auto* b) { sizes(b, kConfigSizes); });
BENCHMARK(BM_SavedAnswersPugixmlReference)->Apply([](auto* b) { sizes(b, kConfigSizes); });
BENCHMARK(BM_VariablesBlock)->Apply([](auto* b) { sizes(b, kBlockSizes); });
BENCHMARK(BM_VariablesBlockStdioReference)->Apply([](auto* b) { sizes(b, kBlockSizes); });
BENCHMARK(BM_PayloadIndex)->Apply([](auto* b) { sizes(b, kIndexSizes); });
BENCHMARK(BM_PayloadIndexVectorReference)->Apply([](auto* b) { sizes(b, kIndexSizes); });

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  keepFreedMemory();
  for (long n : kConfigSizes) g_configs[n] = configText(n);
  const char* tmp = std::getenv("TMPDIR");
  g_blockPath = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_engine_block_" +
                std::to_string(::getpid()) + ".log";
  std::printf(
      "every path and its reference: caches emptied before each timed part; median of 7 runs (3 "
      "at the largest size) after an untimed one; page faults of that run\n");
  ScalingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::remove(g_blockPath.c_str());
  printScaling(reporter, "saved answers (config.xml parsed and its DefValues read)", "value",
               "BM_SavedAnswers", "BM_SavedAnswersPugixmlReference",
               "pugixml parsing the same text into a hash map", kConfigSizes);
  printScaling(reporter, "action log variables block written and read back", "variable",
               "BM_VariablesBlock", "BM_VariablesBlockStdioReference",
               "the same lines written and read with stdio", kBlockSizes);
  printScaling(reporter, "payload index listed from the cabinet's headers", "entry",
               "BM_PayloadIndex", "BM_PayloadIndexVectorReference",
               "std::vector of the same header offsets", kIndexSizes);
  printPeakMemory("bench_engine_scale");
  return 0;
}
