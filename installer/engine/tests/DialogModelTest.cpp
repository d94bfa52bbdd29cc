// The dialog model's records: capacities, empty forms, copying and the shared run-time condition.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/DialogSpec.h"

namespace {

// Checks the value semantics of the dialog records: what their constructors cut or leave unset,
// what a copy owns and what it shares, and how the record lists grow and leave storage they were
// lent. Records are built straight from their constructors, with no script or engine behind them,
// and then compared by content, address or share count. Lifetimes are observed through a condition
// object that raises a counter when built and lowers it when destroyed, so a counter back at 0
// shows that the last holder deleted it.
class CountedCondition : public DlgCondition {
 public:
  explicit CountedCondition(int* alive) : alive_(alive) { ++*alive_; }
  ~CountedCondition() override { --*alive_; }
  int evaluate(InstallExchangeInfo*, InstallerUI*) override { return 1; }

 private:
  // Borrowed from the test, whose int has to outlive the object because the destructor still
  // writes to it.
  int* alive_;
};

TEST(EngineDialogModel, TextsAreCutToTheirCapacities) {
  // Each length lies above the capacity it is used against: 600 over 511, 300 over 199 and 2000
  // over 1023.
  const std::string long600(600, 'c');
  const std::string long300(300, 's');
  const std::string long2000(2000, 'v');

  DialogSpec dialog("Welcome", 3, 500, 390, 0x112233, -1, kDialogFinish, long600.c_str());
  EXPECT_EQ(dialog.condition.str(), std::string(511, 'c'));

  // The show condition is the one text made of 's', so its check proves both the cut and which
  // argument landed there.
  TaskSpec task("Copy", long600.c_str(), "", "", long300.c_str(), long600.c_str(), 0);
  EXPECT_EQ(task.showCondition.str(), std::string(199, 's'));  // 199, not 511
  EXPECT_EQ(task.currentLabel.length(), 511);
  EXPECT_EQ(task.enableCondition.length(), 511);

  TriggerSpec trigger(kTriggerStart, kTriggerVarChange, long2000.c_str(), long2000.c_str(),
                      long600.c_str(), kUpdateFields);
  EXPECT_EQ(trigger.variable.length(), 1023);
  EXPECT_EQ(trigger.value.length(), 1023);
  EXPECT_EQ(trigger.condition.length(), 511);

  ButtonSpec button(long300.c_str(), nullptr, nullptr, "Next", 1, kButtonDialogShift, 10, 20, 80,
                    30, kAlignRight, kAlignBottom, -1, -1, -1, -1);
  EXPECT_EQ(button.label.length(), 199);
  // The null text arguments read back as an empty string, not as a null pointer.
  EXPECT_STREQ(button.condition, "");
}

TEST(EngineDialogModel, CutsFallOnCharacterBoundaries) {
  // 198 ASCII bytes and a three-byte character: the name keeps 198 bytes, never a broken character.
  std::string name(198, 'n');
  // The text is now 201 bytes. A plain cut at 199 would keep the first byte of the three-byte
  // character and leave invalid UTF-8, so the whole character has to go.
  name += "\xE2\x82\xAC";
  DialogSpec dialog(name.c_str(), 0, 1, 1, -1, -1, 0, nullptr);
  EXPECT_EQ(dialog.name.str(), std::string(198, 'n'));
  // An ASCII text is cut exactly at the capacity.
  std::string ascii(250, 'a');
  EXPECT_EQ(NameText(ascii.c_str()).length(), 199);
}

TEST(EngineDialogModel, EmptyFormsHoldTheDefaults) {
  DialogSpec dialog;
  EXPECT_STREQ(dialog.name, "");
  EXPECT_EQ(dialog.width, 760);
  EXPECT_EQ(dialog.height, 520);
  // Unset is -1 because 0 is a real colour, black.
  EXPECT_EQ(dialog.backgroundColour, -1);
  EXPECT_EQ(dialog.foregroundColour, -1);
  EXPECT_EQ(dialog.flags, 0u);
  EXPECT_EQ(dialog.conditionRef.get(), nullptr);
  EXPECT_FALSE(dialog.hasSubDialogs());

  FieldSpec field;
  // A tooltip can be null, which is distinct from the empty string that the name holds.
  EXPECT_TRUE(field.tooltip.isNull());
  EXPECT_EQ(field.x, 0);
  EXPECT_EQ(field.labelColours.background, -1);
  EXPECT_EQ(field.invalidColours.foreground, -1);

  ControlSpec control;
  EXPECT_EQ(control.textOrNull(), nullptr);
  EXPECT_EQ(control.backgroundColour, -1);
}

TEST(EngineDialogModel, FieldLabelBackgroundIsAlwaysUnset) {
  // The four colour pairs hold eight values but the constructor takes seven: the label's
  // foreground, then 1 to 6 for the other pairs. The label's background has no parameter. Distinct
  // numbers make a swapped pair show up.
  FieldSpec field("Folder", "INSTALLDIR", kFieldDirectory, 10, 20, "", "", -1, -1, "", "", "",
                  "tip", nullptr, kAlignLeft, kAlignTop, 0x0000FF, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(field.labelColours.background, -1);
  EXPECT_EQ(field.labelColours.foreground, 0x0000FF);
  EXPECT_EQ(field.inputColours.background, 1);
  EXPECT_EQ(field.invalidColours.foreground, 6);
  EXPECT_STREQ(field.tooltip.text(), "tip");
  EXPECT_TRUE(field.style.isNull());
}

TEST(EngineDialogModel, CopiedFieldsOwnTheirTooltipAndControlsTheirText) {
  FieldSpec field("L", "V", kFieldEditBox, 0, 0, "", "", 0, 0, "", "", "", "tip", "bold", 0, 0, -1,
                  -1, -1, -1, -1, -1, -1);
  FieldSpec copy(field);
  EXPECT_STREQ(copy.tooltip.text(), "tip");
  // Equal text at a different address proves a separate buffer; a share count of 1 proves that no
  // other holder exists.
  EXPECT_NE(copy.tooltip.text(), field.tooltip.text());
  EXPECT_EQ(copy.tooltip.shareCount(), 1);

  ControlSpec control("Intro", kControlText, 1, 2, 3, 4, "", "", "Hello", 0, 0, -1, -1);
  ControlSpec controlCopy = control;
  ASSERT_NE(controlCopy.textOrNull(), nullptr);
  EXPECT_STREQ(controlCopy.textOrNull(), "Hello");
  EXPECT_NE(controlCopy.textOrNull(), control.textOrNull());
  EXPECT_EQ(ControlSpec("x", kControlHLine, 0, 0, 0, 0, "", "", nullptr, 0, 0, -1, -1).textOrNull(),
            nullptr);
}

TEST(EngineDialogModel, CopyingADialogSharesItsRunTimeCondition) {
  int alive = 0;
  {
    DialogSpec original("RunningApps", 0, 760, 520, -1, -1, kDialogHasSubDialogs, "");
    original.conditionRef.reset(new CountedCondition(&alive));
    original.tasks.append(TaskSpec("T1", "", "", "", "", "", 0));
    original.subDialogs.append(DialogSpec("T1", 5, 760, 520, -1, -1, 0, ""));
    // A button inside the sub-dialog makes the copy go two levels deep.
    original.subDialogs.at(0).buttons.append(ButtonSpec());
    original.retain.append("Logo");
    {
      DialogSpec copy = original;
      EXPECT_EQ(copy.conditionRef.get(), original.conditionRef.get());
      EXPECT_EQ(original.conditionRef.shareCount(), 2);
      ASSERT_EQ(copy.subDialogs.count(), 1);
      EXPECT_EQ(copy.subDialogs.at(0).buttons.count(), 1);
      EXPECT_STREQ(copy.retain.at(0), "Logo");
      // The lists are copies: changing the copy leaves the original alone.
      copy.tasks.at(0).state = kTaskDone;
      EXPECT_EQ(original.tasks.at(0).state, kTaskUnreached);
    }
    EXPECT_EQ(alive, 1);  // destroying the copy kept the object
    EXPECT_EQ(original.conditionRef.shareCount(), 1);
  }
  EXPECT_EQ(alive, 0);  // the last holder deleted it
}

TEST(EngineDialogModel, ConditionRefReleaseResetAndAssign) {
  int alive = 0;
  DlgConditionRef a;
  a.reset(new CountedCondition(&alive));
  DlgConditionRef b;
  b.assign(a);
  EXPECT_EQ(a.shareCount(), 2);
  // An assign that dropped its own object before taking the new one would leave a count of 1 here.
  b.assign(b);  // assigning a holder to itself changes nothing
  EXPECT_EQ(a.shareCount(), 2);
  a.release();
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(a.get(), nullptr);
  // The argument is built before reset runs, so the counter goes from 1 to 2 and back to 1 when b,
  // the last holder, lets the old object go.
  b.reset(new CountedCondition(&alive));  // the old object goes with its last holder
  EXPECT_EQ(alive, 1);
  b.release();
  EXPECT_EQ(alive, 0);

  // A holder without a counter never deletes its object.
  CountedCondition stays(&alive);
  { DlgConditionRef borrowed(&stays, true); }
  // The object is a local variable, so a delete by the holder would be invalid and would bring the
  // counter to 0.
  EXPECT_EQ(alive, 1);
}

TEST(EngineDialogModel, ListsGrowByTheirStepOf16) {
  DialogSpec dialog;
  int expected[] = {16, 16, 32, 32, 48};
  int counts[] = {1, 16, 17, 32, 33};
  int appended = 0;
  for (int i = 0; i < 5; ++i) {
    // One list grows through all five steps. Its capacity is the count rounded up to a multiple of
    // 16: 17 records need 32, 33 need 48.
    while (appended < counts[i]) {
      dialog.buttons.append(ButtonSpec());
      ++appended;
    }
    EXPECT_EQ(dialog.buttons.capacity(), expected[i]) << counts[i];
  }
}

}  // namespace

TEST(EngineDialogModel, RetainNamesSplitAtSemicolons) {
  const struct {
    const char* list;
    std::vector<std::string> names;
  } cases[] = {
      {nullptr, {"Kept"}},  // an absent attribute keeps what is held
      {"", {"Kept"}},          {"Logo", {"Logo"}}, {"Logo;;Title", {"Logo", "", "Title"}},
      {"Logo;", {"Logo", ""}}, {";", {"", ""}},
  };
  for (const auto& c : cases) {
    // A fresh list with one name in it shows whether assign replaced the content or left it: null
    // and "" leave it, while ";" replaces it with two empty names.
    RetainNames retain;
    retain.append("Kept");
    retain.assign(c.list, ';');
    std::vector<std::string> names;
    for (const char* name : retain) names.push_back(name);
    EXPECT_EQ(names, c.names) << (c.list ? c.list : "null");
    ASSERT_EQ(retain.count(), static_cast<int>(c.names.size()));
    // Every case expects at least one name, so count() - 1 is a valid index.
    EXPECT_EQ(retain.at(retain.count() - 1), c.names.back());
  }
  RetainNames none;
  EXPECT_EQ(none.count(), 0);
  EXPECT_FALSE(none.begin() != none.end());
}

TEST(EngineDialogModel, ListsInAStoreSliceMoveOutWhenTheyOutgrowIt) {
  // Declared before the list, so it is destroyed after it and the slice stays valid for as long as
  // the list may use it.
  RecordStore store;
  RecordList<ControlSpec> controls;
  controls.useSlice(store.allocate(RecordStore::bytesFor<ControlSpec>(2)), 2);
  const std::string text(40, 't');  // a text on the heap, so that a lost record shows
  controls.emplace("A", kControlText, 1, 2, 3, 4, "", "", text.c_str(), 0, 0, -1, -1);
  controls.emplace("B", kControlText, 1, 2, 3, 4, "", "", nullptr, 0, 0, -1, -1);
  EXPECT_EQ(controls.capacity(), 2);
  // Growing past the slice takes a block of the list's own; an argument may be one of its records.
  controls.emplace(controls.at(0));
  ASSERT_EQ(controls.count(), 3);
  // The third record brings the usual step of 16, not the slice's 2 plus 16.
  EXPECT_EQ(controls.capacity(), 16);
  EXPECT_STREQ(controls.at(0).name, "A");
  // The argument was record 0, which changes its place during the growth. The full text here shows
  // that it was read before its old place was given up.
  EXPECT_STREQ(controls.at(2).textOrNull(), text.c_str());
  EXPECT_EQ(controls.at(1).textOrNull(), nullptr);

  // A dialog whose lists are slices, copied and then assigned over: the copy owns its records.
  DialogSpec dialog("D", 0, 1, 1, -1, -1, 0, nullptr);
  dialog.fields.useSlice(store.allocate(RecordStore::bytesFor<FieldSpec>(1)), 1);
  dialog.fields.emplace("Label", "VAR", kFieldEditBox, 0, 0, "", "", 0, 0, "", "", "", "tip",
                        nullptr, 0, 0, -1, -1, -1, -1, -1, -1, -1);
  DialogSpec copy = dialog;
  copy.fields.at(0).label = "Changed";
  EXPECT_STREQ(dialog.fields.at(0).label, "Label");
  // The target's field list still lies in the slice here, and the assignment has to replace its
  // records with the copy's.
  dialog = copy;
  EXPECT_STREQ(dialog.fields.at(0).label, "Changed");
  DialogSpec moved = std::move(dialog);
  EXPECT_STREQ(moved.fields.at(0).tooltip.text(), "tip");
  EXPECT_EQ(dialog.fields.count(), 0);  // NOLINT: the moved-from list is empty
}
