// The install-parameter summary field with a pinned font: the readable value of each kind, the
// shortening of paths and texts that do not fit their column, and where the tool tips go.
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <memory>
#include <string>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "engine/DialogCodes.h"
#include "ui/gui/InstallParameterField.h"
#include "ui/gui/PageIds.h"

namespace {

using gui_test::GuiPage;
using WxFields::InstallParameterField;

// A summary field built by hand on an open page whose panel has the pinned font.
class GuiInstallParameterFieldTest : public ::testing::Test {
 protected:
  GuiInstallParameterFieldTest() {
    page.load(
        "<Summary w=\"500\" h=\"400\"><Button x=\"400\" y=\"350\" Name=\"Next\">Next</Button>"
        "</Summary>");
    frame = page.open();
    frame->panel()->SetFont(gui_test::pinnedFont());
  }
  ~GuiInstallParameterFieldTest() override {
    if (field) field->destroy();
  }

  // A field of the kind with the column width w (pixels), created shown at (10, 10).
  InstallParameterField* make(const char* content, int w, const char* description = "",
                              const char* tooltip = nullptr) {
    if (field) field->destroy();
    FieldSpec spec;
    spec.label = "Parameter";
    spec.variable = "V";
    spec.type = kFieldInstallParameter;
    spec.content = content;
    spec.width = w;
    spec.description = description;
    spec.tooltip = tooltip;
    field = std::make_unique<InstallParameterField>(0, spec, 8);
    field->setPage(frame);
    int y = 10;
    int id = kFirstFieldId;
    field->create(10, y, id, true);
    return field.get();
  }
  int widthOf(const std::string& text) { return frame->textExtent(text.c_str()).GetWidth(); }
  // The column width w whose value column is exactly `available` pixels wide.
  static int columnFor(int available) { return ((available + 4) * 5 + 2) / 3; }

  GuiPage page;
  MainFrame* frame = nullptr;
  std::unique_ptr<InstallParameterField> field;
};

TEST_F(GuiInstallParameterFieldTest, EachKindShowsItsValueInReadableForm) {
  struct Case {
    const char* content;
    const char* description;
    const char* value;
    const char* shown;
  };
  const Case cases[] = {
      {"CheckBox", "", "1", "Yes"},
      {"checkbox", "", "2", "Yes"},
      {"CheckBox", "", "0", "No"},
      {"CheckBox", "", "", "No"},
      {"CheckBox", "", "yes", "No"},
      {"RadioButtons", "Small;Large", "1", "Large"},
      {"RadioButtons", "Small;Large", "5", "5"},
      {"RadioButtons", "Small;Large", "", "Small"},
      {"RadioButtons", "Small;;Large", "1", "1"},  // an empty option text shows the value
      {"Directory", "", " c:/Tarn//bin ", "c:\\Tarn\\bin"},
      {"EditBox", "", " as typed ", " as typed "},
      {"Info", "Read me first", "ignored", "Read me first"},
      {"Other", "", "1", "Error reading parameter!"},
      {"", "", "1", "Error reading parameter!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.content) + " " + c.value);
    page.s.engine.setVariable("V", c.value);
    InstallParameterField* f = make(c.content, 400, c.description);
    EXPECT_EQ(f->fullText(), c.shown);
    EXPECT_FALSE(f->shortened());
    EXPECT_EQ(f->value()->GetLabel().utf8_string(), c.shown);
  }
  // loadValue follows the variable.
  page.s.engine.setVariable("V", "0");
  InstallParameterField* f = make("RadioButtons", 400, "Small;Large");
  EXPECT_EQ(f->value()->GetLabel(), "Small");
  page.s.engine.setVariable("V", "1");
  f->loadValue();
  EXPECT_EQ(f->value()->GetLabel(), "Large");
}

TEST_F(GuiInstallParameterFieldTest, AFolderSummaryWithoutAPathMakesThePageInvalid) {
  page.s.engine.setVariable("V", "  ");
  EXPECT_FALSE(make("Directory", 400)->validate());
  field->enable(false);
  EXPECT_TRUE(field->validate());
  for (const char* kind : {"EditBox", "CheckBox", "RadioButtons", "Info", "Other"}) {
    EXPECT_TRUE(make(kind, 400)->validate()) << kind;
  }
}

TEST_F(GuiInstallParameterFieldTest, PathsThatDoNotFitDropMiddleFolders) {
  // Five separators.
  const std::string path = "C:\\Program Files\\Tarn Studio\\Renderer\\Plugins\\SketchUp";
  const std::string dropOne = "C:\\Program Files\\Tarn Studio\\...\\Plugins\\SketchUp";
  const std::string dropTwo = "C:\\Program Files\\...\\Plugins\\SketchUp";
  const std::string shortest = "C:\\Program Files\\...\\SketchUp";
  struct Case {
    int available;
    const std::string* shown;
  };
  const Case cases[] = {
      {widthOf(path), &path},
      {widthOf(dropOne), &dropOne},
      {widthOf(dropOne) - 1, &dropTwo},
      {widthOf(dropTwo), &dropTwo},
      {widthOf(shortest), &shortest},
      {widthOf(shortest) - 1, &shortest},  // nothing shorter: shown anyway
      {10, &shortest},
  };
  page.s.engine.setVariable("V", path.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    InstallParameterField* f = make("Directory", columnFor(c.available));
    EXPECT_EQ(f->displayText(), *c.shown);
    EXPECT_EQ(f->shortened(), *c.shown != path);
    EXPECT_EQ(f->value()->GetLabel().utf8_string(), *c.shown);
    EXPECT_EQ(f->value()->GetToolTipText().utf8_string(), f->shortened() ? path : "");
  }

  // Two separators or fewer: characters go before three dots, whole UTF-8 characters only.
  const std::string flat =
      "D:\\Gr\xC3\xBC\xC3\x9F"
      "e aus Tarn";
  page.s.engine.setVariable("V", flat.c_str());
  for (const char* shown : {"D:\\Gr\xC3\xBC\xC3\x9F"
                            "e a...",
                            "D:\\Gr\xC3\xBC...", "D:\\G..."}) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(make("Directory", columnFor(widthOf(shown)))->displayText(), shown);
  }
  EXPECT_EQ(make("Directory", columnFor(2))->displayText(), "...");
}

TEST_F(GuiInstallParameterFieldTest, TextsThatDoNotFitAreCutAfterAWholeWord) {
  const std::string text = "Tarn renders the scenes of every model with physically based light";
  page.s.engine.setVariable("V", text.c_str());
  struct Case {
    const char* content;
    std::string shown;
  };
  const Case cases[] = {
      {"EditBox", text},
      {"EditBox", "Tarn renders the scenes of every..."},
      {"EditBox", "Tarn renders..."},
      {"EditBox", "Tarn..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    InstallParameterField* f = make(c.content, columnFor(widthOf(c.shown)));
    EXPECT_EQ(f->displayText(), c.shown);
    EXPECT_EQ(f->value()->GetToolTipText().utf8_string(), f->shortened() ? text : "");
  }
  // A word that does not fit stays whole, followed by the dots; radio texts are cut the same way.
  page.s.engine.setVariable("V", "0");
  EXPECT_EQ(make("RadioButtons", columnFor(20), "Supercalifragilistic;x")->displayText(),
            "Supercalifragilistic...");
  EXPECT_EQ(make("RadioButtons", columnFor(widthOf("Small scene...")), "Small scene with lights;x")
                ->displayText(),
            "Small scene...");
  // Check boxes and information texts are never cut.
  page.s.engine.setVariable("V", "1");
  EXPECT_EQ(make("CheckBox", columnFor(2))->displayText(), "Yes");
  EXPECT_EQ(make("Info", columnFor(2), text.c_str())->displayText(), text);
}

TEST_F(GuiInstallParameterFieldTest, ToolTipsGoToTheLabelAndTheChosenOption) {
  struct Case {
    const char* tooltip;
    const char* value;
    const char* label;
    const char* valueTip;
  };
  const Case cases[] = {
      {"about sizes", "1", "about sizes", ""},                   // one piece: the label's
      {"about sizes;tip A;tip B", "1", "about sizes", "tip B"},  // count + 1: label, then options
      {"tip A;tip B", "1", "", "tip B"},                         // count pieces: the options'
      {"tip A;tip B", "7", "", ""},                              // no piece for that option
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tooltip);
    page.s.engine.setVariable("V", c.value);
    InstallParameterField* f = make("RadioButtons", 400, "Small;Large", c.tooltip);
    EXPECT_EQ(f->label()->GetToolTipText().utf8_string(), c.label);
    EXPECT_EQ(f->value()->GetToolTipText().utf8_string(), c.valueTip);
  }
  // Tool tips have their variables expanded and their separators made backslashes.
  page.s.engine.setVariable("V", "0");
  InstallParameterField* f = make("RadioButtons", 400, "A;B;C", "C:/Tarn//[V];x/[V];y;z");
  EXPECT_EQ(f->label()->GetToolTipText(), "C:\\Tarn\\0");
  EXPECT_EQ(f->value()->GetToolTipText(), "x\\0");
  // The other kinds: Tooltip, else Description, on the label.
  EXPECT_EQ(make("EditBox", 400, "what it is")->label()->GetToolTipText(), "what it is");
  EXPECT_EQ(make("EditBox", 400, "what it is", "a/b")->label()->GetToolTipText(), "a\\b");
  EXPECT_EQ(make("Info", 400, "what it is")->label()->GetToolTipText(), "");
}

}  // namespace
