// The dialog parsers' results and failures beyond what the harness's golden output shows.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/TestEngine.h"

namespace {

class EngineDialogParsers : public ::testing::Test {
 protected:
  int read(const std::string& script, bool uninstall = false) {
    t.engine.script.parse(script.c_str());
    return t.engine.readDialogs(uninstall);
  }
  TestEngine t;
};

TEST_F(EngineDialogParsers, AMissingListElementFails) {
  EXPECT_EQ(read("<R><UninstallDialogs><A/></UninstallDialogs></R>"), -1);
  EXPECT_EQ(t.engine.getDialogCount(), 0);
  // The list element is found anywhere, by its exact name.
  EXPECT_EQ(read("<R><X><dialogs><A/></dialogs></X></R>"), -1);
  EXPECT_EQ(read("<R><X><UninstallDialogs><A/></UninstallDialogs></X></R>", true), 0);
  EXPECT_EQ(t.engine.getDialogCount(), 1);
}

TEST_F(EngineDialogParsers, SubDialogsWithoutTheirElementStopTheReading) {
  EXPECT_EQ(read("<R><Dialogs>"
                 "<A Special='HasSubDialogs'><TaskList><T1/><T2/></TaskList></A>"
                 "<B/>"
                 "</Dialogs></R>"),
            -1);
  ASSERT_EQ(t.engine.getDialogCount(), 1);  // A is kept, B is never read
  EXPECT_EQ(t.engine.getTaskCount(0), 2);   // with its tasks
  EXPECT_EQ(t.engine.getSubDialogCount(0), 0);
  EXPECT_TRUE(t.log.hasLineContaining("ERROR: Could NOT find <SubDialogs> tag! (parent: A)"));
}

TEST_F(EngineDialogParsers, ReadersOfOneDialog) {
  const std::string longTag(250, 'D');
  const std::string longCondition(600, 'c');
  read("<R><Dialogs><" + longTag + " Condition='" + longCondition +
       "' w='300' BkgColour='0000FF'>"
       "<Button x='1' y='1'>One</Button><Button x='1' y='1'>Two</Button>"
       "<Trigger EvaluateOn='Start' Value=''/>"
       "</" +
       longTag + "></Dialogs></R>");
  ASSERT_EQ(t.engine.getDialogCount(), 1);
  DialogSpec& dialog = *t.engine.getDialog(0, -1);
  EXPECT_EQ(dialog.name.str(), std::string(199, 'D'));
  EXPECT_EQ(dialog.condition.str(), std::string(511, 'c'));
  EXPECT_EQ(dialog.width, 300);
  EXPECT_EQ(dialog.height, 520);
  EXPECT_EQ(dialog.backgroundColour, 0x00FF0000);

  // Run again on the same element: the counts are the dialog's, after appending.
  DialogSpec again = t.engine.readDialogSpec(dialog.elementIndex);
  EXPECT_EQ(t.engine.readButtons(again), 2);
  EXPECT_EQ(t.engine.readTriggers(again), 1);
  EXPECT_EQ(t.engine.readButtons(again), 4);
  EXPECT_EQ(t.engine.readFields(again), 0);
  EXPECT_EQ(t.engine.readControls(again), 0);
  // Without HasSubDialogs there is no task list to read.
  EXPECT_EQ(t.engine.readTaskList(again), -1);
  EXPECT_EQ(t.engine.readSubDialogs(again), -1);

  // An index outside the document gives the empty form.
  for (int index : {-1, t.engine.script.elementCount()}) {
    DialogSpec empty = t.engine.readDialogSpec(index);
    EXPECT_STREQ(empty.name, "");
    EXPECT_EQ(empty.elementIndex, 0);
    EXPECT_EQ(empty.width, 760);
    EXPECT_EQ(empty.height, 520);
    EXPECT_EQ(empty.backgroundColour, -1);
    EXPECT_EQ(empty.flags, 0u);
  }
}

TEST_F(EngineDialogParsers, IntegersSaturateAt32Bits) {
  // Numbers beyond the 32-bit range read as a 32-bit strtol reads them, never wrapped: a shift of
  // 4294967296 still moves (and so sets the flag), a width of 4294967297 is not 1.
  read(
      "<R><Dialogs><A w='4294967297' h='-4294967297'>"
      "<Button x='99999999999' y='1' DialogShift='4294967296'>Far</Button>"
      "<Field x='-99999999999' y='12abc'>V</Field>"
      "</A></Dialogs></R>");
  ASSERT_EQ(t.engine.getDialogCount(), 1);
  EXPECT_EQ(t.engine.getDialogWidth(0), 2147483647);
  EXPECT_EQ(t.engine.getDialogHeight(0), -2147483647 - 1);
  const ButtonSpec* button = t.engine.getButton(0, 0, -1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->dialogShift, 2147483647);
  EXPECT_EQ(button->flags & kButtonDialogShift, kButtonDialogShift);
  EXPECT_EQ(button->x, 2147483647);
  const FieldSpec* field = t.engine.getField(0, 0, -1);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->x, -2147483647 - 1);
  EXPECT_EQ(field->y, 12);
}

TEST_F(EngineDialogParsers, DefaultsFollowTheButtonsDeclaredSoFar) {
  read(
      "<R><Dialogs>"
      "<Welcome/><FINISH/><BadFinish/><Other/>"
      "<WithButton><Button x='1' y='2'>Go</Button></WithButton>"
      "<Later/>"
      "</Dialogs></R>");
  ASSERT_EQ(t.engine.getDialogCount(), 6);
  const int expectedButtons[] = {2, 2, 2, 3, 1, 0};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.engine.getButtonCount(i, -1), expectedButtons[i]);
    const bool defaults = i < 4;
    EXPECT_EQ(t.engine.getDialogWidth(i), defaults ? 500 : 760);
    EXPECT_EQ(t.engine.getDialogHeight(i), defaults ? 390 : 520);
    EXPECT_EQ(t.engine.getControlCount(i, -1), defaults ? 1 : 0);
  }
  EXPECT_STREQ(t.engine.getButton(3, 2, -1)->label, "&Back");
}

}  // namespace
