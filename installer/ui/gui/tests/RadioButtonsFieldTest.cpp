// The radio-buttons field on a page of the real front end: its two layouts, the option
// conditions, the initial choice and what clicking, storing and reloading write.
#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <string>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "ui/gui/RadioButtonsField.h"
#include "ui/gui/WxCustomRadioButton.h"
#include "ui/gui/WxCustomStaticText.h"

namespace {

using gui_test::GuiPage;
using WxFields::RadioButtonsField;

const char kNext[] = "<Button x=\"400\" y=\"350\" Name=\"Next\">Next</Button>";

std::string dialog(const std::string& fields) {
  return std::string("<Fields w=\"500\" h=\"400\">") + kNext + fields + "</Fields>";
}

std::string radio(const std::string& attributes) {
  return "<Field Type=\"RadioButtons\" Label=\"Size\" x=\"20\" w=\"300\" " + attributes +
         ">SIZE</Field>";
}

std::string value(const std::string& text) {
  return "<Value Name=\"SIZE\" DataType=\"value\">" + text + "</Value>";
}

std::string variable(GuiPage& page) {
  char buffer[64] = {};
  if (page.s.engine.getVariable("SIZE", buffer, sizeof buffer) == -1) return "<missing>";
  return buffer;
}

RadioButtonsField* openField(GuiPage& page, const std::string& attributes,
                             const std::string& stored, const std::string& more = "") {
  page.load(dialog(radio(attributes)), more, stored.empty() ? "" : value(stored));
  page.open();
  auto& fields = page.gui.frame()->fields(false);
  return fields.empty() ? nullptr : dynamic_cast<RadioButtonsField*>(fields[0].get());
}

void click(wxRadioButton* button) {
  button->SetValue(true);
  wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
  event.SetEventObject(button);
  event.SetInt(1);
  button->GetEventHandler()->ProcessEvent(event);
}

TEST(GuiRadioButtonsField, OptionsLieSideBySideOrOneUnderTheOther) {
  struct Case {
    const char* attributes;
    bool horizontal;
    int options;
  };
  const Case cases[] = {
      {"Content=\"Small;Large\" Style=\"horizontal\"", true, 2},
      {"Content=\"Small;Medium;Large\"", false, 3},
      {"Content=\"Small;Large;\" Style=\"vertical;Horizontal\"", true, 2},  // last word wins
      {"Content=\";Small;;Large\" Style=\"Horizontal;VERTICAL;other\"", false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    GuiPage page;
    RadioButtonsField* f = openField(page, c.attributes, "0");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->optionCount(), c.options);
    EXPECT_EQ(f->horizontal(), c.horizontal);
    const int y = 65;
    const int labelHeight = f->label()->GetSize().GetHeight();
    EXPECT_EQ(f->label()->GetPosition(), wxPoint(20, y + 8));
    int row = c.horizontal ? y + 8 : y + 16 + labelHeight;
    int buttons = 0;
    for (int i = 0; i < c.options; ++i) {
      SCOPED_TRACE(i);
      wxRadioButton* b = f->button(i);
      const int x = c.horizontal ? 20 + 100 + 8 + (200 / c.options) * i : 20 + 8;
      EXPECT_EQ(b->GetPosition(), wxPoint(x, row));
      if (!c.horizontal) row += b->GetSize().GetHeight() + 8;
      buttons += b->GetSize().GetHeight();
    }
    // Vertical: spacing, label, spacing, each button and spacing, spacing.
    EXPECT_EQ(f->height(),
              c.horizontal ? labelHeight + 16 : 24 + labelHeight + buttons + 8 * c.options);
    // Laid out again at the relayout row, the same shape.
    page.gui.refreshDialog(0, -1, kUpdateFields, false);
    EXPECT_EQ(f->label()->GetPosition(), wxPoint(20, 60 + 8));
    EXPECT_EQ(f->button(c.options - 1)->GetPosition().y,
              c.horizontal
                  ? 68
                  : 60 + 16 + labelHeight + buttons -
                        f->button(c.options - 1)->GetSize().GetHeight() + 8 * (c.options - 1));
  }
  // The option texts keep their empty pieces.
  GuiPage page;
  RadioButtonsField* f = openField(page, "Content=\";Small;;Large\"", "0");
  ASSERT_NE(f, nullptr);
  const char* texts[] = {"", "Small", "", "Large"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f->button(i)->GetLabel(), texts[i]);
}

TEST(GuiRadioButtonsField, DisabledOptionsAreNeverChosenByTheField) {
  // Stored "1" while option 1 is disabled: the field chooses option 0 and stores it.
  GuiPage page;
  RadioButtonsField* f = openField(page, "Content=\"A;B;C\" Enable=\"1|0\"", "1");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->optionEnabled(0));
  EXPECT_FALSE(f->optionEnabled(1));
  EXPECT_TRUE(f->optionEnabled(2));  // no piece of its own: enabled
  EXPECT_TRUE(f->button(0)->IsEnabled());
  EXPECT_FALSE(f->button(1)->IsEnabled());
  EXPECT_TRUE(f->label()->IsEnabled());
  EXPECT_TRUE(f->button(0)->GetValue());
  EXPECT_EQ(variable(page), "0");

  // Reloaded with "1": the next enabled option is shown; nothing is written.
  page.s.engine.setVariable("SIZE", "1");
  page.gui.reloadFields(0, -1);
  EXPECT_TRUE(f->button(2)->GetValue());
  EXPECT_EQ(variable(page), "1");
  // Out of range or empty: the buttons stay as they are.
  for (const char* stored : {"7", "-1", "", "x"}) {
    page.s.engine.setVariable("SIZE", stored);
    page.gui.reloadFields(0, -1);
    EXPECT_TRUE(f->button(2)->GetValue()) << stored;
  }
  // enable(true) leaves a disabled option disabled.
  f->enable(false);
  EXPECT_FALSE(f->button(0)->IsEnabled());
  f->enable(true);
  EXPECT_TRUE(f->button(0)->IsEnabled());
  EXPECT_FALSE(f->button(1)->IsEnabled());

  // Every option disabled: the label too; no option is selected (the toolkit would keep the
  // first one of the group selected) and the choice is written as none, plain or themed.
  for (const char* theme :
       {"", "<ColourTheme><DialogBackground>F4F6F8</DialogBackground></ColourTheme>"}) {
    SCOPED_TRACE(theme);
    GuiPage none;
    RadioButtonsField* g = openField(none, "Content=\"A;B\" Enable=\"0|0\"", "1", theme);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->label()->IsEnabled());
    EXPECT_FALSE(g->button(0)->IsEnabled());
    EXPECT_FALSE(g->button(0)->GetValue());
    EXPECT_FALSE(g->button(1)->GetValue());
    EXPECT_EQ(variable(none), "");
    none.gui.storeDialogFields(0);
    EXPECT_EQ(variable(none), "-1");
  }
}

TEST(GuiRadioButtonsField, ClicksWriteOnlyAChangedChoice) {
  GuiPage page;
  page.load(dialog(radio("Content=\"A;B;C\"") +
                   "<Field Type=\"EditBox\" Label=\"Name\" Condition=\"[SIZE]==2\">NAME</Field>"),
            "", value("0") + "<Value Name=\"NAME\" DataType=\"value\">n</Value>");
  page.open();
  auto* f = dynamic_cast<RadioButtonsField*>(page.gui.frame()->fields(false)[0].get());
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->button(0)->GetValue());
  EXPECT_EQ(variable(page), "0");
  EXPECT_FALSE(page.gui.frame()->fields(false)[1]->shown());

  click(f->button(0));  // already chosen: no write, no refresh
  EXPECT_EQ(page.gui.frame()->focusTarget(), nullptr);
  click(f->button(2));
  EXPECT_EQ(variable(page), "2");
  EXPECT_EQ(page.gui.frame()->focusTarget(), f->button(2));
  EXPECT_TRUE(page.gui.frame()->fields(false)[1]->shown());
  page.s.engine.setVariable("SIZE", "9");
  page.gui.storeDialogFields(0);
  EXPECT_EQ(variable(page), "2");
}

TEST(GuiRadioButtonsField, WithoutOptionsNothingIsChosen) {
  GuiPage page;
  RadioButtonsField* f = openField(page, "Content=\"\" Style=\"horizontal\"", "1");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->optionCount(), 0);
  EXPECT_EQ(variable(page), "");  // the initial choice of none, written as a click would
  page.gui.storeDialogFields(0);
  EXPECT_EQ(variable(page), "-1");
}

TEST(GuiRadioButtonsField, ThemedOptionsCarryTheirToolTipsAndStopAtTwenty) {
  std::string content;
  for (int i = 0; i < 25; ++i) content += "o" + std::to_string(i) + ";";
  GuiPage page;
  RadioButtonsField* f = openField(
      page, "Content=\"" + content + "\" Description=\"first;second\" Tooltip=\"which size\"", "3",
      "<ColourTheme><DialogBackground>F4F6F8</DialogBackground></ColourTheme>");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->optionCount(), WxFields::kMaxRadioOptions);
  EXPECT_TRUE(f->button(3)->GetValue());
  EXPECT_EQ(f->label()->GetToolTipText(), "which size");
  auto* first = dynamic_cast<wxCustomRadioButton*>(f->button(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetToolTipText(), "first");
  EXPECT_EQ(first->label()->GetToolTipText(), "first");
  EXPECT_EQ(f->button(1)->GetToolTipText(), "second");
  EXPECT_EQ(f->button(2)->GetToolTipText(), "");
}

}  // namespace
