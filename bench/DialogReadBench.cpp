// The install script's dialogs at 500, 5 000 and 50 000 pages: the script parsed and its dialogs
// read as the start-up reads them (with the parse's own share), then every page entered once with
// goNext, as a user pressing Next through them. Beside it, measured in the same rounds, the
// reference: pugixml parsing the same text. A round reads with ours and parses with pugixml, the
// first of a round alternating, after one untimed round; every figure is the median of its
// rounds, printed with the lowest and highest. Prints the time per page, the ratio and the peak
// memory.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Scaling.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/RecordingUI.h"
#include "engine/testing/TestEngine.h"

namespace {

const std::vector<long> kSizes = {500, 5000, 50000};
constexpr int kRounds = 7;

// A page as scripts write them: a title, three fields, a hidden note, Back and Next, a trigger.
std::string page(long d) {
  const std::string n = std::to_string(d);
  return " <Page" + n + " Condition=\"[ACCEPTED]!=2\" Retain=\"Logo;Title\">\n" +
         "  <Text Name=\"Title\" x=\"10\" y=\"10\" w=\"400\" h=\"20\">Page " + n +
         "\\nof the product</Text>\n" +
         "  <Field Type=\"CheckBox\" Label=\"Option\" x=\"10\" y=\"40\">OPT" + n + "</Field>\n" +
         "  <Field Type=\"EditBox\" Label=\"Name\" x=\"10\" y=\"80\" Condition=\"[OPT" + n +
         "]==1\">NAME" + n + "</Field>\n" +
         "  <Field Type=\"Directory\" Label=\"Folder\" x=\"10\" y=\"120\">DIR" + n + "</Field>\n" +
         "  <Text Name=\"Note\" x=\"10\" y=\"160\" Condition=\"[OPT" + n + "]==1\">Note</Text>\n" +
         "  <Button x=\"100\" y=\"300\" Name=\"Back\">Back</Button>\n" +
         "  <Button x=\"10\" y=\"300\" Name=\"Next\">Next</Button>\n" +
         "  <Trigger EvaluateOn=\"End\" Type=\"VarChange\" Variable=\"SEEN\" Value=\"" + n +
         "\"/>\n </Page" + n + ">\n";
}

std::string generatedScript(long pages) {
  std::string s =
      "<QuillGroupInstallation>\n<Desc><ProductDesc><Fullname>Bench</Fullname>"
      "<MajorVersion>1</MajorVersion></ProductDesc></Desc>\n"
      "<InstallerControlVariables><InstallError>INSTALL_ERROR</InstallError>"
      "</InstallerControlVariables>\n<Dialogs>\n";
  for (long d = 0; d < pages; ++d) s += page(d);
  return s + "</Dialogs>\n</QuillGroupInstallation>\n";
}

std::map<long, std::string> g_scripts;

struct Figure {
  double median = 0, lowest = 0, highest = 0;
};
std::map<std::string, Figure> g_figures;  // "read/n", "parse/n", "walk/n", "pugixml/n"

Figure figureOf(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return {seconds[seconds.size() / 2], seconds.front(), seconds.back()};
}

// The seconds of one run's parts.
struct Parts {
  double read = 0;   // the script parsed and its dialogs read
  double parse = 0;  // of which the parse
  double walk = 0;   // every page entered
};

// Reads the script's dialogs into a fresh engine, then walks them. False when the dialogs did not
// read or walk as generated.
bool readAndWalk(long pages, Parts& parts) {
  auto test = std::make_unique<TestEngine>();
  FakeOsInstaller& engine = test->engine;
  RecordingUI ui;
  const std::string& text = g_scripts[pages];
  TimedPart read;
  const auto start = std::chrono::steady_clock::now();
  engine.script.parse(text.c_str());
  parts.parse = secondsSince(start);
  const int error = engine.readDialogs(false);
  parts.read = read.stop();
  if (error != 0 || engine.getDialogCount() != pages) return false;
  engine.readControlVariables();
  engine.currentDialog = 0;
  engine.currentSubDialog = -1;
  TimedPart walk;
  bool walked = engine.goToDialog(0, &ui) == 0;
  for (long d = 1; walked && d < pages; ++d) {
    walked = engine.goNext(&ui, 1) == 0 && engine.getCurrentDialog() == d;
    ui.calls.clear();
  }
  parts.walk = walk.stop();
  return walked;
}

double pugixmlParse(long pages) {
  const std::string& text = g_scripts[pages];
  TimedPart timed;
  pugi::xml_document document;
  const auto parsed = document.load_buffer(text.data(), text.size());
  const double seconds = timed.stop();
  return parsed ? seconds : -1.0;
}

// All figures of a size, measured together in rounds by the first benchmark of the size that
// runs; an empty text when they were.
std::string measure(long pages) {
  if (g_figures.count("read/" + std::to_string(pages))) return std::string();
  std::vector<double> read, parse, walk, reference;
  for (int round = -1; round < kRounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      const bool ours = (side == 0) == (round % 2 == 0);
      if (ours) {
        Parts parts;
        if (!readAndWalk(pages, parts)) return "the dialogs did not read or walk as generated";
        if (round >= 0) {
          read.push_back(parts.read);
          parse.push_back(parts.parse);
          walk.push_back(parts.walk);
        }
      } else {
        const double p = pugixmlParse(pages);
        if (p < 0) return "pugixml failed";
        if (round >= 0) reference.push_back(p);
      }
    }
  }
  const std::string n = std::to_string(pages);
  g_figures["read/" + n] = figureOf(read);
  g_figures["parse/" + n] = figureOf(parse);
  g_figures["walk/" + n] = figureOf(walk);
  g_figures["pugixml/" + n] = figureOf(reference);
  return std::string();
}

void report(benchmark::State& state, const char* part) {
  const long pages = state.range(0);
  const std::string error = measure(pages);
  for (auto _ : state) {
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(g_figures[std::string(part) + "/" + std::to_string(pages)].median);
  }
}

void BM_DialogRead(benchmark::State& state) { report(state, "read"); }
void BM_DialogWalk(benchmark::State& state) { report(state, "walk"); }
void BM_PugixmlParseReference(benchmark::State& state) { report(state, "pugixml"); }

void sizes(benchmark::internal::Benchmark* b) {
  for (long n : kSizes) b->Arg(n);
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DialogRead)->Apply(sizes);
BENCHMARK(BM_DialogWalk)->Apply(sizes);
BENCHMARK(BM_PugixmlParseReference)->Apply(sizes);

void printFigures() {
  std::printf(
      "\ndialogs read (script parsed, dialogs read; of which the parse) beside pugixml parsing the "
      "same text, and the walk through every page; us per page, median [lowest, highest] of %d "
      "rounds\n",
      kRounds);
  for (long n : kSizes) {
    const std::string key = std::to_string(n);
    const auto it = g_figures.find("read/" + key);
    if (it == g_figures.end()) continue;
    const auto perPage = [n](double seconds) { return seconds / static_cast<double>(n) * 1e6; };
    const Figure& read = it->second;
    const Figure& parse = g_figures["parse/" + key];
    const Figure& walk = g_figures["walk/" + key];
    const Figure& ref = g_figures["pugixml/" + key];
    std::printf(
        "  %6ld pages  read %6.2f [%.2f, %.2f] (parse %.2f)   pugixml %5.2f [%.2f, %.2f]   "
        "read/pugixml %5.2f (parse/pugixml %.2f)   walk %5.2f [%.2f, %.2f]\n",
        n, perPage(read.median), perPage(read.lowest), perPage(read.highest), perPage(parse.median),
        perPage(ref.median), perPage(ref.lowest), perPage(ref.highest), read.median / ref.median,
        parse.median / ref.median, perPage(walk.median), perPage(walk.lowest),
        perPage(walk.highest));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  keepFreedMemory();
  stayOnThisProcessor();
  for (long n : kSizes) g_scripts[n] = generatedScript(n);
  std::printf(
      "dialog reading and its reference: caches emptied before each timed part; ours and pugixml "
      "in %d rounds after an untimed one, the first of a round alternating\n",
      kRounds);
  benchmark::ConsoleReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printFigures();
  printPeakMemory("bench_dialog_read");
  return 0;
}
