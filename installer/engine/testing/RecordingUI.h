// A front end for tests: records every InstallerUI call in order as one line of text, and answers
// with scripted values.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/testing/CallTrace.h"
#include "engine/InstallerUI.h"

class RecordingUI : public InstallerUI {
 public:
  // Calls in order, each as "name(arguments)"; texts in double quotes, a null text as null.
  std::vector<std::string> calls;

  // Scripted answers.
  int graphical = 0;                      // isGraphical
  int ignoreErrorsFlag = 0;               // ignoreErrors
  int cancelAnswer = 0;                   // confirmCancel
  std::deque<int> messageBoxAnswers;      // messageBox, in order; 1 when none is left
  std::function<int()> onRun;             // run; 0 when not set
  CallTrace* trace = nullptr;             // when set, every call also goes there as "ui: ..."
  std::function<void()> onPumpEventsNow;  // called by pumpEventsNow after recording it

  // The calls whose line starts with the prefix (for instance "addLogLine(").
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;
  // The calls joined by "\n".
  std::string transcript() const;

  int run() override;
  int end() override;
  int showDialog(int dialog) override;
  int showSubDialog(int dialog, int subDialog) override;
  int updateButtonsFromState(int dialog, int subDialog) override;
  int refreshDialog(int dialog, int subDialog, int updateFlags, bool focusDefault) override;
  int reloadFields(int dialog, int subDialog) override;
  int updateElementVisibility() override;
  void showElements(int dialog, int subDialog, bool show) override;
  int leaveDialog(int dialog) override;
  int leaveSubDialog(int dialog, int subDialog) override;
  int storeDialogFields(int dialog) override;
  int storeSubDialogFields(int dialog, int subDialog) override;
  int clearTasks() override;
  int closeSubDialog() override;
  int retainElement(const char* name) override;
  int confirmCancel() override;
  int enableButtons(bool enable) override;
  void pumpEvents() override;
  int setOverallProgress(int percent) override;
  int setCurrentProgress(int percent) override;
  int setStatusText(const char* text) override;
  int pumpEventsNow() override;
  int addLogLine(const char* text, bool flush) override;
  void clearLog() override;
  int messageBox(const char* text, int kind) override;
  int beginStatusLine() override;
  int endStatusLine() override;
  int isGraphical() override;
  int ignoreErrors() override;
  int setTaskState(const char* name, const char* label, int state) override;
  void showHelp() override;

 private:
  void record(const std::string& line) {
    calls.push_back(line);
    if (trace) trace->add("ui: " + line);
  }
};

// A text argument as the transcript shows it: in double quotes, or null.
std::string quotedOrNull(const char* text);
