// The end of a failed run in the window: the final page that would tell a success is replaced by
// the window's own page with the engine's failure report; a failure page of the script is shown
// as it is, with the report in a box over it; a run that did not fail shows its finish page.
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <string>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"

namespace {

using gui_test::GuiPage;

const char kPages[] =
    "<Work w=\"500\" h=\"390\"><Button x=\"400\" y=\"350\" Name=\"Next\">Next</Button></Work>"
    "<Finish Special=\"Finish\" w=\"500\" h=\"390\">"
    "<Text Name=\"Done\" x=\"20\" y=\"20\" w=\"400\" h=\"20\">Tarn is ready.</Text>"
    "<Button x=\"400\" y=\"350\" Name=\"Next\">Finish</Button></Finish>"
    "<Failed Special=\"Finish;BadFinish\" w=\"500\" h=\"390\">"
    "<Text Name=\"Sorry\" x=\"20\" y=\"20\" w=\"400\" h=\"20\">Tarn could not be installed.</Text>"
    "<Button x=\"400\" y=\"350\" Name=\"Next\">Close</Button></Failed>";

const char kReason[] = "ERROR: Could not create the folder C:\\Tarn\\: Access is denied (error 5)";

// The words of a text, one blank between each (a label wraps its lines where it must).
std::string words(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

std::string labelText(wxWindow* panel) {
  if (!panel) return "";
  for (wxWindow* child : panel->GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child)) {
      return words(label->GetLabel().utf8_string());
    }
  }
  return "";
}

TEST(GuiFailurePage, AFailedRunEndsOnAPageOrBoxThatSaysWhy) {
  const std::string report =
      "The installation of Tarn failed.\n\nCould not create the folder C:\\Tarn\\: Access is "
      "denied (error 5).\n\nNothing of it stays on this computer. Remove the cause, then run the "
      "installer again.";
  struct Case {
    const char* name;
    bool failed;
    int page;                // the final page entered
    const char* scriptText;  // the element of the script's page that shows ("" none)
    bool ownPage;            // the window's own page with the report
    const char* box;         // the box shown ("" none)
  };
  const std::string failureBox = "Installation failed|" + report;
  const Case cases[] = {
      {"a failed run on the page of a success", true, 1, "", true, ""},
      {"a failed run on the failure page", true, 2, "Sorry", false, failureBox.c_str()},
      {"a run that did not fail", false, 1, "Done", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuiPage page;
    page.load(kPages);
    page.open();
    if (c.failed) page.s.engine.logFailure("%s", kReason);
    page.s.engine.goToDialog(c.page, &page.gui);
    page.settle();
    EXPECT_EQ(page.s.engine.getFailureReport(), c.failed ? report : "");
    for (const char* name : {"Done", "Sorry"}) {
      EXPECT_EQ(page.element(name) != nullptr, std::string(name) == c.scriptText) << name;
    }
    EXPECT_EQ(labelText(page.element("FailureReport")), c.ownPage ? words(report) : "");
    // The page keeps its button: the user ends the run with it.
    ASSERT_EQ(page.gui.frame()->buttons(false).size(), 1u);
    EXPECT_EQ(page.boxes(), (std::vector<std::string>(c.box[0] ? 1 : 0, c.box)));
  }
}

// Six files that could not be written on a full disk: the box over the failure page (and standard
// error, which gets the same words) names the first reasons and counts the others, never drops them
// unsaid.
TEST(GuiFailurePage, TheBoxNamesEveryReasonOrCountsTheRest) {
  GuiPage page;
  page.load(kPages);
  page.open();
  const std::string full = ": There is not enough space on the disk (error 112)";
  for (int i = 1; i <= 6; ++i) {
    page.s.engine.logFailure("ERROR: Could not create the file C:\\Tarn\\%d.txt%s", i,
                             full.c_str());
  }
  page.s.engine.goToDialog(2, &page.gui);
  page.settle();
  std::string reasons;
  for (int i = 1; i <= 4; ++i) {
    reasons += "\nCould not create the file C:\\Tarn\\" + std::to_string(i) + ".txt" + full + ".";
  }
  EXPECT_EQ(page.boxes(),
            (std::vector<std::string>{
                "Installation failed|The installation of Tarn failed.\n" + reasons +
                "\nAnd 2 more.\n\nNothing of it stays on this computer. Remove the cause, then run "
                "the installer again."}));
}

}  // namespace
