// The install engine with many variables and payload entries, at three sizes a decade apart each,
// our time per item beside a reference measured in the same run:
// - saved answers: a config.xml of 1 000, 10 000 and 100 000 DefValues parsed and read into the
//   variables, beside pugixml parsing the same text and putting each value into a hash map;
// - the action log's variables block of 300, 3 000 and 30 000 variables written and read back into
//   a fresh engine, beside writing and reading the same lines with stdio;
// - a payload index of 3 000, 30 000 and 300 000 entries listed from a cabinet of their headers
//   into the engine's list, beside a std::vector of the same header offsets.
// Each path and its reference run in rounds (Rounds.h): 7 after an untimed one, taking turns at
// going first, each timed part from emptied caches. Prints the time per item, the median of the
// per-round ratios with their spread, the page faults, the per-item growth from the smallest size
// to the largest and the peak memory. The benchmark stays on the processor it starts on.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Rounds.h"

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

constexpr int kRounds = 7;

double savedAnswers(long count) {
  const std::string& text = g_configs[count];
  auto engine = std::make_unique<FakeOsInstaller>();
  TimedPart timed;
  PXML config;
  config.parse(text.c_str());
  const int result = engine->readDefValues(config);
  const double seconds = timed.stop();
  return result == 0 && engine->variables.count() >= count ? seconds : -1.0;
}

double savedAnswersPugixml(long count) {
  const std::string& text = g_configs[count];
  TimedPart timed;
  pugi::xml_document document;
  document.load_buffer(text.data(), text.size());
  std::unordered_map<std::string, std::string> values;
  for (pugi::xml_node value : document.child("QuillGroupInstallation").child("DefValues"))
    values[value.attribute("Name").value()] = value.child_value();
  const double seconds = timed.stop();
  return static_cast<long>(values.size()) == count ? seconds : -1.0;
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

double variablesBlock(FakeOsInstaller& source, long count) {
  auto target = std::make_unique<FakeOsInstaller>();
  TimedPart timed;
  CapturingConsole console;
  source.writeVariablesToLog(&console);
  plat::FileHandle file(std::fopen(g_blockPath.c_str(), "w+b"));
  for (const std::string& line : console.lines()) std::fprintf(file.get(), "%s\r\n", line.c_str());
  const int result = target->readVariablesFromLog(file.get());
  file.reset();
  const double seconds = timed.stop();
  return result == 0 && target->variables.count() >= count ? seconds : -1.0;
}

double variablesBlockStdio(const std::vector<std::string>& lines) {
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
  return values.empty() ? -1.0 : seconds;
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

double payloadIndex(const TestCabinet& cabinet, long count) {
  TimedPart timed;
  decltype(FakeOsInstaller::payloadEntries) index;  // as the engine holds its index
  cabinet.list(index);
  const double seconds = timed.stop();
  benchmark::DoNotOptimize(index.at(index.count() - 1).size());
  return index.count() == count ? seconds : -1.0;
}

double payloadIndexVector(long count) {
  TimedPart timed;
  std::vector<int> index;
  index.reserve(static_cast<size_t>(count));
  for (int i = 0; i < static_cast<int>(count); ++i) index.push_back(i * CabinetFileHeader::kSize);
  const double seconds = timed.stop();
  benchmark::DoNotOptimize(index.back());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const size_t sizes = sizesToRun(argc, argv);
  const char* tmp = std::getenv("TMPDIR");
  g_blockPath = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_engine_block_" +
                std::to_string(::getpid()) + ".log";
  printRoundsNote("every path and its reference (caches emptied before each timed part)", kRounds);
  SizedResults answers, blocks, indexes;
  bool ok = true;
  for (long n : firstSizes(kConfigSizes, sizes)) {
    g_configs[n] = configText(n);
    Rounds rounds(kRounds);
    rounds.add("ours", [n] { return savedAnswers(n); });
    rounds.add("pugixml", [n] { return savedAnswersPugixml(n); });
    if (!(ok = runAtSize("bench_engine_scale", "saved answers", n, rounds, answers))) break;
    g_configs.erase(n);
  }
  for (long n : firstSizes(kBlockSizes, sizes)) {
    if (!ok) break;
    auto source = std::make_unique<FakeOsInstaller>();
    for (long i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      source->setVariable(("LOGGED_" + k).c_str(), ("value of variable " + k).c_str());
    }
    const std::vector<std::string> lines = blockLines(n);
    Rounds rounds(kRounds);
    rounds.add("ours", [&] { return variablesBlock(*source, n); });
    rounds.add("stdio", [&] { return variablesBlockStdio(lines); });
    ok = runAtSize("bench_engine_scale", "variables block", n, rounds, blocks);
  }
  for (long n : firstSizes(kIndexSizes, sizes)) {
    if (!ok) break;
    const std::unique_ptr<TestCabinet> cabinet = cabinetOf(n);
    Rounds rounds(kRounds);
    rounds.add("ours", [&] { return payloadIndex(*cabinet, n); });
    rounds.add("vector", [n] { return payloadIndexVector(n); });
    ok = runAtSize("bench_engine_scale", "payload index", n, rounds, indexes);
  }
  std::remove(g_blockPath.c_str());
  printPaired("saved answers (config.xml parsed and its DefValues read)", "value", answers, "ours",
              "pugixml", "pugixml parsing the same text into a hash map");
  printPaired("action log variables block written and read back", "variable", blocks, "ours",
              "stdio", "the same lines written and read with stdio");
  printPaired("payload index listed from the cabinet's headers", "entry", indexes, "ours", "vector",
              "std::vector of the same header offsets");
  printPeakMemory("bench_engine_scale");
  return ok ? 0 : 1;
}
