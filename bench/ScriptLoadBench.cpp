// The installer's start-up over its install script, at 5 000, 50 000 and 500 000 elements: the
// script parsed, then the product description, the file sets (against a payload index holding
// every file), the dialogs, the control variables and the excluded variables read as the program
// reads them. Beside it, measured in the same run, the reference: pugixml parsing the same text and
// visiting every element and attribute once. The two run in rounds (Rounds.h): 7 after an untimed
// one, taking turns at going first, each from emptied caches. Prints the time per element, the
// median of the per-round ratios with their spread, the per-element growth and the peak memory.
// The benchmark stays on the processor it starts on.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Rounds.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/FakeOsInstaller.h"
#include "engine/testing/TestCabinet.h"

namespace {

const std::vector<long> kSizes = {5000, 50000, 500000};
constexpr int kFilesPerSet = 50;
constexpr int kElementsPerDialog = 6;

std::string alias(long i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "payload/set%04ld/file%07ld.dat", i / kFilesPerSet, i);
  return buf;
}

// A script of about `elements` elements: a fifth in dialogs, the rest in file sets. The number of
// files is returned through `files`.
std::string generatedScript(long elements, long& files) {
  std::string s =
      "<QuillGroupInstallation>\n<Desc><ProductDesc><Fullname>Bench</Fullname>"
      "<MajorVersion>1</MajorVersion></ProductDesc></Desc>\n"
      "<InstallerControlVariables><InstallError>INSTALL_ERROR</InstallError>"
      "</InstallerControlVariables>\n<ExcludedVariables><Var>SECRET</Var></ExcludedVariables>\n"
      "<Dialogs>\n";
  const long dialogs = elements / 5 / kElementsPerDialog;
  for (long d = 0; d < dialogs; ++d) {
    const std::string n = std::to_string(d);
    s += " <Page" + n + " Condition=\"[ACCEPTED]==1\">\n  <Text Name=\"T" + n +
         "\" x=\"10\" y=\"10\">Page " + n + "</Text>\n" +
         "  <Field Type=\"CheckBox\" Label=\"Option\" x=\"10\" y=\"40\">OPT" + n + "</Field>\n" +
         "  <Field Type=\"EditBox\" Label=\"Name\" x=\"10\" y=\"80\">NAME" + n + "</Field>\n" +
         "  <Field Type=\"Directory\" Label=\"Folder\" x=\"10\" y=\"120\">DIR" + n + "</Field>\n" +
         "  <Button x=\"10\" y=\"300\" Name=\"Next\">Next</Button>\n </Page" + n + ">\n";
  }
  s += "</Dialogs>\n";
  files = 0;
  const long fileElements = elements - dialogs * kElementsPerDialog - 10;
  for (long set = 0; files < fileElements; ++set) {
    s += "<FileSet Name=\"Set" + std::to_string(set) + "\" Desc=\"generated\">\n";
    for (int k = 0; k < kFilesPerSet && files < fileElements; ++k, ++files) {
      s += " <FN Dest=\"[INSTALLDIR]\\set" + std::to_string(set) + "\" Alias=\"" + alias(files) +
           "\">" + alias(files) + "</FN>\n";
    }
    s += "</FileSet>\n";
  }
  return s + "</QuillGroupInstallation>\n";
}

struct Script {
  std::string text;
  long files = 0;
};
std::map<long, Script> g_scripts;

void fillPayload(FakeOsInstaller& engine, TestCabinet& cabinet, long files) {
  for (long i = 0; i < files; ++i) cabinet.add(alias(i), static_cast<uint32_t>(i + 1));
  cabinet.list(engine.payloadEntries);
}

constexpr int kRounds = 7;

double startUp(long elements) {
  const Script& script = g_scripts[elements];
  TestCabinet cabinet;  // the engine's entries are read from it
  auto engine = std::make_unique<FakeOsInstaller>();
  fillPayload(*engine, cabinet, script.files);
  TimedPart timed;
  engine->script.parse(script.text.c_str());
  const bool read = engine->readProductDesc() == 0 && engine->readFileSets() >= 0 &&
                    engine->readDialogs(false) == 0;
  engine->readControlVariables();
  engine->readExcludedVariables();
  const double seconds = timed.stop();
  return read && engine->script.elementCount() >= elements * 9 / 10 ? seconds : -1.0;
}

double pugixmlVisit(long elements) {
  const Script& script = g_scripts[elements];
  TimedPart timed;
  pugi::xml_document document;
  const auto parsed = document.load_buffer(script.text.data(), script.text.size());
  long visited = 0;
  struct Walker : pugi::xml_tree_walker {
    long* count;
    bool for_each(pugi::xml_node& node) override {
      for (pugi::xml_attribute a : node.attributes()) *count += a.value()[0] != '\0';
      ++*count;
      return true;
    }
  } walker;
  walker.count = &visited;
  document.traverse(walker);
  const double seconds = timed.stop();
  benchmark::DoNotOptimize(visited);
  return parsed ? seconds : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sizes = firstSizes(kSizes, sizesToRun(argc, argv));
  for (long n : sizes) {
    Script& script = g_scripts[n];
    script.text = generatedScript(n, script.files);
  }
  printRoundsNote("script start-up and its reference (caches emptied before each timed part)",
                  kRounds);
  SizedResults bySize;
  int status = 0;
  for (long n : sizes) {
    Rounds rounds(kRounds);
    rounds.add("start-up", [n] { return startUp(n); });
    rounds.add("pugixml", [n] { return pugixmlVisit(n); });
    if (!runAtSize("bench_script_load", "elements", n, rounds, bySize)) {
      status = 1;
      break;
    }
  }
  printPaired("script start-up (parse, product, file sets, dialogs, variables)", "element", bySize,
              "start-up", "pugixml", "pugixml parsing the same text and visiting every element");
  printPeakMemory("bench_script_load");
  return status;
}
