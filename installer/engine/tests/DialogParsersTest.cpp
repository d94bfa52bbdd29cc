// The dialog parsers' results and failures beyond what the harness's golden output shows.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "engine/ScriptWords.h"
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

TEST_F(EngineDialogParsers, EachListIsSizedByWhatItHolds) {
  // Elements that are not kept (a control without x, a button without a label, a trigger without
  // a moment) take no record; the kept ones keep their order and texts.
  ASSERT_EQ(read("<R><Dialogs>"
                 "<A Special='HasSubDialogs' Retain='Logo;;Title'>"
                 "<Field Label='One'>V1</Field><Field Label='Two'>V2</Field>"
                 "<Field Label='Three'>V3</Field>"
                 "<Text y='1'>no x</Text><Text x='1' y='1'>a\\nb</Text><Image x='2' y='2'/>"
                 "<Button x='1' y='1'></Button><Button x='1' y='1' Name='Next'>Next</Button>"
                 "<Trigger Value='v'/><Trigger EvaluateOn='End' Value='w'/>"
                 "<TaskList><T1/><T2/><T3/></TaskList>"
                 "<SubDialogs><T3><Field Label='Sub'>S</Field></T3><T1/></SubDialogs>"
                 "</A><B/></Dialogs></R>"),
            0);
  ASSERT_EQ(t.engine.getDialogCount(), 2);
  const DialogSpec& a = *t.engine.getDialog(0, -1);
  EXPECT_STREQ(a.name, "A");
  ASSERT_EQ(a.fields.count(), 3);
  EXPECT_STREQ(a.fields.at(2).label, "Three");
  EXPECT_STREQ(a.fields.at(2).variable, "V3");
  ASSERT_EQ(a.controls.count(), 2);
  EXPECT_STREQ(a.controls.at(0).textOrNull(), "a\r\nb");
  EXPECT_STREQ(a.controls.at(1).textOrNull(), "");
  ASSERT_EQ(a.buttons.count(), 1);
  EXPECT_STREQ(a.buttons.at(0).label, "Next");
  ASSERT_EQ(a.triggers.count(), 1);
  EXPECT_STREQ(a.triggers.at(0).value, "w");
  ASSERT_EQ(a.retain.count(), 3);
  EXPECT_STREQ(a.retain.at(1), "");
  EXPECT_STREQ(a.retain.at(2), "Title");
  ASSERT_EQ(a.tasks.count(), 3);
  // Sub-dialogs in the order of their tasks, each with its task's index.
  ASSERT_EQ(a.subDialogs.count(), 2);
  EXPECT_STREQ(a.subDialogs.at(0).name, "T1");
  EXPECT_EQ(a.subDialogs.at(0).taskIndex, 0);
  EXPECT_STREQ(a.subDialogs.at(1).name, "T3");
  EXPECT_EQ(a.subDialogs.at(1).taskIndex, 2);
  EXPECT_STREQ(a.subDialogs.at(1).fields.at(0).label, "Sub");

  // Room for what the lists hold, not a fixed number of records each.
  EXPECT_EQ(a.fields.capacity(), 3);
  EXPECT_EQ(a.controls.capacity(), 2);
  EXPECT_EQ(a.buttons.capacity(), 1);
  EXPECT_EQ(a.tasks.capacity(), 3);
  EXPECT_LE(a.triggers.capacity(), 2);
  EXPECT_LE(a.subDialogs.capacity(), 3);
  EXPECT_EQ(a.subDialogs.at(1).fields.capacity(), 1);
  // A dialog that holds nothing has no storage for its lists.
  const DialogSpec& b = *t.engine.getDialog(1, -1);
  EXPECT_EQ(b.fields.capacity(), 0);
  EXPECT_EQ(b.triggers.capacity(), 0);
  EXPECT_EQ(b.retain.count(), 0);
}

TEST_F(EngineDialogParsers, SpecialWords) {
  // Words between semicolons, ASCII case ignored; a word with anything around it is no word.
  const struct {
    const char* special;
    unsigned flags;
  } cases[] = {
      {"HasSubDialogs", kDialogHasSubDialogs},
      {"busy;AUTONEXT", kDialogBusy | kDialogAutoNext},
      {";Finish;;", kDialogFinish},
      {"1", kDialogBadFinish},
      {"BadFinish;Busy;Automated;WeakCondition",
       kDialogBadFinish | kDialogBusy | kDialogAutomated | kDialogWeakCondition},
      {"Busy ; Finish", 0},
      {"Finish2;Fin;11", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.special);
    TestEngine fresh;
    fresh.engine.script.parse(
        (std::string("<R><Dialogs><A Special='") + c.special + "'/></Dialogs></R>").c_str());
    fresh.engine.readDialogs(false);
    ASSERT_EQ(fresh.engine.getDialogCount(), 1);
    EXPECT_EQ(fresh.engine.getDialog(0, -1)->flags, c.flags);
  }
}

}  // namespace

TEST(EngineScriptNumbers, ReadAsA32BitStrtolReadsThem) {
  // Each text beside strtoll's reading, saturated to 32 bits: the short forms are read without it.
  const char* const texts[] = {"0",          "12",         "-7",          "007",
                               "-0",         "1x",         "123456789",   "-123456789",
                               "1234567890", "2147483648", "-2147483649", "99999999999999999999",
                               " 5",         "\t-5",       "+5",          "",
                               "-",          "abc",        "--1",         "12 34"};
  for (const char* text : texts) {
    long long expected = std::strtoll(text, nullptr, 10);
    if (expected > INT_MAX) expected = INT_MAX;
    if (expected < INT_MIN) expected = INT_MIN;
    EXPECT_EQ(readScriptInt(text), expected) << '"' << text << '"';
  }
  EXPECT_EQ(readScriptInt(nullptr), 0);
}
