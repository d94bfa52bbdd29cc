// Dialog navigation and triggers: goToDialog and goToSubDialog with the front end's calls in their
// order, goNext and goBack over conditions, sub-dialogs, Finish dialogs and run-time conditions,
// button actions, cancel requests, triggers and the task list.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/testing/ScriptedEngine.h"
#include "plat/FileOps.h"

namespace {

using Calls = std::vector<std::string>;

// A button that makes a dialog keep its own buttons (no default ones).
const char kNext[] = "<Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button>";

// Attributes and body are pasted in unescaped, so callers bring their own inner quotes. With the
// defaults, plain("B") gives "<B ></B>"; the space before the empty attribute text stays.
std::string plain(const std::string& name, const std::string& attributes = "",
                  const std::string& body = "") {
  return "<" + name + " " + attributes + ">" + body + "</" + name + ">";
}

// Where the engine stands: "dialog.sub-dialog".
std::string position(FakeOsInstaller& e) {
  // A sub-dialog of -1 means the dialog itself is current, so "3.-1" is dialog 3 with no
  // sub-dialog and "1.0" is the first sub-dialog of dialog 1. Both numbers count from 0.
  return std::to_string(e.getCurrentDialog()) + "." + std::to_string(e.getCurrentSubDialog());
}

// The expected list is compared whole, so an extra, missing or reordered call fails, not just a
// wrong one.
TEST(EngineNavigation, GoToDialogTellsTheFrontEndInItsOrder) {
  ScriptedEngine s;
  CallTrace trace;
  s.load(ScriptedEngine::script(
      plain("First", "Retain=\"Logo;Title\"",
            std::string(kNext) +
                "<Trigger EvaluateOn=\"End\" Type=\"RunActions\" Value=\"LeaveFirst\"/>"
                "<Trigger EvaluateOn=\"Start\" Type=\"RunActions\" Value=\"EnterFirst\"/>") +
      plain("Second", "",
            "<Trigger EvaluateOn=\"Start;End\" Type=\"RunActions\" Value=\"Second\"/>")));
  // First has to be current before the move, because its Retain list and its End trigger take
  // effect when it is left. This happens before the trace is attached, which keeps the EnterFirst
  // action out of the list below.
  ASSERT_EQ(s.engine.goToDialog(0, &s.ui), 0);
  // The engine and the front end write into one trace. Separate ones would show each side's calls
  // but not how they interleave.
  s.engine.trace = &trace;
  s.ui.trace = &trace;
  trace.takeNew();
  EXPECT_EQ(s.engine.goToDialog(1, &s.ui), 0);
  // The old dialog is wound up first: its Retain text is split at the semicolon into two calls and
  // its fields are stored before its End action runs. The new dialog's Start action then runs
  // before anything of it is shown. Second's trigger lists both moments but runs once, since only
  // its Start is reached. leaveDialog carries 1, not the 0 of the dialog being left.
  EXPECT_EQ(trace.takeNew(),
            (Calls{"ui: retainElement(\"Logo\")", "ui: retainElement(\"Title\")",
                   "ui: storeDialogFields(0)", "ui: clearTasks()", "ui: closeSubDialog()",
                   "os: runActions(\"LeaveFirst\")", "os: runActions(\"Second\")",
                   "ui: leaveDialog(1)", "ui: showDialog(1)", "ui: showElements(1, -1, 1)",
                   "engine: activateDialog(1, -1) = 0"}));
  EXPECT_EQ(position(s.engine), "1.-1");
}

TEST(EngineNavigation, GoToSubDialogStoresItsFieldsAndMarksItsTaskCurrent) {
  ScriptedEngine s;
  CallTrace trace;
  s.load(ScriptedEngine::script(
      "<Steps Special=\"HasSubDialogs\">" + std::string(kNext) +
      "<TaskList><One CurrentLabel=\"one now\"/><Two CurrentLabel=\"two now\"/></TaskList>"
      "<SubDialogs><One Retain=\"Bar\"><Trigger EvaluateOn=\"End\" Type=\"RunActions\" "
      "Value=\"LeaveOne\"/></One><Two/></SubDialogs></Steps>"));
  s.engine.goToDialog(0, &s.ui);
  // Sub-dialog One must be current first, so that the next move has a sub-dialog to leave, with a
  // Retain list and an End trigger of its own.
  s.engine.goToSubDialog(0, 0, &s.ui);
  s.engine.trace = &trace;
  s.ui.trace = &trace;
  EXPECT_EQ(s.engine.goToSubDialog(0, 1, &s.ui), 0);
  // A move inside one dialog makes no clearTasks, closeSubDialog or leaveDialog call. The new task
  // is marked current (state 1) after LeaveOne has run and before the old sub-dialog is left. Task
  // One gets no call here: marking a left task as done is checked with goNext further down.
  EXPECT_EQ(trace.takeNew(),
            (Calls{"ui: retainElement(\"Bar\")", "ui: storeSubDialogFields(0, 0)",
                   "os: runActions(\"LeaveOne\")", "ui: setTaskState(\"Two\", \"two now\", 1)",
                   "ui: leaveSubDialog(0, 1)", "ui: showSubDialog(0, 1)",
                   "ui: showElements(0, 1, 1)", "engine: activateDialog(0, 1) = 0"}));
}

TEST(EngineNavigation, GoToChecksItsArguments) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("A", "", kNext) + plain("B")));
  // With two dialogs the valid numbers are 0 and 1, so -1 and 2 are the nearest values outside the
  // range on either side.
  EXPECT_EQ(s.engine.goToDialog(-1, &s.ui), -1);
  EXPECT_EQ(s.engine.goToDialog(2, &s.ui), -1);
  EXPECT_EQ(s.engine.goToDialog(0, nullptr), -1);
  EXPECT_EQ(s.engine.goToSubDialog(0, -1, &s.ui), -1);
  EXPECT_EQ(s.engine.goToSubDialog(0, 0, &s.ui), -1);  // A has no sub-dialogs
  EXPECT_EQ(s.engine.goToSubDialog(5, 0, &s.ui), -1);
  // Arguments are checked before the front end is told anything, so a refused move leaves the
  // screen as it was.
  EXPECT_TRUE(s.ui.calls.empty());
  EXPECT_EQ(s.engine.goNext(nullptr, 1), -1);
  EXPECT_EQ(s.engine.goBack(nullptr, 1), -1);
  EXPECT_EQ(s.engine.requestCancel(nullptr), -1);
}

TEST(EngineNavigation, ShiftDialogMovesBySignedSteps) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("A", "", kNext) + plain("B") + plain("C") + plain("D")));
  s.engine.goToDialog(3, &s.ui);
  s.forgetCalls();
  // Zero steps is a true no-op: the current dialog is not shown again and its triggers get no
  // second run through a repeated activation.
  s.engine.shiftDialog(&s.ui, 0);
  EXPECT_TRUE(s.ui.calls.empty());
  EXPECT_EQ(position(s.engine), "3.-1");
  // A negative count walks back and a positive one forward: 3 - 2 = 1, then 1 + 2 = 3.
  s.engine.shiftDialog(&s.ui, -2);
  EXPECT_EQ(position(s.engine), "1.-1");
  s.engine.shiftDialog(&s.ui, 2);
  EXPECT_EQ(position(s.engine), "3.-1");
  // No step count overflows when it is negated.
  s.engine.shiftDialog(&s.ui, INT_MIN);
  // INT_MIN has no positive counterpart in an int, so the step count can't simply be negated to
  // walk back. The walk runs off the front and ends the run, and the logged position is still 3,
  // -1, where it started.
  EXPECT_EQ(s.engine.isFinished(), 1);
  EXPECT_TRUE(
      s.log.hasLineContaining("ERROR: Bad dialog back shifting. Current dialog: 3, "
                              "current subdialog: -1"));
}

TEST(EngineNavigation, FinishDialogEndsTheRunWithoutMoving) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("A", "", kNext) + plain("Done", "Special=\"Finish\"") +
                                plain("After")));
  s.engine.goToDialog(1, &s.ui);
  s.forgetCalls();
  // Ending on a Finish dialog is a normal outcome: goNext returns 0, the error flag stays clear,
  // and After is never entered although it follows in the list.
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(s.engine.isFinished(), 1);
  EXPECT_EQ(position(s.engine), "1.-1");
  EXPECT_TRUE(s.ui.calls.empty());
  EXPECT_EQ(s.engine.hasErrors(), 0);

  // A walk of several steps that reaches the Finish dialog ends there: it is not left.
  ScriptedEngine w;
  w.load(ScriptedEngine::script(plain("A", "", kNext) + plain("Done", "Special=\"Finish\"") +
                                plain("After")));
  w.engine.goToDialog(0, &w.ui);
  // The first of the three steps lands on Done. The second finds a Finish dialog and ends the run,
  // so the third has no effect and After is not reached.
  EXPECT_EQ(w.engine.goNext(&w.ui, 3), 0);
  EXPECT_EQ(w.engine.isFinished(), 1);
  EXPECT_EQ(position(w.engine), "1.-1");
  EXPECT_EQ(w.engine.hasErrors(), 0);

  // A Finish sub-dialog ends it too.
  ScriptedEngine t;
  t.load(ScriptedEngine::script("<Steps Special=\"HasSubDialogs\">" + std::string(kNext) +
                                "<TaskList><One/><Two/></TaskList><SubDialogs><One "
                                "Special=\"Finish\"/><Two/></SubDialogs></Steps>" +
                                plain("After")));
  t.engine.goToDialog(0, &t.ui);
  t.engine.goToSubDialog(0, 0, &t.ui);
  EXPECT_EQ(t.engine.goNext(&t.ui, 1), 0);
  EXPECT_EQ(t.engine.isFinished(), 1);
  // The run ends inside the sub-dialog: neither Two, the next sub-dialog, nor the dialog After is
  // entered.
  EXPECT_EQ(position(t.engine), "0.0");
}

TEST(EngineNavigation, FalseConditionsArePassedOverBothWays) {
  ScriptedEngine s;
  // The conditions cover a plain "0", a comparison that comes out false, and an empty text on C,
  // which counts as true. Two false ones in a row show that the search goes on until a dialog can
  // be entered.
  s.load(ScriptedEngine::script(plain("A", "", kNext) + plain("Hidden", "Condition=\"0\"") +
                                plain("AlsoHidden", "Condition=\"1==2\"") +
                                plain("C", "Condition=\"\"") + plain("D")));
  s.engine.goToDialog(0, &s.ui);
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(position(s.engine), "3.-1");
  EXPECT_EQ(s.engine.goBack(&s.ui, 1), 0);
  EXPECT_EQ(position(s.engine), "0.-1");
  // Dialogs passed over don't use up steps. The first step goes from 0 to 3, the second from 3 to
  // 4; if hidden dialogs counted, two steps would end at 2.
  EXPECT_EQ(s.engine.goNext(&s.ui, 2), 0);
  EXPECT_EQ(position(s.engine), "4.-1");
  // The final position alone could not tell whether a hidden dialog was entered briefly on the
  // way. The log shows that neither was ever set, so their triggers had no chance to run.
  EXPECT_FALSE(s.log.hasLineContaining("Setting dialog \"Hidden\""));
  EXPECT_FALSE(s.log.hasLineContaining("Setting dialog \"AlsoHidden\""));

  // Stepping back into a dialog with sub-dialogs passes over its last sub-dialog when that one's
  // condition is false.
  ScriptedEngine t;
  t.load(ScriptedEngine::script("<Steps Special=\"HasSubDialogs\">" + std::string(kNext) +
                                "<TaskList><One/><Two/></TaskList><SubDialogs><One/>"
                                "<Two Condition=\"0\"/></SubDialogs></Steps>" +
                                plain("After", "", kNext)));
  t.engine.goToDialog(1, &t.ui);
  // Going back from After would normally enter Two, the last sub-dialog. Its condition is false,
  // so the search continues to One and the position is "0.0", still within the same step.
  EXPECT_EQ(t.engine.goBack(&t.ui, 1), 0);
  EXPECT_EQ(position(t.engine), "0.0");
  EXPECT_EQ(t.engine.hasErrors(), 0);
}

// A dialog with sub-dialogs whose condition is false runs none of them, forward or back: its
// sub-dialogs are the steps it guards (a declined licence copies and registers nothing).
TEST(EngineNavigation, ADialogWhoseConditionIsFalseRunsNoneOfItsSubDialogs) {
  // The second round gives Two a true condition of its own. That must not let it in while the
  // condition of the dialog around it is false.
  for (const char* subCondition : {"", "Condition=\"1\""}) {
    SCOPED_TRACE(subCondition);
    ScriptedEngine s;
    s.load(ScriptedEngine::script(
        plain("A", "", kNext) + "<Steps Special=\"HasSubDialogs\" Condition=\"0\">" +
        std::string(kNext) + "<TaskList><One/><Two/><Three/></TaskList><SubDialogs><One/><Two " +
        subCondition + "/><Three/></SubDialogs></Steps>" + plain("After", "", kNext) +
        plain("End")));
    s.engine.goToDialog(0, &s.ui);
    EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
    // Steps is dialog 1, so one step from 0 has to end at 2, and the step back from 2 has to end
    // at 0.
    EXPECT_EQ(position(s.engine), "2.-1");
    EXPECT_EQ(s.engine.goBack(&s.ui, 1), 0);
    EXPECT_EQ(position(s.engine), "0.-1");
    for (const char* name : {"Steps", "One", "Two", "Three"}) {
      EXPECT_FALSE(s.log.hasLineContaining("Setting dialog \"" + std::string(name) + "\"")) << name;
    }
    EXPECT_EQ(s.engine.hasErrors(), 0);
  }
}

TEST(EngineNavigation, AutoNextAndPostInstallArePassedInTheSameStep) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("A", "", kNext) + plain("Auto", "Special=\"AutoNext\"") +
                                plain("PostInstall") + plain("Stop") + plain("Beyond")));
  s.engine.guiFlag = 1;  // no config.xml
  s.engine.goToDialog(0, &s.ui);
  // One step enters Auto and PostInstall in turn and goes straight on to Stop, dialog 3. Unlike
  // dialogs with a false condition these are really set, as the log lines show. Beyond is there to
  // show that the walk stops at the first ordinary dialog.
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(position(s.engine), "3.-1");
  EXPECT_TRUE(s.log.hasLineContaining("Setting dialog \"Auto\" (1, -1)"));
  EXPECT_TRUE(s.log.hasLineContaining("Setting dialog \"PostInstall\" (2, -1)"));
  EXPECT_EQ(s.engine.postInstallDone, 1);
  // The whole list is compared, so the PostInstall actions must run exactly once.
  EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"PostInstall"});
}

TEST(EngineNavigation, RunningOffEitherEndFinishesWithAnError) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("A", "", kNext) + plain("B")));
  s.engine.goToDialog(1, &s.ui);
  // The return value is 0 even though there is no next dialog. The failure shows only in
  // hasErrors, isFinished and the log, so a caller can't rely on the result alone.
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_TRUE(s.log.hasLineContaining(
      "ERROR: Bad dialog next shifting. Current dialog: 1, current subdialog: -1"));
  EXPECT_EQ(s.engine.hasErrors(), 1);
  EXPECT_EQ(s.engine.isFinished(), 1);
  // The position stays on the last valid dialog instead of moving past the end of the list.
  EXPECT_EQ(position(s.engine), "1.-1");
  // While finished, goNext does nothing at all.
  s.forgetCalls();
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_TRUE(s.ui.calls.empty());

  ScriptedEngine t;
  t.load(ScriptedEngine::script(plain("A", "", kNext) + plain("B")));
  t.engine.goToDialog(0, &t.ui);
  EXPECT_EQ(t.engine.goBack(&t.ui, 1), 0);
  EXPECT_TRUE(t.log.hasLineContaining(
      "ERROR: Bad dialog back shifting. Current dialog: 0, current subdialog: -1"));
  EXPECT_EQ(t.engine.hasErrors(), 1);
  EXPECT_EQ(t.engine.isFinished(), 1);
}

// Three tasks; the middle one has no sub-dialog, so sub-dialog 1 belongs to task 2.
const char kSteps[] =
    "<Steps Special=\"HasSubDialogs\"><Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button>"
    "<TaskList><One CurrentLabel=\"one\" FinishLabel=\"one done\" UnreachedLabel=\"one later\"/>"
    "<Gap CurrentLabel=\"gap\"/>"
    "<Three CurrentLabel=\"three\" FinishLabel=\"three done\"/></TaskList>"
    "<SubDialogs><One/><Three/></SubDialogs></Steps>";

TEST(EngineNavigation, TaskStatesFollowTheSubDialogsForwardAndBack) {
  ScriptedEngine s;
  // The dialog with the tasks is number 1, with a plain dialog on each side. Its tasks are
  // numbered 0 to 2 but its sub-dialogs only 0 and 1, so the two numbers can't be used for each
  // other.
  s.load(ScriptedEngine::script(plain("A", "", kNext) + kSteps + plain("End")));
  s.engine.goToDialog(0, &s.ui);
  s.engine.goNext(&s.ui, 1);
  EXPECT_EQ(position(s.engine), "1.0");
  s.newCalls();

  s.engine.goNext(&s.ui, 1);
  EXPECT_EQ(position(s.engine), "1.1");
  Calls calls = s.newCalls();
  ASSERT_GE(calls.size(), 2u);
  // The task being left is closed before anything else is sent: it gets its FinishLabel and state
  // 2, done.
  EXPECT_EQ(calls[0], "setTaskState(\"One\", \"one done\", 2)");
  EXPECT_TRUE(s.called("setTaskState(\"Three\", \"three\", 1)"));
  // Gap has no sub-dialog and is stepped over without ever being shown as current. Its stored
  // state stays unreached, as checked below.
  EXPECT_FALSE(s.called("setTaskState(\"Gap\", \"gap\", 1)"));
  // getTask takes the task number, here 2, although the sub-dialog of Three is number 1. The
  // pointer is used again after goBack, so it relies on the entry being updated in place.
  TaskSpec* three = s.engine.getTask(1, 2);
  EXPECT_EQ(three->state, kTaskCurrent);
  EXPECT_EQ(s.engine.getTask(1, 1)->state, kTaskUnreached);

  s.engine.goBack(&s.ui, 1);
  EXPECT_EQ(position(s.engine), "1.0");
  calls = s.newCalls();
  ASSERT_FALSE(calls.empty());
  // Going back returns the task left to unreached (0), not done. Three has no UnreachedLabel, so
  // its CurrentLabel is shown instead.
  EXPECT_EQ(calls[0], "setTaskState(\"Three\", \"three\", 0)");
  EXPECT_EQ(three->state, kTaskUnreached);

  // Once a step failed, the task left is done with errors.
  s.engine.errorFlag = 1;
  s.engine.goNext(&s.ui, 1);
  // The label is still the FinishLabel; only the state differs, 3 in place of 2.
  EXPECT_EQ(s.newCalls()[0], "setTaskState(\"One\", \"one done\", 3)");
  EXPECT_EQ(s.engine.getTask(1, 0)->state, kTaskDoneWithErrors);
}

TEST(EngineNavigation, SubDialogConditionsArePassedOverAndBackEntersTheLastSubDialog) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      plain("A", "", kNext) +
      "<Steps Special=\"HasSubDialogs\"><TaskList><One/><Two/><Three/></TaskList><SubDialogs>"
      "<One/><Two Condition=\"0\"/><Three/></SubDialogs></Steps>" +
      plain("End")));
  s.engine.goToDialog(0, &s.ui);
  s.engine.goNext(&s.ui, 1);
  // The first goNext entered the dialog at its first sub-dialog, 1.0. This one passes over Two and
  // ends at 1.2.
  s.engine.goNext(&s.ui, 1);
  EXPECT_EQ(position(s.engine), "1.2");
  s.engine.goNext(&s.ui, 1);
  EXPECT_EQ(position(s.engine), "2.-1");
  // Stepping back from End goes to the last sub-dialog, 1.2, and not to the dialog itself or to
  // its first sub-dialog.
  s.engine.goBack(&s.ui, 1);
  EXPECT_EQ(position(s.engine), "1.2");
  s.engine.goBack(&s.ui, 1);
  EXPECT_EQ(position(s.engine), "1.0");
}

TEST(EngineNavigation, ADialogWhoseTasksFoundNoSubDialogIsNavigatedAsAPlainOne) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      plain("A", "", kNext) +
      "<Steps Special=\"HasSubDialogs\"><TaskList><One/></TaskList><SubDialogs><one/></SubDialogs>"
      "</Steps>" +
      plain("End")));
  // Task One and sub-dialog one differ only in case, and names are matched case-sensitively, so
  // the task finds nothing. The error is logged on loading, before any navigation.
  EXPECT_TRUE(
      s.log.hasLineContaining("ERROR: None of the tasks of dialog \"Steps\" has a "
                              "sub-dialog; it is navigated as a plain dialog"));
  s.engine.goToDialog(0, &s.ui);
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(position(s.engine), "1.-1");
  EXPECT_EQ(s.engine.evaluateDialogCondition(&s.ui), 2);
  // There is no current sub-dialog here and the task has none either, so the refresh has to cope
  // with a task that can't be matched to a position.
  s.engine.refreshTaskStates(&s.ui);
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(position(s.engine), "2.-1");
  EXPECT_EQ(s.engine.goBack(&s.ui, 1), 0);
  EXPECT_EQ(position(s.engine), "1.-1");
  EXPECT_EQ(s.engine.goBack(&s.ui, 1), 0);
  EXPECT_EQ(position(s.engine), "0.-1");
  // The ERROR line written on loading doesn't raise the error flag; navigating such a dialog
  // counts as a normal run.
  EXPECT_EQ(s.engine.hasErrors(), 0);
}

TEST(EngineNavigation, ButtonActionTexts) {
  // The prefix is matched in any case, and everything after the first colon is one tag, so
  // "Run:Tools:More" runs "Tools:More". A text that merely begins with cancel, such as "cancelX",
  // already asks for a cancel, while an unknown word such as "Help" does nothing.
  struct Case {
    const char* action;
    std::vector<std::string> tags;  // actions run
    bool cancelAsked;
    const char* warning;
  } cases[] = {
      {"Run:", {}, false, "WARNING: Empty action tag in a button!"},
      {"run:Tools", {"Tools"}, false, nullptr},
      {"Run:Tools:More", {"Tools:More"}, false, nullptr},
      {"cancelX", {}, true, nullptr},
      {"CANCEL;[A]='1'", {}, true, nullptr},
      {"Help", {}, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ScriptedEngine s;
    s.load(ScriptedEngine::script(plain("A", "", kNext)));
    s.engine.doButtonAction(&s.ui, c.action);
    EXPECT_EQ(s.engine.actionTags, c.tags);
    EXPECT_EQ(s.called("confirmCancel()"), c.cancelAsked);
    if (c.warning) {
      EXPECT_TRUE(s.log.hasLineContaining(c.warning));
    }
    // This matters for the row "CANCEL;[A]='1'": once the text is taken as a cancel, the
    // assignment after it is not carried out.
    EXPECT_EQ(s.value("A"), "<undefined>");
  }

  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("A", "", kNext)));
  // Assignments are separated by semicolons, and the empty pieces from ";;" and the trailing ";"
  // are ignored. The single quotes are not part of the stored value.
  s.engine.doButtonAction(&s.ui, "[FIRST]='1';;[SECOND]='two';");
  EXPECT_EQ(s.value("FIRST"), "1");
  EXPECT_EQ(s.value("SECOND"), "two");
  s.engine.doButtonAction(&s.ui, "[CUSTOMIZE]='0'");
  EXPECT_EQ(s.value("CUSTOMIZE"), "0");
  s.engine.doButtonAction(&s.ui, nullptr);
  // Neither the assignments nor the null action make any front end call.
  EXPECT_TRUE(s.ui.calls.empty());
}

TEST(EngineNavigation, CancelNeedsTheFrontEndsConsent) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("A", "", kNext)));
  s.ui.cancelAnswer = 0;
  // requestCancel returns 0 whether the user agrees or refuses. Only isAborted tells the two
  // apart.
  EXPECT_EQ(s.engine.requestCancel(&s.ui), 0);
  EXPECT_EQ(s.engine.isAborted(), 0);
  s.ui.cancelAnswer = 1;
  EXPECT_EQ(s.engine.requestCancel(&s.ui), 0);
  EXPECT_EQ(s.engine.isAborted(), 1);
}

TEST(EngineNavigation, TriggersRunByMomentAndConditionAndWarnWithoutStopping) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      plain("A", "",
            std::string(kNext) +
                "<Trigger EvaluateOn=\"Start\" Type=\"VarReset\" Variable=\"NOPE\"/>"
                "<Trigger EvaluateOn=\"Start\" Variable=\"COPY\" Value=\"[SOURCE]-[MISSING]\"/>"
                "<Trigger EvaluateOn=\"Start\" Variable=\"SKIPPED\" Value=\"x\" Condition=\"0\"/>"
                "<Trigger EvaluateOn=\"End\" Variable=\"LATE\" Value=\"x\"/>"
                "<Trigger EvaluateOn=\"Start\" Type=\"FileCheck\" Variable=\"FOUND\" "
                "Value=\"C:/Program Files/[SUB]\"/>"
                "<Trigger EvaluateOn=\"Start\" Type=\"FileCheck\" Variable=\"LOST\" "
                "Value=\"C:\\nowhere\\file\"/>"
                "<Trigger EvaluateOn=\"Start\" Type=\"DebugExpression\" Value=\"\"/>"
                "<Trigger EvaluateOn=\"Start\" Type=\"DebugExpression\" Value=\"src=[SOURCE]\"/>"
                "<Trigger EvaluateOn=\"Start\" Type=\"RunActions\" Value=\"[SOURCE]\"/>"
                "<Trigger EvaluateOn=\"Dynamic\" Type=\"VarRecalculation\" Variable=\"BASE\"/>"),
      "<Value Name=\"SOURCE\" DataType=\"value\">src</Value>"
      "<Value Name=\"SUB\" DataType=\"value\">Tarn</Value>"
      "<Value Name=\"FOUND\" DataType=\"value\">none</Value>"
      "<Value Name=\"LOST\" DataType=\"value\">default</Value>"
      "<Value Name=\"BASE\" DataType=\"value\">one</Value>"
      "<Value Name=\"DERIVED\" DataType=\"value\" Recalculate=\"1\">$BASE-x</Value>"));
  plat::createDirectory("C:\\Program Files\\Tarn");
  // LOST now has a current value that differs from its default, so the check below can tell a
  // reset from a value left alone.
  s.engine.setVariable("LOST", "changed");
  // A default that differs from what the template gives: the missing file brings the default back.
  s.engine.setVariableDefault("LOST", "lost default");
  s.engine.runTriggers(&s.ui, kTriggerStart, 0, -1);
  // This trigger comes first in the list, so the results below also show that a warning doesn't
  // stop the triggers after it.
  EXPECT_TRUE(s.log.hasLineContaining("WARNING: Trying to reset non-existent variable: NOPE"));
  // A known name in brackets is replaced by its value, while an unknown one stays in the text as
  // written, brackets included.
  EXPECT_EQ(s.value("COPY"), "src-[MISSING]");
  EXPECT_EQ(s.value("SKIPPED"), "<undefined>");
  EXPECT_EQ(s.value("LATE"), "<undefined>");
  // FileCheck stores the path it found, with [SUB] expanded and the forward slashes turned into
  // backslashes. A directory counts as found, as created above.
  EXPECT_EQ(s.value("FOUND"), "C:\\Program Files\\Tarn");
  EXPECT_EQ(s.value("LOST"), "lost default");
  EXPECT_TRUE(s.log.hasLineContaining("WARNING: Empty debug trigger in dialog (0, -1)"));
  EXPECT_TRUE(s.log.hasLineContaining("DEBUG: Dlg (0, -1) trigger expanded value: src=src"));
  // Unlike the other trigger values, the one for RunActions is handed on unexpanded: the tag is
  // the literal "[SOURCE]", not "src".
  EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"[SOURCE]"});

  // A recalculation trigger rebuilds the flagged variables.
  s.engine.variables.at(s.engine.getVariable("BASE", nullptr, 0)).value = "two";
  s.engine.runTriggers(&s.ui, kTriggerDynamic, 0, -1);
  EXPECT_EQ(s.value("DERIVED"), "two-x");

  // Positions outside the lists run nothing; an unknown type only warns.
  s.engine.runTriggers(&s.ui, ~0u, 5, -1);
  s.engine.runTriggers(&s.ui, ~0u, 0, 0);
  s.engine.dialogs.at(0).triggers.append(TriggerSpec(kTriggerEnd, 9, "V", "x", "", 0));
  s.engine.runTriggers(&s.ui, kTriggerEnd, 0, -1);
  EXPECT_TRUE(s.log.hasLineContaining("WARNING: Unrecognized trigger type (9)"));
  EXPECT_EQ(s.value("LATE"), "x");
}

TEST(EngineNavigation, EvaluateDialogConditionWithoutARunTimeCondition) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      plain("A", "", kNext), "<Value Name=\"DLG_CONDITION\" DataType=\"value\">untouched</Value>"));
  s.engine.goToDialog(0, &s.ui);
  // Entering the dialog has just set the variable to "0", so the marker text has to be put back
  // before the evaluation; otherwise the check below would compare against the wrong value.
  s.engine.setVariable("DLG_CONDITION", "untouched");
  // The result 2 stands for a dialog without a run-time condition, and in that case the variable
  // is not written.
  EXPECT_EQ(s.engine.evaluateDialogCondition(&s.ui), 2);
  EXPECT_EQ(s.value("DLG_CONDITION"), "untouched");
  // Activation sets it to "0".
  s.engine.goToDialog(0, &s.ui);
  EXPECT_EQ(s.value("DLG_CONDITION"), "0");
}

TEST(EngineNavigation, TaskLabelsAndTheDisabledState) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      "<Steps Special=\"HasSubDialogs\">" + std::string(kNext) +
          "<TaskList><Full CurrentLabel=\"now\" FinishLabel=\"done\" UnreachedLabel=\"later\" "
          "EnableCondition=\"[ON]==1\"/><Bare CurrentLabel=\"bare\"/></TaskList>"
          "<SubDialogs><Full/><Bare/></SubDialogs></Steps>",
      "<Value Name=\"ON\" DataType=\"value\">0</Value>"));
  // The rows run in order on one engine and build on each other: a disabled state is only shown,
  // so storedAfter there is what the row before left. The false EnableCondition of Full turns only
  // the unreached state into 4; current and done states are shown as asked. Bare has just a
  // CurrentLabel, which stands in for the other two.
  struct Case {
    int task;
    int state;
    const char* shown;
    int storedAfter;
  } cases[] = {
      {0, kTaskUnreached, "setTaskState(\"Full\", \"later\", 4)", kTaskUnreached},
      {0, kTaskCurrent, "setTaskState(\"Full\", \"now\", 1)", kTaskCurrent},
      {0, kTaskDone, "setTaskState(\"Full\", \"done\", 2)", kTaskDone},
      {0, kTaskDisabled, "setTaskState(\"Full\", \"later\", 4)", kTaskDone},  // not stored
      {0, kTaskDoneWithErrors, "setTaskState(\"Full\", \"done\", 3)", kTaskDoneWithErrors},
      {1, kTaskUnreached, "setTaskState(\"Bare\", \"bare\", 0)", kTaskUnreached},
      {1, kTaskDone, "setTaskState(\"Bare\", \"bare\", 2)", kTaskDone},
      {1, kTaskDisabled, "setTaskState(\"Bare\", \"bare\", 4)", kTaskDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(s.engine.setTaskState(&s.ui, 0, c.task, c.state), 0);
    EXPECT_EQ(s.newCalls(), Calls{c.shown});
    EXPECT_EQ(s.engine.getTask(0, c.task)->state, c.storedAfter);
  }
  EXPECT_EQ(s.engine.setTaskState(nullptr, 0, 0, 1), -1);
  EXPECT_EQ(s.engine.setTaskState(&s.ui, 3, 0, 1), -1);
  // A task number outside the list is ignored with result 0, whereas a missing front end or an
  // unknown dialog gives -1. None of the three reaches the front end.
  EXPECT_EQ(s.engine.setTaskState(&s.ui, 0, 7, 1), 0);
  EXPECT_TRUE(s.newCalls().empty());
}

TEST(EngineNavigation, RefreshShowsTheTasksAheadByTheirEnableCondition) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      "<Steps Special=\"HasSubDialogs\">" + std::string(kNext) +
          "<TaskList><One CurrentLabel=\"one\" EnableCondition=\"0\"/><Gap CurrentLabel=\"gap\" "
          "EnableCondition=\"0\"/><Three CurrentLabel=\"three\" EnableCondition=\"[ON]==1\"/>"
          "<Four CurrentLabel=\"four\"/></TaskList>"
          "<SubDialogs><One/><Three/><Four/></SubDialogs></Steps>",
      "<Value Name=\"ON\" DataType=\"value\">1</Value>"));
  s.engine.goToDialog(0, &s.ui);
  s.newCalls();
  // On the dialog itself every task counts.
  EXPECT_EQ(s.engine.refreshTaskStates(&s.ui), 0);
  // Four has no EnableCondition and so gets no call. One and Gap are shown disabled (4), and Three
  // is shown as unreached (0) because ON is "1".
  EXPECT_EQ(s.newCalls(),
            (Calls{"setTaskState(\"One\", \"one\", 4)", "setTaskState(\"Gap\", \"gap\", 4)",
                   "setTaskState(\"Three\", \"three\", 0)"}));
  // On sub-dialog 1 (task "Three"), only the tasks after its own.
  s.engine.goToSubDialog(0, 1, &s.ui);
  s.engine.setVariable("ON", "0");
  s.newCalls();
  s.engine.refreshTaskStates(&s.ui);
  // Three's condition is false by now, but it is the current task and is left alone. Only Four
  // lies ahead, and it has no condition, so no call is made.
  EXPECT_TRUE(s.newCalls().empty());
  s.engine.goToSubDialog(0, 0, &s.ui);
  s.newCalls();
  s.engine.refreshTaskStates(&s.ui);
  // From One, the tasks ahead are Gap, Three and Four. One's own condition is "0" as well, yet it
  // gets no call because it is the current task.
  EXPECT_EQ(s.newCalls(),
            (Calls{"setTaskState(\"Gap\", \"gap\", 4)", "setTaskState(\"Three\", \"three\", 4)"}));
  EXPECT_EQ(s.engine.getTask(0, 2)->state, kTaskCurrent);  // shown disabled, stored as it was
}

}  // namespace
