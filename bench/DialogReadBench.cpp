// The install script's dialogs at 500, 5 000 and 50 000 pages: the script parsed and its dialogs
// read as the start-up reads them (with the parse's own share), then every page entered once with
// goNext, as a user pressing Next through them. Beside it, measured in the same rounds, the
// reference: pugixml parsing the same text. A round reads with ours and parses with pugixml, the
// first of a round alternating, after one untimed round (Rounds.h), 7 timed rounds. Prints the
// time per page (medians of the rounds), the median of the per-round ratios with their spread, the
// per-page growth and the peak memory. The benchmark stays on the processor it starts on.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Rounds.h"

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

// The seconds of one run's parts.
struct Parts {
  double read = 0;   // the script parsed and its dialogs read
  double parse = 0;  // of which the parse
  double walk = 0;   // every page entered
  long readFaults = 0;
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
  parts.readFaults = TimedPart::lastFaults();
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

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sizes = firstSizes(kSizes, sizesToRun(argc, argv));
  for (long n : sizes) g_scripts[n] = generatedScript(n);
  printRoundsNote("dialog reading and its reference (caches emptied before each timed part)",
                  kRounds);
  SizedResults bySize;
  for (long n : sizes) {
    Rounds rounds(kRounds);
    rounds.add("read", [n](RoundValues& values) {
      Parts parts;
      if (!readAndWalk(n, parts)) return -1.0;
      values["parse"] = parts.parse;
      values["walk"] = parts.walk;
      values["read faults"] = static_cast<double>(parts.readFaults);
      return parts.read;
    });
    rounds.add("pugixml", [n] { return pugixmlParse(n); });
    if (!runAtSize("bench_dialog_read", "pages", n, rounds, bySize)) return 1;
  }
  printPaired("dialogs read (script parsed, dialogs read)", "page", bySize, "read", "pugixml",
              "pugixml parsing the same text");
  printPaired("of which the parse", "page", bySize, "parse", "pugixml",
              "pugixml parsing the same text");
  std::printf("\nthe walk through every page (goNext), us per page, median [lowest, highest]\n");
  for (const auto& [n, results] : bySize) {
    const Spread walk = results.figure("walk");
    const double pages = static_cast<double>(n);
    std::printf("  %6ld pages  %7.3f [%.3f, %.3f]\n", n, walk.median / pages * 1e6,
                walk.lowest / pages * 1e6, walk.highest / pages * 1e6);
  }
  if (bySize.size() > 1) {
    const double first = bySize.begin()->second.figure("walk").median / bySize.begin()->first;
    const double last = bySize.rbegin()->second.figure("walk").median / bySize.rbegin()->first;
    std::printf("  per-page growth x%.2f from smallest to largest\n", last / first);
  }
  printPeakMemory("bench_dialog_read");
  return 0;
}
