#include "NavigationCommands.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/ReportList.h"
#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "tutils/FileOpen.h"
#include "tutils/PathText.h"

namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool readInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

// Reads n integers from the words; false when there are not exactly n.
bool readInts(const std::string& text, std::vector<int>* values, size_t n) {
  std::vector<std::string> w = words(text);
  if (w.size() != n) return false;
  values->assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!readInt(w[i], &(*values)[i])) return false;
  }
  return true;
}

std::string withoutAmpersands(const char* label) {
  std::string out;
  for (const char* p = label; *p; ++p) {
    if (*p != '&') out.push_back(*p);
  }
  return out;
}

// The button with that label on the page shown: the sub-dialog's first, then the dialog's.
const ButtonSpec* findButton(FakeOsInstaller& engine, const std::string& label) {
  const int dialog = engine.getCurrentDialog();
  const int sub = engine.getCurrentSubDialog();
  std::vector<int> owners;
  if (sub >= 0) owners.push_back(sub);
  owners.push_back(-1);
  for (int owner : owners) {
    const int count = engine.getButtonCount(dialog, owner);
    for (int i = 0; i < count; ++i) {
      const ButtonSpec* button = engine.getButton(dialog, i, owner);
      if (button && withoutAmpersands(button->label) == label) return button;
    }
  }
  return nullptr;
}

// The console front end's loop: the current dialog entered, then one step after another.
int walk(NavigationHarness& h, int maxSteps) {
  int result = h.engine.goToDialog(h.engine.getCurrentDialog(), &h.ui);
  if (h.engine.isAborted()) return 0;
  for (int step = 0; step < maxSteps; ++step) {
    if (h.engine.isFinished() || h.engine.isAborted()) return 0;
    result = h.engine.goNext(&h.ui, 1);
    if (result != 0) return result;
  }
  h.out << "walk: stopped after " << maxSteps << " steps\n";
  return result;
}

}  // namespace

bool isNavigationCommand(const std::string& command) {
  static const char* const kCommands[] = {
      "load",     "goto",    "gosub",     "next",         "back",         "shift",
      "action",   "click",   "cancel",    "dlgcond",      "refresh",      "taskstate",
      "triggers", "walk",    "position",  "reports",      "answer",       "fake",
      "running",  "stopapp", "installed", "installerdir", "uninstallrun",
  };
  for (const char* known : kCommands) {
    if (command == known) return true;
  }
  return false;
}

bool runNavigationCommand(NavigationHarness& h, const std::string& command,
                          const std::string& rest) {
  FakeOsInstaller& e = h.engine;
  RecordingUI* ui = &h.ui;
  ui->graphical = e.guiFlag;
  std::vector<int> n;

  if (command == "load") {
    if (!rest.empty() && rest != "uninstall") return false;
    e.dialogs.clear();
    const int product = e.readProductDesc();
    const int dialogs = e.readDialogs(!rest.empty());
    e.readControlVariables();
    e.readExcludedVariables();
    const int defaults = e.loadDefaultValues(ui);
    e.currentDialog = 0;
    e.currentSubDialog = -1;
    h.out << "load: " << product << " " << dialogs << " " << defaults << "\n";
  } else if (command == "goto") {
    if (!readInts(rest, &n, 1)) return false;
    h.out << "goto " << rest << ": " << e.goToDialog(n[0], ui) << "\n";
  } else if (command == "gosub") {
    if (!readInts(rest, &n, 2)) return false;
    h.out << "gosub " << rest << ": " << e.goToSubDialog(n[0], n[1], ui) << "\n";
  } else if (command == "next" || command == "back") {
    int steps = 1;
    if (!rest.empty() && !readInt(rest, &steps)) return false;
    const int result = command == "next" ? e.goNext(ui, steps) : e.goBack(ui, steps);
    h.out << command << " " << steps << ": " << result << "\n";
  } else if (command == "shift") {
    if (!readInts(rest, &n, 1)) return false;
    e.shiftDialog(ui, n[0]);
    h.out << "shift " << n[0] << "\n";
  } else if (command == "action") {
    e.doButtonAction(ui, rest.c_str());
    h.out << "action " << rest << "\n";
  } else if (command == "click") {
    const ButtonSpec* found = findButton(e, rest);
    if (!found) {
      h.out << "click " << rest << ": no such button\n";
      return true;
    }
    // A front end runs the button's action and then moves by its shift.
    const ButtonSpec button = *found;
    h.out << "click " << rest << "\n";
    if (button.flags & kButtonAction) e.doButtonAction(ui, button.action);
    if ((button.flags & kButtonDialogShift) && !e.isAborted())
      e.shiftDialog(ui, button.dialogShift);
  } else if (command == "cancel") {
    h.out << "cancel: " << e.requestCancel(ui) << "\n";
  } else if (command == "dlgcond") {
    h.out << "dlgcond: " << e.evaluateDialogCondition(ui) << "\n";
  } else if (command == "refresh") {
    h.out << "refresh: " << e.refreshTaskStates(ui) << "\n";
  } else if (command == "taskstate") {
    if (!readInts(rest, &n, 3)) return false;
    h.out << "taskstate " << rest << ": " << e.setTaskState(ui, n[0], n[1], n[2]) << "\n";
  } else if (command == "triggers") {
    if (!readInts(rest, &n, 3)) return false;
    e.runTriggers(ui, static_cast<unsigned>(n[0]), n[1], n[2]);
    h.out << "triggers " << rest << "\n";
  } else if (command == "walk") {
    int maxSteps = 50;
    if (!rest.empty() && !readInt(rest, &maxSteps)) return false;
    h.out << "walk: " << walk(h, maxSteps) << "\n";
  } else if (command == "position") {
    h.out << "position: dialog " << e.getCurrentDialog() << ", sub-dialog "
          << e.getCurrentSubDialog() << ", run state " << e.getRunState() << ", finished "
          << e.isFinished() << ", aborted " << e.isAborted() << ", errors " << e.hasErrors()
          << "\n";
  } else if (command == "reports") {
    h.out << "reports: " << e.reportList->count() << "\n";
    for (int i = 0; i < e.reportList->count(); ++i) {
      char line[TUtils::kPathBufferSize] = {};
      int size = sizeof line;
      e.reportList->line(i, line, &size);
      h.out << "  report: " << line << "\n";
    }
  } else if (command == "answer") {
    std::vector<std::string> w = words(rest);
    int value = 0;
    if (w.size() != 2 || !readInt(w[1], &value)) return false;
    if (w[0] == "cancel") {
      ui->cancelAnswer = value;
    } else if (w[0] == "ignore") {
      ui->ignoreErrorsFlag = value;
    } else {
      return false;
    }
    h.out << "answer " << rest << "\n";
  } else if (command == "fake") {
    // fake install|uninstall|legacy RESULT, fake report LINE, fake throw STEP [std] MESSAGE
    const size_t space = rest.find(' ');
    const std::string what = rest.substr(0, space);
    const std::string arg = space == std::string::npos ? std::string() : rest.substr(space + 1);
    int value = 0;
    if (what == "install" && readInt(arg, &value)) {
      e.installResult = value;
    } else if (what == "uninstall" && readInt(arg, &value)) {
      e.uninstallResult = value;
    } else if (what == "legacy" && readInt(arg, &value)) {
      e.uninstallLegacyResult = value;
    } else if (what == "report" && !arg.empty()) {
      e.installReportLines.push_back(arg);
    } else if (what == "throw") {
      std::vector<std::string> w = words(arg);
      if (w.empty()) return false;
      e.throwIn = w[0];
      std::string message = arg.substr(arg.find(w[0]) + w[0].size());
      e.throwStd = w.size() > 1 && w[1] == "std";
      if (e.throwStd) message = message.substr(message.find("std") + 3);
      while (!message.empty() && message[0] == ' ') message.erase(0, 1);
      if (!message.empty()) e.throwMessage = message;
    } else {
      return false;
    }
    h.out << "fake " << rest << "\n";
  } else if (command == "running" || command == "stopapp") {
    // running NAME [FOLDER]; stopapp NAME
    const size_t space = rest.find(' ');
    const std::string name = rest.substr(0, space);
    if (name.empty()) return false;
    if (command == "running") {
      e.runningApps.push_back({name, space == std::string::npos ? "" : rest.substr(space + 1)});
    } else {
      for (size_t i = 0; i < e.runningApps.size(); ++i) {
        if (e.runningApps[i].exeName == name) {
          e.runningApps.erase(e.runningApps.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    h.out << command << " " << rest << "\n";
  } else if (command == "installed") {
    // installed VIEW32 PUBLISHER|NAME
    const size_t space = rest.find(' ');
    int view32 = 0;
    if (space == std::string::npos || !readInt(rest.substr(0, space), &view32)) return false;
    const std::string names = rest.substr(space + 1);
    const size_t bar = names.find('|');
    if (bar == std::string::npos) return false;
    e.installedProducts.push_back({names.substr(bar + 1), names.substr(0, bar), view32});
    h.out << "installed " << rest << "\n";
  } else if (command == "installerdir") {
    e.setInstallerDir(rest.c_str());
    h.out << "installerdir " << rest << "\n";
  } else if (command == "uninstallrun") {
    // The action log (a Windows path) opened as the engine's: from now on this run uninstalls.
    plat::closeFile(e.actionLog);
    e.actionLog = TUtils::fopenUtf8(rest.c_str(), "rb");
    h.out << "uninstallrun " << rest << ": " << (e.actionLog ? 0 : -1) << "\n";
  } else {
    return false;
  }
  return true;
}
