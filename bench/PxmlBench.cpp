// The XML reader on a generated install script of 50 000 elements: loading and parsing the file,
// and 10 000 path lookups on the parsed document, beside `xmllint --noout` on the same file,
// measured in the same run. Prints the times and the ratio of parsing to xmllint.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "tutils/PXML.h"

namespace {

const int kElements = 50000;
const int kLookups = 10000;
const int kLegacyApplications = 20;

std::string g_hostPath;
std::string g_windowsPath;
double g_parseSeconds = 0, g_lookupSeconds = 0, g_xmllintSeconds = 0;
int g_parseRuns = 0, g_lookupRuns = 0, g_xmllintRuns = 0;

// Writes the script; returns the number of elements written.
int writeScript(FILE* f) {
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
  for (int i = 0; i < 2000; ++i)
    open("  <Variable Name=\"Var" + std::to_string(i) + "\" Default=\"[InstallDir]\\\\sub" +
         std::to_string(i) + "\" Recalc=\"1\">value " + std::to_string(i) +
         " &amp; more</Variable>");
  std::fprintf(f, " </Variables>\n");
  open(" <Dialogs>");
  for (int d = 0; d < 400; ++d) {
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
  while (count < kElements - tail) {
    open("  <FileSet Name=\"Set" + std::to_string(set) + "\" Dest=\"[InstallDir]\\\\set" +
         std::to_string(set) + "\">");
    for (int k = 0; k < 50 && count < kElements - tail; ++k)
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

bool makeScript() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  g_hostPath = dir + "/bench_pxml_" + std::to_string(::getpid()) + ".xml";
  g_windowsPath = plat::toWindowsPath(g_hostPath);
  plat::FileHandle f(std::fopen(g_hostPath.c_str(), "wb"));
  if (!f) return false;
  writeScript(f.get());
  return f.close();
}

// The lookups an installer makes: fixed paths from the start, and sibling iteration with the full
// path (each call passes over the leading steps and scans on from the previous match).
const char* const kPaths[] = {
    "QuillGroupInstallation/Desc/ProductDesc/Title",
    "QuillGroupInstallation/Desc/ProductDesc/Version",
    "QuillGroupInstallation/Variables/Variable",
    "QuillGroupInstallation/Dialogs/Dialog/Field/Label",
    "QuillGroupInstallation/Uninstall/Keep",
    "QuillGroupInstallation/Missing/Title",
};

long lookups(const PXML& x) {
  long sum = 0;
  int done = 0;
  while (done < kLookups) {
    for (const char* p : kPaths) {
      sum += x.findPath(p, -1);
      ++done;
    }
    for (int i = x.findPath("QuillGroupInstallation/LegacyApplication", -1);
         i >= 0 && done < kLookups; i = x.findPath("QuillGroupInstallation/LegacyApplication", i)) {
      sum += i;
      ++done;
    }
    ++done;  // the call that ended the iteration
  }
  return sum;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PXMLLoadFile(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    PXML x;
    int rc = x.loadFile(g_windowsPath.c_str());
    double s = secondsSince(start);
    state.SetIterationTime(s);
    g_parseSeconds += s;
    ++g_parseRuns;
    benchmark::DoNotOptimize(rc);
  }
  state.counters["elements"] = kElements;
}

void BM_PXMLFindPath(benchmark::State& state) {
  PXML x;
  x.loadFile(g_windowsPath.c_str());
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    long sum = lookups(x);
    double s = secondsSince(start);
    state.SetIterationTime(s);
    g_lookupSeconds += s;
    ++g_lookupRuns;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["lookups"] = kLookups;
}

void BM_XmllintNoout(benchmark::State& state) {
  std::string command = "xmllint --noout '" + g_hostPath + "'";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    double s = secondsSince(start);  // the work happens in another process: wall time counts
    state.SetIterationTime(s);
    g_xmllintSeconds += s;
    ++g_xmllintRuns;
    if (rc != 0) state.SkipWithError("xmllint failed");
  }
}

BENCHMARK(BM_PXMLLoadFile)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PXMLFindPath)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmllintNoout)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!makeScript()) {
    std::fprintf(stderr, "bench_pxml: cannot write %s\n", g_hostPath.c_str());
    return 1;
  }
  PXML check;
  if (check.loadFile(g_windowsPath.c_str()) != 0 || check.elementCount() != kElements ||
      check.findPath("QuillGroupInstallation/Uninstall/Keep", -1) != kElements - 1) {
    std::fprintf(stderr, "bench_pxml: the script did not parse as generated (%d elements)\n",
                 check.elementCount());
    std::remove(g_hostPath.c_str());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(g_hostPath.c_str());
  if (g_parseRuns > 0 && g_lookupRuns > 0 && g_xmllintRuns > 0) {
    double parse = 1000 * g_parseSeconds / g_parseRuns;
    double look = 1000 * g_lookupSeconds / g_lookupRuns;
    double lint = 1000 * g_xmllintSeconds / g_xmllintRuns;
    std::printf(
        "Install script of %d elements: PXML load and parse %.1f ms, %d findPath lookups %.1f ms; "
        "xmllint --noout %.1f ms (parse / xmllint %.2f)\n",
        kElements, parse, kLookups, look, lint, parse / lint);
  }
  return 0;
}
