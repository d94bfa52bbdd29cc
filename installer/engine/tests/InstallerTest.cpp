// The engine object: its state after construction, the dialog-model getters, variable usage, the
// plain operations and the payload seam.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/RecordingUI.h"
#include "engine/testing/TestEngine.h"
#include "engine/ReportList.h"
#include "plat/Process.h"
#include "tutils/PathText.h"

namespace {

// Two dialogs: 0 "Welcome" with two fields, three controls, two buttons; 1 "Install" with two tasks
// and two sub-dialogs; then a BadFinish dialog.
void buildDialogs(FakeOsInstaller& engine) {
  // The two numbers after the element index are the width and height that getDialogWidth and
  // getDialogHeight must return for this dialog. They differ from the 760 by 520 used for the
  // others, so a getter that reads the wrong dialog shows up.
  DialogSpec welcome("Welcome", 1, 500, 390, -1, -1, 0, "");
  welcome.fields.append(FieldSpec("Folder", "INSTALLDIR", kFieldDirectory, 0, 0, "", "", -1, -1, "",
                                  "", "", nullptr, nullptr, 0, 0, -1, -1, -1, -1, -1, -1, -1));
  welcome.fields.append(FieldSpec("Extra", "EXTRA", kFieldCheckBox, 0, 0, "", "", -1, -1, "", "",
                                  "", nullptr, nullptr, 0, 0, -1, -1, -1, -1, -1, -1, -1));
  for (const char* name : {"Logo", "Intro", "Line"}) {
    welcome.controls.append(
        ControlSpec(name, kControlText, 0, 0, 0, 0, "", "", nullptr, 0, 0, -1, -1));
  }
  welcome.buttons.append(
      ButtonSpec("Next", "", "", "", 1, kButtonDialogShift, 0, 0, 80, 30, 0, 0, -1, -1, -1, -1));
  welcome.buttons.append(
      ButtonSpec("Cancel", "", "", "Cancel", 0, kButtonAction, 0, 0, 80, 30, 0, 0, -1, -1, -1, -1));
  // The position in this list is the dialog index that the getters take. The order of the appends
  // therefore matters: the index tables in the tests rely on Welcome being 0 and Install being 1.
  engine.dialogs.append(welcome);

  // The flag has to go with the sub-dialogs appended below, because lastRegularSubDialog answers
  // -1 for a dialog without it, even if its list is filled.
  DialogSpec install("Install", 2, 760, 520, -1, -1, kDialogHasSubDialogs, "");
  install.tasks.append(TaskSpec("Copy", "", "", "", "", "", 0));
  install.tasks.append(TaskSpec("Register", "", "", "", "", "", 0));
  DialogSpec copy("Copy", 3, 760, 520, -1, -1, 0, "");
  copy.buttons.append(ButtonSpec("Stop", "", "", "", 0, 0, 0, 0, 80, 30, 0, 0, -1, -1, -1, -1));
  copy.controls.append(
      ControlSpec("Bar", kControlProgress, 0, 0, 0, 0, "", "", nullptr, 0, 0, -1, -1));
  install.subDialogs.append(copy);
  // This sub-dialog has no controls, buttons or fields, so it checks that an existing but empty
  // one is found while its counts are 0. Its BadFinish flag makes lastRegularSubDialog pass over
  // it and answer 0, the index of Copy.
  install.subDialogs.append(DialogSpec("Register", 4, 760, 520, -1, -1, kDialogBadFinish, ""));
  engine.dialogs.append(install);

  engine.dialogs.append(DialogSpec("BadFinish", 5, 760, 520, -1, -1, kDialogBadFinish, ""));
}

TEST(EngineInstaller, StateAfterConstruction) {
  TestEngine t;
  FakeOsInstaller& e = t.engine;
  // Both lists hold blank records from the start, so the highest indices, 63 and 255, can be read
  // before any script is parsed.
  EXPECT_EQ(e.fileSets.count(), 64);
  EXPECT_EQ(e.files.count(), 256);
  EXPECT_STREQ(e.fileSets.at(63).name, "");
  EXPECT_STREQ(e.files.at(255).dest, "");
  EXPECT_EQ(e.modeFlags, 2u);
  EXPECT_EQ(e.isUninstall(), 0);
  // 0 is a valid dialog index, so "none" has to be -1 here and for the sub-dialog.
  EXPECT_EQ(e.getCurrentDialog(), -1);
  EXPECT_EQ(e.getCurrentSubDialog(), -1);
  EXPECT_EQ(e.getRunState(), 0);
  EXPECT_EQ(e.isAborted(), 0);
  EXPECT_EQ(e.isFinished(), 0);
  EXPECT_EQ(e.hasErrors(), 0);
  EXPECT_EQ(e.getPreviousInstallState(), 0);
  EXPECT_EQ(e.hasColourTheme(), 0);
  EXPECT_EQ(e.conditionBufferSize, 2048);
  ASSERT_NE(e.reportList, nullptr);
  EXPECT_EQ(e.reportList->count(), 0);
  // The flag says whether the engine owns the list it points to. A new engine owns the one it
  // made; setReportList turns the flag to 0.
  EXPECT_EQ(e.ownsReportList, 1);
  EXPECT_EQ(e.getDialogCount(), 0);

  // No dialog is current yet.
  EXPECT_EQ(e.evaluateDialogCondition(nullptr), 0);
  // What the interface answers where the engine adds nothing.
  EXPECT_EQ(e.getThemeColour(0), -1);
  EXPECT_EQ(e.getDialogColours(0, -1).background, -1);
  char buffer[16];
  EXPECT_EQ(e.getTempFileName(buffer, sizeof buffer), -1);
  EXPECT_EQ(e.showHelp(nullptr), 0);
}

TEST(EngineInstaller, DestroyingDeletesOnlyAnOwnedReportList) {
  // Declared outside the block so that it outlives the engine that borrows it; the count can then
  // be read after that engine is destroyed.
  ReportList shared;
  {
    // Declared before the engine, so it is destroyed after it and the machine root is still in
    // place while the engine's destructor runs.
    plat::testing::ScopedMachineRoot root;
    FakeOsInstaller borrower;
    borrower.setReportList(&shared);
    EXPECT_EQ(borrower.ownsReportList, 0);
    // Written through the engine's pointer but counted on the shared list afterwards, which shows
    // that the engine really switched lists and did not merely clear its flag.
    borrower.reportList->addLine("from the other engine");
  }
  EXPECT_EQ(shared.count(), 1);  // still alive: AddressSanitizer would catch a double delete
}

TEST(EngineInstaller, HandingItsOwnReportListBackKeepsItAndFreesItOnce) {
  plat::testing::ScopedMachineRoot root;
  FakeOsInstaller e;
  ReportList* own = e.reportList;
  e.setReportList(own);  // neither freed now nor leaked later (LeakSanitizer checks the exit)
  EXPECT_EQ(e.ownsReportList, 0);
  ASSERT_EQ(e.reportList, own);
  // If setReportList freed the old list before storing the new pointer, this call would write to
  // freed memory, since old and new are the same object here.
  e.reportList->addLine("still usable");
  EXPECT_EQ(e.reportList->count(), 1);
}

TEST(EngineInstaller, DialogGettersCheckEveryIndex) {
  TestEngine t;
  buildDialogs(t.engine);
  FakeOsInstaller& e = t.engine;
  const int n = e.getDialogCount();
  ASSERT_EQ(n, 3);

  // A bad dialog index gives -1 for the width, the height and the task count, but 0 for the
  // sub-dialog count. A task count of 0 therefore means an existing dialog without tasks, as for
  // Welcome, while a sub-dialog count of 0 does not tell the two cases apart.
  struct Sizes {
    int dialog;
    int width, height, subDialogs, tasks;
  } sizes[] = {
      {0, 500, 390, 0, 0},
      {1, 760, 520, 2, 2},
      {-1, -1, -1, 0, -1},
      {n, -1, -1, 0, -1},
  };
  for (const Sizes& s : sizes) {
    EXPECT_EQ(e.getDialogWidth(s.dialog), s.width) << s.dialog;
    EXPECT_EQ(e.getDialogHeight(s.dialog), s.height) << s.dialog;
    EXPECT_EQ(e.getSubDialogCount(s.dialog), s.subDialogs) << s.dialog;
    EXPECT_EQ(e.getTaskCount(s.dialog), s.tasks) << s.dialog;
  }

  // A negative sub-dialog index selects the dialog itself, so -7 gives the same counts as -1. An
  // index from 0 up must exist and does not fall back to the dialog: Welcome with sub-dialog 0 is
  // not found, nor is Install with 2, one past its last.
  struct Counts {
    int dialog, subDialog;
    int controls, buttons, fields;
    bool found;
  } counts[] = {
      {0, -1, 3, 2, 2, true}, {0, -7, 3, 2, 2, true},   {0, 0, 0, 0, 0, false},
      {1, 0, 1, 1, 0, true},  {1, 1, 0, 0, 0, true},    {1, 2, 0, 0, 0, false},
      {1, 5, 0, 0, 0, false}, {-1, -1, 0, 0, 0, false}, {n, -1, 0, 0, 0, false},
  };
  for (const Counts& c : counts) {
    SCOPED_TRACE(std::to_string(c.dialog) + "/" + std::to_string(c.subDialog));
    EXPECT_EQ(e.getDialog(c.dialog, c.subDialog) != nullptr, c.found);
    EXPECT_EQ(e.getControlCount(c.dialog, c.subDialog), c.controls);
    EXPECT_EQ(e.getButtonCount(c.dialog, c.subDialog), c.buttons);
    EXPECT_EQ(e.getFieldCount(c.dialog, c.subDialog), c.fields);
    // Every element inside the count is there; the indices around it give null.
    for (int i = -1; i <= c.controls; ++i) {
      // The element index is the middle argument, between the dialog and the sub-dialog. With a
      // count of 0 the loop still tries -1 and 0, and both must give null.
      EXPECT_EQ(e.getControl(c.dialog, i, c.subDialog) != nullptr, i >= 0 && i < c.controls) << i;
    }
    for (int i = -1; i <= c.buttons; ++i) {
      EXPECT_EQ(e.getButton(c.dialog, i, c.subDialog) != nullptr, i >= 0 && i < c.buttons) << i;
    }
    for (int i = -1; i <= c.fields; ++i) {
      EXPECT_EQ(e.getField(c.dialog, i, c.subDialog) != nullptr, i >= 0 && i < c.fields) << i;
    }
  }
  EXPECT_STREQ(e.getDialog(1, 0)->name, "Copy");
  EXPECT_STREQ(e.getButton(0, 1, -1)->label, "Cancel");
  EXPECT_STREQ(e.getControl(0, 2, -1)->name, "Line");
  EXPECT_STREQ(e.getField(0, 1, -1)->variable, "EXTRA");
  EXPECT_STREQ(e.getTask(1, 1)->name, "Register");
  EXPECT_EQ(e.getTask(1, 2), nullptr);
  EXPECT_EQ(e.getTask(1, -1), nullptr);
  // Dialog 0 exists but has no tasks, so even the first task index gives null.
  EXPECT_EQ(e.getTask(0, 0), nullptr);
  EXPECT_EQ(e.getTask(n, 0), nullptr);
}

TEST(EngineInstaller, RegularDialogs) {
  TestEngine t;
  EXPECT_EQ(t.engine.firstRegularDialog(), -1);
  EXPECT_EQ(t.engine.lastRegularDialog(), -1);
  EXPECT_EQ(t.engine.lastRegularSubDialog(), -1);

  // Put in front so that the first regular dialog is not simply index 0. It moves the dialogs of
  // buildDialogs up by one, which makes Install number 2.
  t.engine.dialogs.append(DialogSpec("Bad", 0, 1, 1, -1, -1, kDialogBadFinish, ""));
  buildDialogs(t.engine);  // dialogs 1, 2 regular, 3 BadFinish
  EXPECT_EQ(t.engine.firstRegularDialog(), 1);
  EXPECT_EQ(t.engine.lastRegularDialog(), 2);
  EXPECT_EQ(t.engine.lastRegularSubDialog(), 0);  // sub-dialog 1 is BadFinish

  // Only the flag changes; the list still holds both sub-dialogs. The answer of -1 therefore comes
  // from the flag and not from an empty list.
  t.engine.dialogs.at(2).flags = 0;  // no sub-dialogs any more
  EXPECT_EQ(t.engine.lastRegularSubDialog(), -1);
}

TEST(EngineInstaller, VariableUsage) {
  TestEngine t;
  DialogSpec d("Options", 0, 760, 520, -1, -1, kDialogHasSubDialogs, "");
  // The field's condition names INSTALLDIR, which is what ties that variable to kUpdateFields in
  // the table below.
  d.fields.append(FieldSpec("", "TARGET", kFieldEditBox, 0, 0, "", "'[INSTALLDIR]' != ''", 0, 0, "",
                            "", "", nullptr, nullptr, 0, 0, -1, -1, -1, -1, -1, -1, -1));
  d.fields.append(FieldSpec("", "DERIVED", kFieldEditBox, 0, 0, "", "", 0, 0, "", "", "", nullptr,
                            nullptr, 0, 0, -1, -1, -1, -1, -1, -1, -1));
  d.controls.append(
      ControlSpec("Note", kControlText, 0, 0, 0, 0, "[NOTE]==1", "", nullptr, 0, 0, -1, -1));
  d.buttons.append(
      ButtonSpec("Next", "", "[ACCEPT]==1", "", 1, 1, 0, 0, 80, 30, 0, 0, -1, -1, -1, -1));
  d.tasks.append(TaskSpec("Extras", "", "", "", "", "[EXTRAS]==1", 0));
  // A trigger whose condition names a variable contributes its own update bits, so MODE yields
  // controls and buttons although no control or button mentions it.
  d.triggers.append(TriggerSpec(kTriggerDynamic, kTriggerVarChange, "X", "1", "[MODE]==1",
                                kUpdateControls | kUpdateButtons));
  // It names MODE too but has no update bits. The expected result stays that of the trigger before
  // it, so the bits must be gathered over the triggers and not taken from the last match.
  d.triggers.append(TriggerSpec(kTriggerDynamic, kTriggerVarChange, "X", "1", "[MODE]==2", 0));
  // The sub-dialog has a field with a validation variable that a control shows: that control
  // depends on whatever changes, since any change may change the field's validity.
  DialogSpec sub("Extras", 1, 760, 520, -1, -1, 0, "");
  sub.fields.append(FieldSpec("", "CHECK", kFieldEditBox, 0, 0, "", "", 0, 0, "", "", "VALID",
                              nullptr, nullptr, 0, 0, -1, -1, -1, -1, -1, -1, -1));
  sub.controls.append(
      ControlSpec("Warn", kControlText, 0, 0, 0, 0, "[VALID]==0", "", nullptr, 0, 0, -1, -1));
  sub.buttons.append(
      ButtonSpec("Go", "", "[SUBONLY]==1", "", 1, 1, 0, 0, 80, 30, 0, 0, -1, -1, -1, -1));
  d.subDialogs.append(sub);
  t.engine.dialogs.append(d);
  // The field DERIVED mentions no other variable itself. BASE reaches it through this template,
  // which counts as long as the variable is marked for recalculation by the 1.
  t.engine.defineVariable("DERIVED", "", "$BASE\\x", 1, nullptr);

  // Conditions inside a sub-dialog count when its index is given: SUBONLY gives 0 for the dialog,
  // but for sub-dialog 0 it gives kUpdateButtons from the Go button, plus the kUpdateControls that
  // Warn adds for any name there.
  struct Case {
    const char* name;
    int subDialog;
    int bits;
  } cases[] = {
      {"INSTALLDIR", -1, kUpdateFields},
      {"DIR", -1, kUpdateFields},   // a plain substring search
      {"BASE", -1, kUpdateFields},  // a recalculated field variable's template
      {"NOTE", -1, kUpdateControls},
      {"ACCEPT", -1, kUpdateButtons},
      {"EXTRAS", -1, kUpdateTasks},
      {"MODE", -1, kUpdateControls | kUpdateButtons},
      {"SUBONLY", -1, 0},
      {"UNUSED", -1, 0},
      {"SUBONLY", 0, kUpdateButtons | kUpdateControls},
      {"ACCEPT", 0, kUpdateControls},                 // the sub-dialog's own buttons
      {"EXTRAS", 0, kUpdateTasks | kUpdateControls},  // tasks always belong to the dialog
      {"UNUSED", 0, kUpdateControls},
      {"ACCEPT", 5, kUpdateButtons},  // a bad sub-dialog index means the dialog itself
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.engine.getVariableUsage(c.name, 0, c.subDialog), c.bits)
        << c.name << " " << c.subDialog;
  }
  EXPECT_EQ(t.engine.getVariableUsage(nullptr, 0, -1), 0);
  // There is one dialog, so 1 is just past the end; an index out of range gives no bits.
  EXPECT_EQ(t.engine.getVariableUsage("INSTALLDIR", 1, -1), 0);
  EXPECT_EQ(t.engine.getVariableUsage("INSTALLDIR", -1, -1), 0);

  // Without its flag, the derived variable's template no longer counts.
  t.engine.setVariable("DERIVED", "fixed");
  EXPECT_EQ(t.engine.getVariableUsage("BASE", 0, -1), 0);
}

TEST(EngineInstaller, PlainOperations) {
  TestEngine t;
  FakeOsInstaller& e = t.engine;
  EXPECT_EQ(e.setRunState(kRunBusy), 0);
  // Compared with the number and not with the constant, so a renumbering of the run states fails
  // here.
  EXPECT_EQ(e.getRunState(), 5);

  // The installer folder: the program's own folder until one is set.
  std::string program = plat::programPath();
  // The + 1 keeps the trailing backslash: "C:\Dir\setup.exe" becomes "C:\Dir\". The folder set
  // further down ends in one as well.
  std::string folder = program.substr(0, program.find_last_of('\\') + 1);
  char buffer[TUtils::kPathBufferSize];
  EXPECT_EQ(e.getInstallerDir(buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer, folder);
  EXPECT_EQ(e.getInstallerDir(nullptr, 10), 1);
  EXPECT_EQ(e.getInstallerDir(buffer, 0), 1);
  EXPECT_EQ(e.setInstallerDir(nullptr), 1);
  EXPECT_EQ(e.setInstallerDir("C:\\Setup\\"), 0);
  // A short buffer is not an error: size 5 leaves room for four characters and the NUL, and the
  // result is still 0. The caller cannot tell from it that the path was cut.
  EXPECT_EQ(e.getInstallerDir(buffer, 5), 0);
  EXPECT_STREQ(buffer, "C:\\S");

  RecordingUI ui;
  EXPECT_EQ(e.runPreUninstallOnce(&ui), 0);
  // The second call also returns 0, so the result does not show whether anything ran. The single
  // tag in actionTags does.
  EXPECT_EQ(e.runPreUninstallOnce(&ui), 0);
  ASSERT_EQ(e.actionTags.size(), 1u);
  EXPECT_EQ(e.actionTags[0], "PreUninstall");
  EXPECT_EQ(e.preUninstallDone, 1);
}

TEST(EngineInstaller, ReadPayloadFile) {
  TestEngine t;
  t.engine.payload["install.xml"] = "<QuillGroupInstallation/>";
  t.engine.payload["empty"] = "";
  // Starts at a value that no read gives, so the check for 25 shows that the call stored the size.
  int size = -1;
  TUtils::RefBuffer<unsigned char> data = t.engine.readPayloadFile("install.xml", &size);
  ASSERT_NE(data.data, nullptr);
  EXPECT_EQ(size, 25);
  // The terminator lies beyond the reported size, at index 25. It lets the caller treat the data
  // as a C string, as the next check does.
  EXPECT_EQ(data.data[size], '\0');
  EXPECT_STREQ(reinterpret_cast<const char*>(data.data), "<QuillGroupInstallation/>");

  // An empty file gives a valid pointer with size 0, a missing one a null pointer with size 0.
  // Callers must test the pointer, not the size, to tell them apart.
  TUtils::RefBuffer<unsigned char> empty = t.engine.readPayloadFile("empty", &size);
  ASSERT_NE(empty.data, nullptr);
  EXPECT_EQ(size, 0);

  // The name differs from the stored "install.xml" only in its capital I, so the lookup must
  // respect case.
  TUtils::RefBuffer<unsigned char> missing = t.engine.readPayloadFile("Install.xml", &size);
  EXPECT_EQ(missing.data, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(t.engine.readPayloadFile(nullptr, &size).data, nullptr);
}

}  // namespace
