// TEMPORARY stand-in for both front ends (ConsoleUI and WxGUI), until the front ends
// (installer/ui) are built.
//
// It takes the engine through its start-up like a real front end and then, instead of showing the
// dialogs, prints one line on standard output (unless quiet) naming the product and what start-up
// read, and reports that nothing was installed or uninstalled: its run ends with 1, so the program
// exits with -1.
#pragma once

#include "ui/InstallerUI.h"

class Installer;

class StandInFrontEnd : public InstallerUI {
 public:
  StandInFrontEnd(int uninstall, int graphical, int ignoreErrors, int quiet)
      : uninstall_(uninstall), graphical_(graphical), ignoreErrors_(ignoreErrors), quiet_(quiet) {}

  void setEngine(Installer* engine) { engine_ = engine; }
  // As GenericUI::createInputProvider answers: the unattended words and a configuration file set
  // the automated flag; 0.
  int createInputProvider(const char* word, bool* automated);

  int run() override;
  int end() override { return 0; }
  int showDialog(int) override { return 0; }
  int showSubDialog(int, int) override { return 0; }
  int updateButtonsFromState(int, int) override { return 0; }
  int refreshDialog(int, int, int, bool) override { return 0; }
  int reloadFields(int, int) override { return 0; }
  int updateElementVisibility() override { return 0; }
  void showElements(int, int, bool) override {}
  int leaveDialog(int) override { return 0; }
  int leaveSubDialog(int, int) override { return 0; }
  int storeDialogFields(int) override { return 0; }
  int storeSubDialogFields(int, int) override { return 0; }
  int clearTasks() override { return 0; }
  int closeSubDialog() override { return 0; }
  int retainElement(const char*) override { return 0; }
  int confirmCancel() override { return 1; }
  int enableButtons(bool) override { return 0; }
  void pumpEvents() override {}
  int setOverallProgress(int) override { return 0; }
  int setCurrentProgress(int) override { return 0; }
  int setStatusText(const char*) override { return 0; }
  int pumpEventsNow() override { return 0; }
  int addLogLine(const char* text, bool flush) override;
  void clearLog() override {}
  int messageBox(const char* text, int kind) override;
  int isGraphical() override { return graphical_; }
  int ignoreErrors() override { return graphical_ ? 0 : ignoreErrors_; }
  int setTaskState(const char*, const char*, int) override { return 0; }

 private:
  Installer* engine_ = nullptr;
  int uninstall_;
  int graphical_;
  int ignoreErrors_;
  int quiet_;
};
