// Every page of every sample product laid out in the window: no two controls the page shows cover
// one another (a label under a radio button reads as neither). The pages of the installation and
// of the uninstallation, each sub-dialog over its page, as the window builds them.
#include <gtest/gtest.h>
#include <wx/panel.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "ui/gui/WxCustomRadioButton.h"
#include "ui/gui/WxCustomStaticText.h"

namespace {

using gui_test::GuiPage;

std::string readSample(const std::string& sample) {
  std::ifstream in(std::string(SAMPLES_DIR) + "/" + sample + "/install.xml", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string describe(wxWindow* window) {
  const wxRect r = window->GetRect();
  std::string label = window->GetLabel().utf8_string();
  if (label.size() > 30) label = label.substr(0, 30) + "...";
  return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" + label +
         "\" at (" + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
         std::to_string(r.width) + "x" + std::to_string(r.height) + ")";
}

// Two windows of one control: a themed radio button and the label that lies over its right part.
bool oneControl(wxWindow* a, wxWindow* b) {
  for (auto [button, label] : {std::make_pair(a, b), std::make_pair(b, a)}) {
    auto* radio = dynamic_cast<wxCustomRadioButton*>(button);
    if (radio && static_cast<wxWindow*>(radio->label()) == label) return true;
  }
  return false;
}

// The pairs of controls shown on the page that cover one another, one line each.
std::vector<std::string> overlaps(wxWindow* panel) {
  std::vector<wxWindow*> shown;
  for (wxWindow* child : panel->GetChildren()) {
    if (child->IsShown() && child->GetSize().GetWidth() > 0 && child->GetSize().GetHeight() > 0) {
      shown.push_back(child);
    }
  }
  std::vector<std::string> found;
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i]->GetRect().Intersects(shown[j]->GetRect()) && !oneControl(shown[i], shown[j])) {
        found.push_back(describe(shown[i]) + " and " + describe(shown[j]));
      }
    }
  }
  return found;
}

TEST(GuiSampleLayout, NoControlOfASamplePageCoversAnother) {
  for (const char* sample : {"product", "console", "gui", "desktop"}) {
    const std::string script = readSample(sample);
    ASSERT_FALSE(script.empty()) << sample;
    for (const bool uninstall : {false, true}) {
      // One window for the whole walk: each page is built in it as the window builds the next
      // page, each sub-dialog over its page.
      GuiPage page(uninstall);
      page.loadScript(script, uninstall);
      page.gui.createMainFrame()->Show();
      const int dialogs = page.s.engine.getDialogCount();
      for (int d = 0; d < dialogs; ++d) {
        const int subs = page.s.engine.getSubDialogCount(d);
        for (int sub = -1; sub < subs; ++sub) {
          SCOPED_TRACE(
              std::string(sample) + (uninstall ? " uninstallation" : " installation") + " page " +
              page.s.engine.getDialog(d, -1)->name.str() +
              (sub >= 0 ? " with " + page.s.engine.getDialog(d, sub)->name.str() : std::string()));
          page.s.engine.currentDialog = d;
          page.s.engine.currentSubDialog = sub;
          page.gui.closeSubDialog();
          page.gui.showDialog(d);
          if (sub >= 0) page.gui.showSubDialog(d, sub);
          page.settle();
          ASSERT_NE(page.gui.frame(), nullptr);
          EXPECT_EQ(overlaps(page.gui.frame()->panel()), std::vector<std::string>{});
        }
      }
    }
  }
}

}  // namespace
