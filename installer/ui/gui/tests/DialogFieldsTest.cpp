// The text, folder and check-box fields of a dialog page on the real front end: geometry, typing,
// storing, validation (the page's Next button), refreshes, the one path limit of the folder field
// and its folder chooser on the host.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "engine/Installer.h"
#include "plat/Paths.h"
#include "ui/gui/CheckBoxField.h"
#include "ui/gui/DirectoryField.h"
#include "ui/gui/EditBoxField.h"
#include "ui/gui/PageIds.h"
#include "ui/gui/PasswordField.h"

namespace {

using gui_test::GuiPage;
using WxFields::CheckBoxField;
using WxFields::DirectoryField;
using WxFields::EditBoxField;
using WxFields::PasswordField;

const char kNext[] = "<Button x=\"400\" y=\"350\" Name=\"Next\" Disableable=\"1\">Next</Button>";

std::string dialog(const std::string& fields, const std::string& attributes = "") {
  return "<Fields w=\"500\" h=\"400\" " + attributes + ">" + kNext + fields + "</Fields>";
}

std::string value(const char* name, const std::string& text) {
  return std::string("<Value Name=\"") + name + "\" DataType=\"value\">" + text + "</Value>";
}

template <typename T>
T* field(GuiPage& page, size_t i) {
  auto& fields = page.gui.frame()->fields(false);
  return i < fields.size() ? dynamic_cast<T*>(fields[i].get()) : nullptr;
}

std::string variable(GuiPage& page, const char* name) {
  char buffer[4096] = {};
  if (page.s.engine.getVariable(name, buffer, sizeof buffer) == -1) return "<missing>";
  return buffer;
}

bool nextEnabled(GuiPage& page) {
  PageButton* next = page.gui.frame()->findButton(kFirstMainButtonId);
  return next && next->window && next->window->IsEnabled();
}

// What a user's typing does to a text box: the text inserted at the end, marked as modified.
void type(wxTextCtrl* box, const std::string& text) {
  box->MarkDirty();
  box->SetInsertionPointEnd();
  box->WriteText(wxString::FromUTF8(text));
}

// A click on a check box of the page.
void click(wxCheckBox* box, bool ticked) {
  box->SetValue(ticked);
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(ticked ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(event);
}

TEST(GuiDialogFields, TextAndFolderFieldsShareTheirWidthAsLaidDown) {
  GuiPage page;
  page.load(
      dialog("<Field Type=\"EditBox\" Label=\"Name\" x=\"20\" w=\"300\">NAME</Field>"
             "<Field Type=\"Directory\" Label=\"Folder\" x=\"20\" w=\"300\">DIR</Field>"
             "<Field Type=\"Password\" Label=\"Secret\" x=\"20\" w=\"300\">PASS</Field>"));
  page.open();
  EditBoxField* edit = field<EditBoxField>(page, 0);
  DirectoryField* folder = field<DirectoryField>(page, 1);
  PasswordField* password = field<PasswordField>(page, 2);
  ASSERT_TRUE(edit && folder && password);

  const wxRect box = edit->textBox()->GetRect();
  EXPECT_EQ(edit->label()->GetPosition().x, 20);
  EXPECT_EQ(edit->label()->GetSize().GetWidth(), 120);
  EXPECT_EQ(box.x, 20 + 128);
  EXPECT_EQ(box.width, 164);
  EXPECT_EQ(box.y, 65);  // the first row of a page's fields
  const int lineHeight = page.gui.frame()->lineHeight();
  EXPECT_EQ(edit->label()->GetPosition().y, 65 + std::max(box.height - lineHeight, 0) / 2);
  EXPECT_EQ(edit->height(), std::max(edit->label()->GetSize().GetHeight(), box.height) + 12);

  const wxRect folderBox = folder->textBox()->GetRect();
  EXPECT_EQ(folder->label()->GetSize().GetWidth(), 100);
  EXPECT_EQ(folderBox.x, 20 + 108);
  EXPECT_EQ(folderBox.width, 154);
  EXPECT_EQ(folderBox.y, 65 + edit->height());
  EXPECT_EQ(folder->browseButton()->GetRect(), wxRect(20 + 270, folderBox.y, 30, folderBox.height));
  EXPECT_EQ(folder->browseButton()->GetLabel(), "...");

  EXPECT_TRUE(password->textBox()->GetWindowStyle() & wxTE_PASSWORD);
  EXPECT_FALSE(edit->textBox()->GetWindowStyle() & wxTE_PASSWORD);
  EXPECT_EQ(password->textBox()->GetPosition().y, folderBox.y + folder->height());
}

TEST(GuiDialogFields, TypingStoresAtOnceUntrimmedAndStoringTrimsAllButPasswords) {
  GuiPage page;
  page.load(dialog("<Field Type=\"EditBox\" Label=\"Name\">NAME</Field>"
                   "<Field Type=\"Password\" Label=\"Secret\">PASS</Field>"),
            "", value("NAME", "Ann") + value("PASS", "pw"));
  page.open();
  EditBoxField* edit = field<EditBoxField>(page, 0);
  PasswordField* password = field<PasswordField>(page, 1);
  ASSERT_TRUE(edit && password);
  EXPECT_EQ(edit->textBox()->GetValue(), "Ann");

  type(edit->textBox(), " Lee ");
  type(password->textBox(), " ");
  EXPECT_EQ(variable(page, "NAME"), "Ann Lee ");
  EXPECT_EQ(variable(page, "PASS"), "pw ");

  page.gui.storeDialogFields(0);
  EXPECT_EQ(variable(page, "NAME"), "Ann Lee");
  EXPECT_EQ(variable(page, "PASS"), "pw ");
  EXPECT_FALSE(edit->textBox()->IsModified());

  // Without a change by the user, storing writes nothing.
  page.s.engine.setVariable("NAME", "changed elsewhere");
  page.gui.storeDialogFields(0);
  EXPECT_EQ(variable(page, "NAME"), "changed elsewhere");
  // A reload shows the variable without counting as the user's change.
  page.gui.reloadFields(0, -1);
  EXPECT_EQ(edit->textBox()->GetValue(), "changed elsewhere");
  EXPECT_FALSE(edit->textBox()->IsModified());
}

TEST(GuiDialogFields, NextWaitsForEveryShownAndEnabledTextField) {
  GuiPage page;
  page.load(
      dialog("<Field Type=\"CheckBox\" Label=\"Extras\">EXTRAS</Field>"
             "<Field Type=\"EditBox\" Label=\"Name\" Condition=\"[EXTRAS]==1\" "
             "ValidationVariable=\"NAME_OK\">NAME</Field>"
             "<Field Type=\"EditBox\" Label=\"Mail\" Enable=\"[EXTRAS]==1\">MAIL</Field>"
             "<Field Type=\"Directory\" Label=\"Folder\">DIR</Field>"),
      "", value("EXTRAS", "0") + value("NAME", "") + value("MAIL", "") + value("DIR", "C:\\Tarn"));
  page.open();
  CheckBoxField* extras = field<CheckBoxField>(page, 0);
  EditBoxField* name = field<EditBoxField>(page, 1);
  EditBoxField* mail = field<EditBoxField>(page, 2);
  DirectoryField* folder = field<DirectoryField>(page, 3);
  ASSERT_TRUE(extras && name && mail && folder);

  // Hidden or disabled, an empty text field is valid.
  EXPECT_FALSE(name->shown());
  EXPECT_FALSE(name->textBox()->IsShown());
  EXPECT_FALSE(mail->enabled());
  EXPECT_TRUE(nextEnabled(page));
  EXPECT_EQ(variable(page, "NAME_OK"), "1");

  // Ticking shows the name field (its Condition names the variable) and enables the mail field:
  // both are empty now.
  click(extras->checkBox(), true);
  EXPECT_EQ(variable(page, "EXTRAS"), "1");
  EXPECT_TRUE(name->shown());
  EXPECT_TRUE(name->textBox()->IsShown());
  EXPECT_TRUE(mail->enabled());
  EXPECT_FALSE(nextEnabled(page));
  EXPECT_EQ(variable(page, "NAME_OK"), "0");

  // The first character refreshes the fields although nothing refers to the variable.
  type(name->textBox(), "A");
  EXPECT_EQ(variable(page, "NAME_OK"), "1");
  EXPECT_FALSE(nextEnabled(page));  // the mail field is still empty
  type(mail->textBox(), "a@b");
  EXPECT_TRUE(nextEnabled(page));
  // Blanks only: empty once trimmed.
  mail->textBox()->SelectAll();
  mail->textBox()->WriteText("   ");
  page.gui.refreshDialog(0, -1, kUpdateFields, false);
  EXPECT_FALSE(nextEnabled(page));

  // A folder of blanks only is empty once cleaned.
  type(mail->textBox(), "x");
  folder->textBox()->SelectAll();
  folder->textBox()->WriteText("  ");
  EXPECT_FALSE(folder->validate());
  EXPECT_FALSE(nextEnabled(page));
  type(folder->textBox(), "D:/Apps//Tarn ");
  EXPECT_EQ(variable(page, "DIR"), "D:\\Apps\\Tarn");
  EXPECT_TRUE(nextEnabled(page));
}

TEST(GuiDialogFields, CheckBoxesReadTheirVariableAndWriteOnlyChanges) {
  struct Case {
    const char* stored;  // null: no such variable
    bool atCreate;
    bool afterLoad;
  };
  const Case cases[] = {
      {"1", true, true}, {"0", false, false},    {"yes", false, true},
      {"", false, true}, {nullptr, false, true}, {"1abc", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    GuiPage page;
    page.load(dialog("<Field Type=\"CheckBox\" Label=\"Extras\">EXTRAS</Field>"), "",
              c.stored ? value("EXTRAS", c.stored) : "");
    page.open();
    CheckBoxField* box = field<CheckBoxField>(page, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->checkBox()->GetValue(), c.atCreate);
    page.gui.reloadFields(0, -1);
    EXPECT_EQ(box->checkBox()->GetValue(), c.afterLoad);
  }

  // A click writes only a new text; the usage of the variable decides the refresh.
  GuiPage page;
  page.load(dialog("<Field Type=\"CheckBox\" Label=\"Extras\">EXTRAS</Field>"
                   "<Field Type=\"EditBox\" Label=\"Name\" Condition=\"[EXTRAS]==1\">NAME</Field>"),
            "", value("EXTRAS", "1") + value("NAME", "Ann"));
  page.open();
  CheckBoxField* box = field<CheckBoxField>(page, 0);
  EditBoxField* name = field<EditBoxField>(page, 1);
  ASSERT_TRUE(box && name);
  page.s.engine.setVariable("EXTRAS", "1");
  name->textBox()->ChangeValue("typed, not stored");
  name->textBox()->MarkDirty();
  click(box->checkBox(), true);  // "1" already: no write, no refresh (the edit is not stored)
  EXPECT_EQ(variable(page, "NAME"), "Ann");
  click(box->checkBox(), false);  // a change: the refresh stores the page's fields first
  EXPECT_EQ(variable(page, "EXTRAS"), "0");
  EXPECT_EQ(variable(page, "NAME"), "typed, not stored");
  EXPECT_FALSE(name->shown());
  EXPECT_EQ(page.gui.frame()->focusTarget(), box->checkBox());
  page.gui.storeDialogFields(0);
  EXPECT_EQ(variable(page, "EXTRAS"), "0");
}

TEST(GuiDialogFields, ClosingTheSubDialogForgetsTheCommandsOfItsFields) {
  GuiPage page;
  page.load(
      "<Steps Special=\"HasSubDialogs\" w=\"500\" h=\"390\">" + std::string(kNext) +
          "<TaskList><One/></TaskList><SubDialogs><One>"
          "<Field Type=\"CheckBox\" Label=\"Extras\">EXTRAS</Field></One></SubDialogs></Steps>",
      "", value("EXTRAS", "0"));
  MainFrame* frame = page.open();
  page.s.engine.goToSubDialog(0, 0, &page.gui);
  ASSERT_EQ(frame->fields(true).size(), 1u);
  ASSERT_EQ(frame->fieldCommands().size(), 1u);
  const int id = frame->fieldCommands()[0].first;

  // The fields are deleted with the sub-dialog's part; a command of their id that arrives before
  // the next page is built (the main dialog's fields use the same ids) reaches no deleted field.
  page.gui.closeSubDialog();
  EXPECT_TRUE(frame->fieldCommands().empty());
  wxCommandEvent command(wxEVT_CHECKBOX, id);
  command.SetInt(1);
  frame->GetEventHandler()->ProcessEvent(command);
  EXPECT_EQ(variable(page, "EXTRAS"), "0");
}

TEST(GuiDialogFields, AFieldAtABottomRowKeepsItWhateverTheRunningRow) {
  GuiPage page;
  page.load(dialog("<Field Type=\"EditBox\" Label=\"Name\">NAME</Field>"
                   "<Field Type=\"EditBox\" Label=\"Low\" y=\"40\" VAlign=\"bottom\">LOW</Field>"
                   "<Field Type=\"CheckBox\" Label=\"After\">AFTER</Field>"),
            "", value("NAME", "a") + value("LOW", "b"));
  page.open();
  EditBoxField* first = field<EditBoxField>(page, 0);
  EditBoxField* low = field<EditBoxField>(page, 1);
  CheckBoxField* after = field<CheckBoxField>(page, 2);
  ASSERT_TRUE(first && low && after);
  EXPECT_EQ(low->absolutePosition().y, 360);
  EXPECT_EQ(low->textBox()->GetPosition().y, 360);
  EXPECT_EQ(after->checkBox()->GetPosition().y, 360 + low->height());

  // Laid out again: the bottom row stays, the running row still grows by the field's height.
  page.gui.refreshDialog(0, -1, kUpdateFields, false);
  EXPECT_EQ(first->textBox()->GetPosition().y, 60);
  EXPECT_EQ(low->textBox()->GetPosition().y, 360);
  EXPECT_EQ(after->checkBox()->GetPosition().y, 360 + low->height());
}

TEST(GuiDialogFields, ThemedBoxesShowTheColoursOfTheirStateOnly) {
  GuiPage page;
  page.load(dialog("<Field Type=\"CheckBox\" Label=\"On\">ON</Field>"
                   "<Field Type=\"EditBox\" Label=\"Name\" InvalidBkgColour=\"FF0000\" "
                   "InvalidFgColour=\"00FF00\">NAME</Field>"
                   "<Field Type=\"Password\" Label=\"Secret\" Enable=\"[ON]==1\" "
                   "InputBkgColour=\"0000FF\" InvalidBkgColour=\"FF0000\">PASS</Field>"),
            "<ColourTheme><DialogBackground>F4F6F8</DialogBackground></ColourTheme>",
            value("ON", "0") + value("NAME", "") + value("PASS", ""));
  page.open();
  EditBoxField* name = field<EditBoxField>(page, 1);
  PasswordField* password = field<PasswordField>(page, 2);
  ASSERT_TRUE(name && password);
  const wxColour red(255, 0, 0);
  const wxColour green(0, 255, 0);
  const wxColour blue(0, 0, 255);
  // Empty and enabled: the invalid colours. Disabled: never the invalid colours.
  EXPECT_EQ(name->textBox()->GetBackgroundColour(), red);
  EXPECT_EQ(name->textBox()->GetForegroundColour(), green);
  EXPECT_EQ(password->textBox()->GetBackgroundColour(), blue);
  // Typed: valid again, and no colour of the invalid state stays.
  type(name->textBox(), "Ann");
  EXPECT_NE(name->textBox()->GetBackgroundColour(), red);
  EXPECT_NE(name->textBox()->GetForegroundColour(), green);
  // Enabled while empty: invalid.
  click(field<CheckBoxField>(page, 0)->checkBox(), true);
  EXPECT_TRUE(password->enabled());
  EXPECT_EQ(password->textBox()->GetBackgroundColour(), red);
}

// The folder chooser of the tests: records where it starts and answers with a host path.
struct Chooser {
  static std::string started;
  static std::string answer;  // empty: cancelled
  static bool choose(wxWindow*, const std::string& start, std::string* chosen) {
    started = start;
    if (answer.empty()) return false;
    *chosen = answer;
    return true;
  }
};
std::string Chooser::started;
std::string Chooser::answer;

class GuiDirectoryFieldTest : public ::testing::Test {
 protected:
  GuiDirectoryFieldTest() { DirectoryField::setFolderChooser(&Chooser::choose); }
  ~GuiDirectoryFieldTest() override { DirectoryField::setFolderChooser(nullptr); }

  void open(const std::string& stored) {
    page.load(dialog("<Field Type=\"Directory\" Label=\"Folder\">DIR</Field>"));
    page.s.engine.setVariable("DIR", stored.c_str());
    page.open();
    folder = field<DirectoryField>(page, 0);
    ASSERT_NE(folder, nullptr);
  }
  void browse() {
    wxCommandEvent event(wxEVT_BUTTON, folder->browseButton()->GetId());
    event.SetEventObject(folder->browseButton());
    folder->browseButton()->GetEventHandler()->ProcessEvent(event);
  }

  GuiPage page;
  DirectoryField* folder = nullptr;
};

TEST_F(GuiDirectoryFieldTest, TheChooserWorksOnHostPathsAndTheVariableGetsWindowsPaths) {
  open("C:\\Program Files\\Tarn");
  struct Case {
    std::string host;
    const char* windows;
  };
  const Case cases[] = {
      {plat::machineRoot() + "/drive_d/Apps/Tarn", "D:\\Apps\\Tarn"},
      {"/opt/tarn", "Z:\\opt\\tarn"},
      {plat::machineRoot() + "/drive_c/Program Files/T\xC3\xA4rn",
       "C:\\Program Files\\T\xC3\xA4rn"},
  };
  std::string expectedStart = plat::toHostPath("C:\\Program Files\\Tarn");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    Chooser::answer = c.host;
    browse();
    EXPECT_EQ(Chooser::started, expectedStart);
    EXPECT_EQ(variable(page, "DIR"), c.windows);
    EXPECT_EQ(folder->textBox()->GetValue().utf8_string(), c.windows);
    EXPECT_EQ(page.gui.frame()->focusTarget(), folder->browseButton());
    expectedStart = c.host;
  }
  // Cancelled: nothing changes.
  Chooser::answer.clear();
  browse();
  EXPECT_EQ(variable(page, "DIR"), cases[2].windows);
}

// A folder that is not a full path (a drive or network name and a folder) would land relative to
// the current folder: the field shows it as invalid and Next stays disabled until it is one.
TEST_F(GuiDirectoryFieldTest, AFolderThatIsNotAFullPathMakesTheFieldInvalid) {
  open("C:\\Program Files\\Tarn");
  EXPECT_TRUE(folder->validate());
  for (const char* typed : {"..\\..\\x", "\\x", "x", "C:x", "C:"}) {
    SCOPED_TRACE(typed);
    folder->textBox()->SelectAll();
    folder->textBox()->WriteText(wxString::FromUTF8(typed));
    EXPECT_FALSE(folder->validate());
    EXPECT_FALSE(nextEnabled(page));
  }
  folder->textBox()->SelectAll();
  folder->textBox()->WriteText("D:\\Tarn");
  EXPECT_TRUE(folder->validate());
  EXPECT_TRUE(nextEnabled(page));
  EXPECT_EQ(variable(page, "DIR"), "D:\\Tarn");
}

// A folder whose names the file system or the run's journal cannot hold (a TAB, a line feed, a
// '?') is refused on its page: the field is invalid, Next stays disabled, and a line under the box
// names the folder and why; the line goes once the folder is one that can be installed into.
TEST_F(GuiDirectoryFieldTest, AFolderThatCannotBeHeldIsNamedOnItsPageWithWhy) {
  open("C:\\Program Files\\Tarn");
  ASSERT_NE(folder->faultLine(), nullptr);
  EXPECT_FALSE(folder->faultLine()->IsShown());
  const struct {
    const char* typed;
    const char* line;
  } cases[] = {
      {"C:\\Program\tFiles\\Tarn",
       "The folder \"C:\\Program<TAB>Files\\Tarn\" holds a TAB, which a folder name cannot hold."},
      {"C:\\Tarn\nHere\\x",
       "The folder \"C:\\Tarn<LF>Here\\x\" holds a line feed, which a folder name cannot hold."},
      {"C:\\Tarn?",
       "The folder \"C:\\Tarn?\" holds the character '?', which a folder name cannot "
       "hold."},
      {"Tarn", "The folder \"Tarn\" is not a full path (such as C:\\Folder)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    folder->textBox()->SelectAll();
    folder->textBox()->WriteText(wxString::FromUTF8(c.typed));
    page.settle();
    EXPECT_FALSE(folder->validate());
    EXPECT_FALSE(nextEnabled(page));
    EXPECT_TRUE(folder->faultLine()->IsShown());
    EXPECT_EQ(folder->faultLine()->GetLabel().utf8_string(), c.line);
  }
  folder->textBox()->SelectAll();
  folder->textBox()->WriteText("D:\\Tarn");
  page.settle();
  EXPECT_TRUE(folder->validate());
  EXPECT_TRUE(nextEnabled(page));
  EXPECT_FALSE(folder->faultLine()->IsShown());
}

TEST_F(GuiDirectoryFieldTest, APathLongerThanOnePathBufferMakesTheFieldInvalidAndIsNeverCut) {
  // A path buffer holds the path whole; its last character is two bytes wide.
  const std::string fits = "C:\\" + std::string(kFieldTextMax - 5, 'a') + "\xC3\xA4";
  ASSERT_EQ(static_cast<int>(fits.size()), kFieldTextMax);
  open(fits);
  EXPECT_TRUE(folder->textBox()->GetValue().utf8_string() == fits);
  EXPECT_TRUE(folder->validate());
  EXPECT_TRUE(nextEnabled(page));

  // One more character typed: the variable keeps the last path that fits, the page is invalid,
  // and storing the page does not cut the text into the variable either.
  type(folder->textBox(), "b");
  EXPECT_TRUE(variable(page, "DIR") == fits);
  EXPECT_FALSE(folder->validate());
  EXPECT_FALSE(nextEnabled(page));
  page.gui.storeDialogFields(0);
  EXPECT_TRUE(variable(page, "DIR") == fits);
  EXPECT_FALSE(nextEnabled(page));

  // Shortened again by the user: valid, and the path is stored.
  const long end = folder->textBox()->GetLastPosition();
  folder->textBox()->MarkDirty();
  folder->textBox()->Remove(end - 2, end);
  const std::string shorter = fits.substr(0, fits.size() - 2);
  EXPECT_TRUE(variable(page, "DIR") == shorter);
  EXPECT_TRUE(nextEnabled(page));

  // Chosen in the chooser: shown whole, not stored, invalid.
  Chooser::answer = plat::machineRoot() + "/drive_c/" + std::string(kFieldTextMax, 'd');
  browse();
  EXPECT_TRUE(variable(page, "DIR") == shorter);
  EXPECT_EQ(folder->textBox()->GetValue().utf8_string().size(), kFieldTextMax + 3u);
  EXPECT_FALSE(nextEnabled(page));
}

}  // namespace
