// The task list of a page: its rows from the dialog's tasks, the five state icons from the payload,
// and the icon, label and colour of a row changing as the engine steps the states.
#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <string>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "engine/DialogCodes.h"
#include "ui/gui/PageIds.h"
#include "ui/gui/PageScale.h"

namespace {

using gui_test::GuiPage;

const char* const kIcons[] = {"icon_not_started", "icon_current", "icon_good_finish",
                              "icon_bad_finish", "icon_inactive"};
// One colour per state icon (0xAARRGGBB).
const uint32_t kIconColours[] = {0xFF808080, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF404040};

// Three tasks, one sub-dialog each; the third is enabled only while [THIRD] is 1.
std::string taskDialog(const std::string& listDetails = "") {
  return "<Steps Special=\"HasSubDialogs\" w=\"500\" h=\"390\">"
         "<Button x=\"400\" y=\"350\" Name=\"Next\" DialogShift=\"1\">Next</Button>"
         "<TaskLB Name=\"TaskList\" x=\"10\" y=\"10\" w=\"200\" h=\"120\" Details=\"" +
         listDetails +
         "\"/>"
         "<TaskList>"
         "<One CurrentLabel=\"one now\" FinishLabel=\"one done\" UnreachedLabel=\"one later\"/>"
         "<Two CurrentLabel=\"two now\" FinishLabel=\"two done\"/>"
         "<Three CurrentLabel=\"three now\" UnreachedLabel=\"three later\" "
         "EnableCondition=\"[THIRD]==1\"/>"
         "<Hidden CurrentLabel=\"never\" ShowCondition=\"[THIRD]==2\"/>"
         "</TaskList><SubDialogs><One/><Two/><Three/><Hidden/></SubDialogs></Steps>";
}

const char kValues[] = "<Value Name=\"THIRD\" DataType=\"value\">0</Value>";

void putIcons(GuiPage& p, int size = 16) {
  for (int i = 0; i < 5; ++i)
    p.s.engine.payload[kIcons[i]] = gui_test::rawPicture(size, size, kIconColours[i]);
}

struct Row {
  std::string label;
  int image;
  wxColour colour;
};

Row row(wxListCtrl* list, long index) {
  wxListItem item;
  item.SetId(index);
  item.SetColumn(0);
  item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
  EXPECT_TRUE(list->GetItem(item));
  return {item.GetText().utf8_string(), item.GetImage(), list->GetItemTextColour(index)};
}

// The colour of an icon's centre pixel in the list's small images.
uint32_t iconColour(wxListCtrl* list, int index) {
  wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL);
  if (!images) return 0;
  const wxImage image = images->GetBitmap(index).ConvertToImage();
  const int x = image.GetWidth() / 2;
  const int y = image.GetHeight() / 2;
  return 0xFF000000u | (image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) |
         image.GetBlue(x, y);
}

TEST(GuiTaskList, RowsFollowTheEngineStates) {
  GuiPage p;
  putIcons(p);
  p.load(taskDialog(), "", kValues);
  MainFrame* frame = p.open();
  auto* list = dynamic_cast<wxListCtrl*>(p.element("TaskList"));
  ASSERT_NE(list, nullptr);
  // The hidden task has no row.
  ASSERT_EQ(list->GetItemCount(), 3);
  wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL);
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->GetImageCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(iconColour(list, i), kIconColours[i]) << kIcons[i];

  const wxColour active = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  const wxColour inactive = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  struct Expected {
    const char* label;
    int image;
    wxColour colour;
  };
  auto check = [&](const char* when, const Expected(&rows)[3]) {
    SCOPED_TRACE(when);
    for (long i = 0; i < 3; ++i) {
      const Row r = row(list, i);
      EXPECT_EQ(r.label, rows[i].label) << i;
      EXPECT_EQ(r.image, rows[i].image) << i;
      EXPECT_EQ(r.colour, rows[i].colour) << i;
    }
  };
  check("main part", {{"one later", kTaskUnreached, active},
                      {"two now", kTaskUnreached, active},
                      {"three later", kTaskDisabled, inactive}});

  auto next = [&] {
    wxCommandEvent click(wxEVT_BUTTON, kFirstMainButtonId);
    frame->GetEventHandler()->ProcessEvent(click);
    p.settle();
  };
  next();
  check("first sub-dialog", {{"one now", kTaskCurrent, active},
                             {"two now", kTaskUnreached, active},
                             {"three later", kTaskDisabled, inactive}});
  next();
  check("second sub-dialog", {{"one done", kTaskDone, active},
                              {"two now", kTaskCurrent, active},
                              {"three later", kTaskDisabled, inactive}});

  // A failed step: the row takes the bad-finish icon; unknown names change nothing.
  p.gui.setTaskState("TWO", "two failed", kTaskDoneWithErrors);
  p.gui.setTaskState("Nobody", "x", kTaskDone);
  check("after a failure", {{"one done", kTaskDone, active},
                            {"two failed", kTaskDoneWithErrors, active},
                            {"three later", kTaskDisabled, inactive}});
}

// A step page without buttons (an uninstallation's last step, say) has nothing but its task list
// to take the focus: the focus given to the page stays on the list instead of being passed on to
// the list again and again until the stack runs out.
TEST(GuiTaskList, APageWhoseOnlyFocusableWindowIsTheListKeepsTheFocusThere) {
  GuiPage p;
  p.load(
      "<Steps Special=\"HasSubDialogs\" w=\"500\" h=\"390\">"
      "<TaskLB Name=\"TaskList\" x=\"10\" y=\"10\" w=\"200\" h=\"120\"/>"
      "<TaskList><One CurrentLabel=\"one now\"/></TaskList>"
      "<SubDialogs><One/></SubDialogs></Steps>");
  MainFrame* frame = p.open();
  auto* list = dynamic_cast<wxListCtrl*>(p.element("TaskList"));
  ASSERT_NE(list, nullptr);
  frame->Raise();
  frame->panel()->SetFocus();
  p.settle();
  list->SetFocus();
  p.settle();
  // (Without a window manager the window may never own the focus: then nothing else is asked.)
  wxWindow* focused = wxWindow::FindFocus();
  if (!focused) return;
  while (focused && focused != frame) focused = focused->GetParent();
  EXPECT_EQ(focused, frame) << "the focus left the window";
}

// The copy step's task shows its end as soon as the step is over, while its page is still shown
// (the engine itself marks it only when the next sub-dialog is entered).
TEST(GuiTaskList, AWorkingStepsTaskShowsItsEndWhenTheStepEnds) {
  struct Case {
    const char* name;
    int installResult;
    const char* label;
    int image;
  };
  const Case cases[] = {
      {"copied", 0, "Files copied", kTaskDone},
      {"failed", -1, "Files copied", kTaskDoneWithErrors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuiPage p;
    putIcons(p);
    p.load(
        "<Setup Special=\"HasSubDialogs\" w=\"500\" h=\"390\">"
        "<Button x=\"400\" y=\"350\" Name=\"Next\" DialogShift=\"1\">Next</Button>"
        "<TaskLB Name=\"TaskList\" x=\"10\" y=\"10\" w=\"200\" h=\"120\"/>"
        "<TaskList>"
        "<CopyProgress CurrentLabel=\"Copying files\" FinishLabel=\"Files copied\"/>"
        "<Register CurrentLabel=\"Registering\" UnreachedLabel=\"Register\"/>"
        "</TaskList><SubDialogs><CopyProgress/><Register/></SubDialogs></Setup>");
    p.s.engine.installResult = c.installResult;
    MainFrame* frame = p.open();
    auto* list = dynamic_cast<wxListCtrl*>(p.element("TaskList"));
    ASSERT_NE(list, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, kFirstMainButtonId);
    frame->GetEventHandler()->ProcessEvent(click);
    p.settle();
    ASSERT_TRUE(p.s.osCalled("install()"));
    EXPECT_EQ(p.s.engine.getCurrentSubDialog(), 0) << "the copy page is still shown";
    const Row copy = row(list, 0);
    EXPECT_EQ(copy.label, c.label);
    EXPECT_EQ(copy.image, c.image);
    EXPECT_EQ(p.s.engine.getTask(0, 0)->state, c.image);
    EXPECT_EQ(row(list, 1).image, kTaskUnreached);
  }
}

TEST(GuiTaskList, IconsAreAllOrNothingAndAnUndecodableOneIsBlank) {
  {
    SCOPED_TRACE("one icon missing");
    GuiPage p;
    putIcons(p);
    p.s.engine.payload.erase("icon_current");
    p.load(taskDialog(), "", kValues);
    p.open();
    auto* list = dynamic_cast<wxListCtrl*>(p.element("TaskList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
    EXPECT_EQ(row(list, 0).label, "one later");
  }
  {
    SCOPED_TRACE("one icon that does not decode");
    GuiPage p;
    putIcons(p);
    p.s.engine.payload["icon_good_finish"] = "not a picture";
    p.load(taskDialog(), "", kValues);
    MainFrame* frame = p.open();
    auto* list = dynamic_cast<wxListCtrl*>(p.element("TaskList"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
    EXPECT_EQ(iconColour(list, kTaskCurrent), kIconColours[kTaskCurrent]);
    const wxColour back = frame->GetChildren().front()->GetBackgroundColour();
    EXPECT_EQ(iconColour(list, kTaskDone),
              0xFF000000u | (back.Red() << 16) | (back.Green() << 8) | back.Blue());
  }
}

TEST(GuiTaskList, IconSizeComesFromTheDetailsTimesThePageScale) {
  struct Case {
    const char* details;
    double scale;
    int expected;
  };
  const Case cases[] = {
      {"", 1.0, 20}, {"size=16", 1.0, 16}, {"size=16", 1.5, 24}, {"width=10;height=12", 1.0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.details) + " " + std::to_string(c.scale));
    GuiPage p;
    setPageScale(c.scale);
    putIcons(p, 20);
    p.load(taskDialog(c.details), "", kValues);
    p.open();
    auto* list = dynamic_cast<wxListCtrl*>(p.element("TaskList"));
    ASSERT_NE(list, nullptr);
    wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL);
    ASSERT_NE(images, nullptr);
    int width = 0;
    int height = 0;
    images->GetSize(0, width, height);
    EXPECT_EQ(width, c.expected);
    setPageScale(1.0);
  }
}

}  // namespace
