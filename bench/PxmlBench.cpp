// The XML reader on generated install scripts of 5 000, 50 000 and 500 000 elements: loading the
// file and walking it as the installer does (the children of every file set and dialog, path
// lookups with sibling iteration: over the file sets, whose matches are spread through the whole
// document, and over the legacy applications at its end), beside pugixml loading the same file and
// walking it the same way, in rounds (Rounds.h): 7 after an untimed one, the two taking turns at
// going first. Prints the time per element, the median of the per-round ratios with their spread,
// the per-element growth, the memory each document holds per element (beside pugixml's) and the
// peak memory. The benchmark stays on the processor it starts on.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <unistd.h>

#include "Rounds.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "tutils/PList.h"
#include "tutils/PXML.h"

namespace {

const std::vector<long> kSizes = {5000, 50000, 500000};
constexpr int kRounds = 7;
const int kLegacyApplications = 20;

// Writes a script of `elements` elements; returns the number of elements written.
int writeScript(FILE* f, const int elements) {
  int count = 0;
  auto open = [&](const std::string& tag) {
    ++count;
    std::fprintf(f, "%s\n", tag.c_str());
  };
  open("<QuillGroupInstallation>");
  open(" <Desc>");
  open("  <ProductDesc>");
  open("   <Title>Tarn &amp; Render &lt;2017&gt;</Title>");
  open("   <Version>3.60.03</Version>");
  open("   <WebSite>https://example.invalid/tarn?a=1&amp;b=2</WebSite>");
  std::fprintf(f, "  </ProductDesc>\n </Desc>\n");
  open(" <InstallerControlVariables>");
  for (int i = 0; i < 10; ++i)
    open("  <Role Name=\"Role" + std::to_string(i) + "\" Variable=\"V" + std::to_string(i) +
         "\"/>");
  std::fprintf(f, " </InstallerControlVariables>\n");
  open(" <Variables>");
  for (int i = 0; i < elements / 25; ++i)
    open("  <Variable Name=\"Var" + std::to_string(i) + "\" Default=\"[InstallDir]\\\\sub" +
         std::to_string(i) + "\" Recalc=\"1\">value " + std::to_string(i) +
         " &amp; more</Variable>");
  std::fprintf(f, " </Variables>\n");
  open(" <Dialogs>");
  for (int d = 0; d < elements / 125; ++d) {
    open("  <Dialog Name=\"Dialog" + std::to_string(d) +
         "\" Condition=\"[Var1] == &quot;1&quot;\">");
    for (int k = 0; k < 4; ++k) {
      open("   <Field Name=\"F" + std::to_string(k) + "\" Type=\"text\">");
      open("    <Label>Label of field " + std::to_string(k) + "</Label>");
      std::fprintf(f, "   </Field>\n");
    }
    std::fprintf(f, "  </Dialog>\n");
  }
  std::fprintf(f, " </Dialogs>\n");
  open(" <FileSets>");
  int tail = kLegacyApplications + 2;  // the legacy entries, and the FileSets' closing never counts
  int set = 0;
  while (count < elements - tail) {
    open("  <FileSet Name=\"Set" + std::to_string(set) + "\" Dest=\"[InstallDir]\\\\set" +
         std::to_string(set) + "\">");
    for (int k = 0; k < 50 && count < elements - tail; ++k)
      open("   <File Source=\"payload/" + std::to_string(set) + "/" + std::to_string(k) +
           ".dll\" Backup=\"1\">file" + std::to_string(k) + ".dll</File>");
    std::fprintf(f, "  </FileSet>\n");
    ++set;
  }
  std::fprintf(f, " </FileSets>\n");
  open(" <!-- legacy applications at the end of the script -->");
  --count;  // a comment is no element
  for (int i = 0; i < kLegacyApplications; ++i)
    open(" <LegacyApplication Name=\"Old" + std::to_string(i) + "\">Old product " +
         std::to_string(i) + "</LegacyApplication>");
  open(" <Uninstall><Keep/></Uninstall>");
  ++count;  // Keep
  std::fprintf(f, "</QuillGroupInstallation>\n");
  return count;
}

struct Script {
  std::string hostPath;
  std::string windowsPath;
  long bytes = 0;
};
std::map<long, Script> g_scripts;

bool makeScript(long elements, Script& script) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  script.hostPath =
      dir + "/bench_pxml_" + std::to_string(::getpid()) + "_" + std::to_string(elements) + ".xml";
  script.windowsPath = plat::toWindowsPath(script.hostPath);
  plat::FileHandle f(std::fopen(script.hostPath.c_str(), "wb"));
  if (!f) return false;
  writeScript(f.get(), static_cast<int>(elements));
  script.bytes = std::ftell(f.get());
  return f.close();
}

// The walk an installer makes: the children of every file set and dialog, and the legacy
// applications by path with sibling iteration. Returns a sum of the indices met.
long walkPxml(const PXML& x) {
  long sum = 0;
  for (const char* group : {"QuillGroupInstallation/FileSets", "QuillGroupInstallation/Dialogs"}) {
    const int parent = x.findPath(group, -1);
    PList<int> items(64);
    x.getChildren(parent, items);
    for (int i = 0; i < items.count(); ++i) {
      PList<int> children(16);
      x.getChildren(items.at(i), children);
      for (int k = 0; k < children.count(); ++k) sum += children.at(k);
    }
  }
  // Each call after the first starts at the previous match: the leading steps find nothing among
  // its siblings, the last one finds the next sibling of that name.
  for (const char* path :
       {"QuillGroupInstallation/FileSets/FileSet", "QuillGroupInstallation/LegacyApplication"}) {
    for (int i = x.findPath(path, -1); i >= 0; i = x.findPath(path, i)) sum += i;
  }
  sum += x.findPath("QuillGroupInstallation/Uninstall/Keep", -1);
  return sum;
}

long walkPugixml(const pugi::xml_document& d) {
  long sum = 0;
  const pugi::xml_node top = d.child("QuillGroupInstallation");
  for (const char* group : {"FileSets", "Dialogs"}) {
    for (pugi::xml_node item : top.child(group).children())
      for (pugi::xml_node child : item.children()) sum += child.type() == pugi::node_element;
  }
  for (pugi::xml_node set : top.child("FileSets").children("FileSet")) sum += !set.empty();
  for (pugi::xml_node legacy : top.children("LegacyApplication")) sum += !legacy.empty();
  sum += !top.child("Uninstall").child("Keep").empty();
  return sum;
}

double pxmlLoadAndWalk(long elements) {
  const Script& script = g_scripts[elements];
  const auto start = std::chrono::steady_clock::now();
  PXML x;
  const int rc = x.loadFile(script.windowsPath.c_str());
  const long sum = walkPxml(x);
  const double seconds = secondsSince(start);
  return rc == 0 && x.elementCount() == elements && sum > 0 ? seconds : -1.0;
}

double pugixmlLoadAndWalk(long elements) {
  const Script& script = g_scripts[elements];
  const auto start = std::chrono::steady_clock::now();
  pugi::xml_document d;
  const auto result = d.load_file(script.hostPath.c_str());
  const long sum = walkPugixml(d);
  const double seconds = secondsSince(start);
  return result && sum > 0 ? seconds : -1.0;
}

// Bytes the allocator hands out now.
long long heapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The heap bytes a loaded document holds, per element.
void printMemory(const std::vector<long>& sizes) {
  std::printf("\nmemory held by the loaded document, per element (the file's text included):\n");
  for (long n : sizes) {
    const Script& script = g_scripts[n];
    long long ours = 0, reference = 0;
    {
      const long long before = heapInUse();
      PXML x;
      x.loadFile(script.windowsPath.c_str());
      ours = heapInUse() - before;
    }
    {
      const long long before = heapInUse();
      pugi::xml_document d;
      d.load_file(script.hostPath.c_str());
      reference = heapInUse() - before;
    }
    std::printf(
        "  %8ld elements, text %6.1f bytes/element: PXML %6.1f bytes/element (%6.1f beyond the "
        "text), pugixml %6.1f bytes/element\n",
        n, static_cast<double>(script.bytes) / n, static_cast<double>(ours) / n,
        static_cast<double>(ours - script.bytes) / n, static_cast<double>(reference) / n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sizes = firstSizes(kSizes, sizesToRun(argc, argv));
  for (long n : sizes) {
    Script& script = g_scripts[n];
    PXML check;
    if (!makeScript(n, script) || check.loadFile(script.windowsPath.c_str()) != 0 ||
        check.elementCount() != n ||
        check.findPath("QuillGroupInstallation/Uninstall/Keep", -1) != n - 1) {
      std::fprintf(stderr, "bench_pxml: the script of %ld elements did not parse as generated\n",
                   n);
      return 1;
    }
  }
  printRoundsNote("install scripts loaded and walked", kRounds);
  SizedResults bySize;
  int status = 0;
  for (long n : sizes) {
    Rounds rounds(kRounds);
    rounds.add("PXML", [n] { return pxmlLoadAndWalk(n); });
    rounds.add("pugixml", [n] { return pugixmlLoadAndWalk(n); });
    if (!runAtSize("bench_pxml", "elements", n, rounds, bySize)) {
      status = 1;
      break;
    }
  }
  printPaired("PXML: install script loaded from its file and walked", "element", bySize, "PXML",
              "pugixml", "pugixml loading the same file and walking it");
  printMemory(sizes);
  printPeakMemory("bench_pxml");
  for (const auto& [n, script] : g_scripts) std::remove(script.hostPath.c_str());
  return status;
}
