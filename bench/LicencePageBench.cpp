// The licence page of the window: how long a licence written by LibreOffice Writer takes to appear
// on its page, and to be whole there, beside the RTF reader's own conversion of the same text,
// measured in the same run. The licences: the fixtures scripts/make-licence-fixtures.sh wrote with
// LibreOffice (one section, about 6 KB; 32 sections, about 92 KB and 14 pages), and the 32-section
// one with its body written 11 and 55 times (about 1 MB and 5 MB: one document of the same
// writer's paragraphs, headings, lists and tables).
//   - reader: RTFReader::convert of the text, alone (no sink);
//   - appears: what the page does from the text to its first screen drawn: the text converted
//     through the window's sink into a content built off the control (richTextOfRtf), the view's
//     first slice written and laid out (RichTextView::show), the window drawn;
//   - whole: from the same start until the last slice is written and laid out, the window's event
//     loop running between the slices as it does for a user.
// Each size runs in rounds (Rounds.h), 3 after an untimed one. Prints the times, the ratios
// appears / reader and whole / reader, the per-kilobyte growth of each from the smallest licence to
// the largest, and the peak memory. The goal of issue 78: a 92 KB licence appears within 1 s of a
// 6 KB one, a 5 MB one within 10 s, and the time to the whole text grows linearly. Without a
// display the benchmark runs itself on a virtual X server of its own (run-on-xvfb.sh).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include "Rounds.h"
#include "plat/testing/HostFile.h"
#include "ui/gui/RichTextContent.h"
#include "ui/gui/RichTextView.h"
#include "ui/gui/RtfRichText.h"
#include "ui/rtf/RTFReader.h"

namespace {

constexpr int kRounds = 3;
const char kProgram[] = "bench_licence_page";

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// A licence of the fixtures, its body (from its first paragraph to its closing brace) written
// `bodies` times.
std::string licence(const std::string& file, int bodies) {
  const std::string text = plat::testing::readHostFile(std::string(RTF_FIXTURES_DIR) + "/" + file);
  const size_t body = text.find("\\pard");
  const size_t end = text.rfind('}');
  if (text.empty() || body == std::string::npos || end == std::string::npos || end < body) {
    return std::string();
  }
  std::string out = text.substr(0, body);
  for (int i = 0; i < bodies; ++i) out += text.substr(body, end - body);
  return out + "}";
}

struct Licence {
  std::string name;
  std::string rtf;
};

// The window of the page: a frame the size of the samples' pages, the view where their licence
// page has it.
struct Page {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "licence page", wxPoint(0, 0), wxSize(560, 400));
  wxPanel* panel = new wxPanel(frame, wxID_ANY);
  Page() {
    frame->SetClientSize(560, 400);
    frame->Show();
    while (!frame->IsShownOnScreen()) wxYield();
  }
  ~Page() {
    frame->Destroy();
    wxYield();
  }
};

// One page built and filled; false when the text did not come out whole.
bool showLicence(const std::string& rtf, RoundValues& values) {
  Page page;
  const wxColour colour(0x1D, 0x2B, 0x36);
  TimedPart timed;
  auto* view = new RichTextView(page.panel, wxID_ANY, wxPoint(20, 44), wxSize(520, 280));
  view->Hide();
  view->show(richTextOfRtf(rtf, view, &colour));
  view->Show();
  page.frame->Update();
  values["appears"] = timed.stop();
  while (!view->filled()) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
  }
  page.frame->Update();
  values["whole"] = timed.stop();  // from the same start
  return view->GetLastPosition() > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    // A virtual X server of its own, the benchmark inside it.
    std::vector<char*> args = {const_cast<char*>(RUN_ON_XVFB), const_cast<char*>("1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(RUN_ON_XVFB, args.data());
    std::perror("bench_licence_page: cannot start the virtual X server");
    return 1;
  }
  keepFreedMemory();
  stayOnThisProcessor();
  setenv("NO_AT_BRIDGE", "1", 0);
  setenv("GSETTINGS_BACKEND", "memory", 0);
  wxApp::SetInstance(new BenchApp);
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "%s: cannot start wxWidgets\n", kProgram);
    return 1;
  }
  const std::vector<Licence> all = {
      {"1 section", licence("licence-1-section-libreoffice.rtf", 1)},
      {"32 sections", licence("licence-32-sections-libreoffice.rtf", 1)},
      {"32 sections x11", licence("licence-32-sections-libreoffice.rtf", 11)},
      {"32 sections x55", licence("licence-32-sections-libreoffice.rtf", 55)},
  };
  // --sizes=N: the first N licences; all four unless fewer are asked for.
  const size_t asked = sizesToRun(argc, argv);
  const size_t count = asked >= 3 ? all.size() : asked;
  std::printf(
      "%s: the licence page's appearance and its whole text beside the RTF reader's own "
      "conversion, in %d rounds after an untimed one; times are medians of the rounds, "
      "ratios the medians of the ratios within each round\n\n",
      kProgram, kRounds);
  std::map<long, RoundResults> bySize;
  std::map<long, std::string> names;
  for (size_t i = 0; i < count; ++i) {
    const Licence& l = all[i];
    if (l.rtf.empty()) {
      std::fprintf(stderr, "%s: the fixture of %s cannot be read\n", kProgram, l.name.c_str());
      return 1;
    }
    const long kb = static_cast<long>(l.rtf.size() / 1000);
    names[kb] = l.name;
    Rounds rounds(kRounds);
    rounds.add("reader", [&] {
      RTFReader reader;
      TimedPart timed;
      const char* out = reader.convert(l.rtf.c_str(), 1, 0);
      const double seconds = timed.stop();
      return out && *out ? seconds : -1.0;
    });
    rounds.add("page", [&](RoundValues& values) {
      return showLicence(l.rtf, values) ? values["whole"] : -1.0;
    });
    if (!runAtSize(kProgram, "licence", kb, rounds, bySize)) return 1;
  }
  double firstAppears = 0, lastAppears = 0, firstWhole = 0, lastWhole = 0, firstReader = 0,
         lastReader = 0;
  for (const auto& [kb, results] : bySize) {
    const double reader = results.figure("reader").median;
    const double appears = results.figure("appears").median;
    const double whole = results.figure("whole").median;
    std::printf("  %-16s %6ld KB   reader %8.3f s   appears %8.3f s (", names[kb].c_str(), kb,
                reader, appears);
    printRatio(results.ratio("appears", "reader"));
    std::printf(")   whole %8.3f s (", whole);
    printRatio(results.ratio("whole", "reader"));
    std::printf(")   whole %.3f ms/KB\n", whole / static_cast<double>(kb) * 1e3);
    const double k = static_cast<double>(kb);
    if (firstAppears == 0) {
      firstAppears = appears / k;
      firstWhole = whole / k;
      firstReader = reader / k;
    }
    lastAppears = appears / k;
    lastWhole = whole / k;
    lastReader = reader / k;
  }
  if (firstWhole > 0 && firstReader > 0) {
    std::printf(
        "  per-KB growth from smallest to largest: appears x%.2f, whole x%.2f (reader "
        "x%.2f)\n",
        lastAppears / firstAppears, lastWhole / firstWhole, lastReader / firstReader);
  }
  printPeakMemory(kProgram);
  wxEntryCleanup();
  return 0;
}
