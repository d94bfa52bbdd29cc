/*
 * Turns one-line text commands into calls on the fake engine and prints the outcome of each. A
 * table maps a command name to a handler, which parses the rest of the line, calls the engine or
 * changes the scripted state of the fakes, and writes a result line. What the engine returns is
 * only printed; a handler's own false means the arguments were unreadable, and the harness then
 * stops. Engine and front end outlive a single command, so positions, scripted answers and fake
 * programs carry over to the commands that follow.
 */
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

// Runs of blanks count as one separator and blanks at either end vanish, so an empty or blank text
// gives an empty list.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Accepts a decimal number only when it reaches to the end of the text: "12" is read, while "12x",
// "-" and an empty text are refused. On refusal the target keeps its old value, which lets callers
// set a default beforehand.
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
  // Surplus words are refused as well as missing ones, so a mistyped command stops the run and
  // does not act on half of its arguments.
  if (w.size() != n) return false;
  values->assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!readInt(w[i], &(*values)[i])) return false;
  }
  return true;
}

// Drops the accelerator marks, so a script can write Next for a button labelled "&Next >" only if
// it also gives the rest: the match is with "Next >". A doubled ampersand disappears entirely. The
// label must not be null.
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
  // The owner -1 stands for the dialog itself and any other value for one of its sub-dialogs.
  // Since the first match wins, a sub-dialog's button hides a button of the dialog with the same
  // label.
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
  // This result is returned only when no step is allowed (a maximum of 0 or less); otherwise the
  // first step overwrites it.
  int result = h.engine.goToDialog(h.engine.getCurrentDialog(), &h.ui);
  if (h.engine.isAborted()) return 0;
  for (int step = 0; step < maxSteps; ++step) {
    // Tested before each step, so a run that has already ended is not pushed further and counts as
    // success, with result 0.
    if (h.engine.isFinished() || h.engine.isAborted()) return 0;
    result = h.engine.goNext(&h.ui, 1);
    // A non-zero result ends the loop at once and becomes the result of the walk, so later steps
    // do not run on top of a failure.
    if (result != 0) return result;
  }
  h.out << "walk: stopped after " << maxSteps << " steps\n";
  return result;
}

// The commands, each a handler of its arguments (the words after the command's name); a handler
// returns false when it cannot read them.
using Handler = bool (*)(NavigationHarness& h, const std::string& command, const std::string& rest);

bool load(NavigationHarness& h, const std::string&, const std::string& rest) {
  FakeOsInstaller& e = h.engine;
  // After this test a text that is not empty can only be "uninstall", which is why the emptiness
  // of the text serves as the flag for readDialogs below.
  if (!rest.empty() && rest != "uninstall") return false;
  // Emptied before reading, so that no dialog of an earlier load stays in the list.
  e.dialogs.clear();
  const int product = e.readProductDesc();
  const int dialogs = e.readDialogs(!rest.empty());
  e.readControlVariables();
  e.readExcludedVariables();
  const int defaults = e.loadDefaultValues(&h.ui);
  // Set directly and not through goToDialog: dialog 0 becomes current without being entered. A
  // later walk or goto does the entering.
  e.currentDialog = 0;
  e.currentSubDialog = -1;
  // A walk after an earlier one starts again: the earlier walk's end is not this one's.
  e.finished = 0;
  h.out << "load: " << product << " " << dialogs << " " << defaults << "\n";
  return true;
}

bool goTo(NavigationHarness& h, const std::string&, const std::string& rest) {
  std::vector<int> n;
  if (!readInts(rest, &n, 1)) return false;
  h.out << "goto " << rest << ": " << h.engine.goToDialog(n[0], &h.ui) << "\n";
  return true;
}

bool goSub(NavigationHarness& h, const std::string&, const std::string& rest) {
  std::vector<int> n;
  if (!readInts(rest, &n, 2)) return false;
  h.out << "gosub " << rest << ": " << h.engine.goToSubDialog(n[0], n[1], &h.ui) << "\n";
  return true;
}

// next [STEPS], back [STEPS]
bool step(NavigationHarness& h, const std::string& command, const std::string& rest) {
  // The default survives when no count is given, because readInt is then not called.
  int steps = 1;
  if (!rest.empty() && !readInt(rest, &steps)) return false;
  // Both table entries lead here, so the command's name decides the direction. A further name
  // mapped to this handler would go back.
  const int result =
      command == "next" ? h.engine.goNext(&h.ui, steps) : h.engine.goBack(&h.ui, steps);
  h.out << command << " " << steps << ": " << result << "\n";
  return true;
}

bool shift(NavigationHarness& h, const std::string&, const std::string& rest) {
  std::vector<int> n;
  if (!readInts(rest, &n, 1)) return false;
  h.engine.shiftDialog(&h.ui, n[0]);
  h.out << "shift " << n[0] << "\n";
  return true;
}

bool action(NavigationHarness& h, const std::string&, const std::string& rest) {
  // The text is handed over whole, inner spaces included, and not split into words.
  h.engine.doButtonAction(&h.ui, rest.c_str());
  h.out << "action " << rest << "\n";
  return true;
}

bool click(NavigationHarness& h, const std::string&, const std::string& rest) {
  FakeOsInstaller& e = h.engine;
  const ButtonSpec* found = findButton(e, rest);
  // A missing button is an outcome to print and not a bad command, so the handler returns true and
  // the script goes on.
  if (!found) {
    h.out << "click " << rest << ": no such button\n";
    return true;
  }
  // A front end runs the button's action and then moves by its shift.
  const ButtonSpec button = *found;
  h.out << "click " << rest << "\n";
  if (button.flags & kButtonAction) e.doButtonAction(&h.ui, button.action);
  // A button may have both flags, one or neither. The shift is skipped when the action has aborted
  // the run, so that an aborted run does not move to another page.
  if ((button.flags & kButtonDialogShift) && !e.isAborted())
    e.shiftDialog(&h.ui, button.dialogShift);
  return true;
}

bool cancel(NavigationHarness& h, const std::string&, const std::string&) {
  h.out << "cancel: " << h.engine.requestCancel(&h.ui) << "\n";
  return true;
}

bool dialogCondition(NavigationHarness& h, const std::string&, const std::string&) {
  h.out << "dlgcond: " << h.engine.evaluateDialogCondition(&h.ui) << "\n";
  return true;
}

bool refresh(NavigationHarness& h, const std::string&, const std::string&) {
  h.out << "refresh: " << h.engine.refreshTaskStates(&h.ui) << "\n";
  return true;
}

bool taskState(NavigationHarness& h, const std::string&, const std::string& rest) {
  std::vector<int> n;
  if (!readInts(rest, &n, 3)) return false;
  h.out << "taskstate " << rest << ": " << h.engine.setTaskState(&h.ui, n[0], n[1], n[2]) << "\n";
  return true;
}

bool triggers(NavigationHarness& h, const std::string&, const std::string& rest) {
  std::vector<int> n;
  if (!readInts(rest, &n, 3)) return false;
  // The mask is read in decimal although the dialog listing shows masks in hexadecimal: a trigger
  // listed with on=0x10 is addressed with 16, and the text 0x10 itself is refused.
  h.engine.runTriggers(&h.ui, static_cast<unsigned>(n[0]), n[1], n[2]);
  h.out << "triggers " << rest << "\n";
  return true;
}

bool walkCommand(NavigationHarness& h, const std::string&, const std::string& rest) {
  // The limit makes a walk end even when the dialogs lead round in a circle.
  int maxSteps = 50;
  if (!rest.empty() && !readInt(rest, &maxSteps)) return false;
  h.out << "walk: " << walk(h, maxSteps) << "\n";
  return true;
}

bool position(NavigationHarness& h, const std::string&, const std::string&) {
  FakeOsInstaller& e = h.engine;
  h.out << "position: dialog " << e.getCurrentDialog() << ", sub-dialog " << e.getCurrentSubDialog()
        << ", run state " << e.getRunState() << ", finished " << e.isFinished() << ", aborted "
        << e.isAborted() << ", errors " << e.hasErrors() << "\n";
  return true;
}

bool reports(NavigationHarness& h, const std::string&, const std::string&) {
  ReportList* list = h.engine.reportList;
  h.out << "reports: " << list->count() << "\n";
  for (int i = 0; i < list->count(); ++i) {
    char line[TUtils::kPathBufferSize] = {};
    // The size is passed by address, so it is set to the full buffer again for each line; a value
    // changed by the call cannot shorten the next one.
    int size = sizeof line;
    list->line(i, line, &size);
    h.out << "  report: " << line << "\n";
  }
  return true;
}

// answer cancel|ignore VALUE
bool answer(NavigationHarness& h, const std::string&, const std::string& rest) {
  std::vector<std::string> w = words(rest);
  int value = 0;
  // The count is tested first because w[1] exists only when there are two words. Any integer is
  // accepted as the answer.
  if (w.size() != 2 || !readInt(w[1], &value)) return false;
  if (w[0] == "cancel") {
    h.ui.cancelAnswer = value;
  } else if (w[0] == "ignore") {
    h.ui.ignoreErrorsFlag = value;
  } else {
    return false;
  }
  h.out << "answer " << rest << "\n";
  return true;
}

// fake install|uninstall|legacy RESULT, fake report LINE, fake throw STEP [std] MESSAGE
bool fake(NavigationHarness& h, const std::string&, const std::string& rest) {
  FakeOsInstaller& e = h.engine;
  const size_t space = rest.find(' ');
  // Without a space the position is npos, and substr then takes the whole text as the name.
  const std::string what = rest.substr(0, space);
  const std::string arg = space == std::string::npos ? std::string() : rest.substr(space + 1);
  int value = 0;
  // The number is read inside the condition, so "install x" fails this test, matches none of the
  // following ones and ends in the refusal at the bottom with nothing changed.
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
    // The message is cut from the original text, not joined from the words, so its inner spacing
    // survives. With "copy std disk  full" this leaves " std disk  full", the std branch cuts it
    // to " disk  full", and the loop removes the leading space.
    std::string message = arg.substr(arg.find(w[0]) + w[0].size());
    e.throwStd = w.size() > 1 && w[1] == "std";
    if (e.throwStd) message = message.substr(message.find("std") + 3);
    while (!message.empty() && message[0] == ' ') message.erase(0, 1);
    // Without a message the engine keeps the one it already has, which may come from an earlier
    // fake throw.
    if (!message.empty()) e.throwMessage = message;
  } else {
    return false;
  }
  h.out << "fake " << rest << "\n";
  return true;
}

// running NAME [FOLDER]
bool running(NavigationHarness& h, const std::string&, const std::string& rest) {
  const size_t space = rest.find(' ');
  const std::string name = rest.substr(0, space);
  if (name.empty()) return false;
  // Everything after the first space is the folder, so it may contain spaces; without one it is
  // empty. A name given twice is stored twice.
  h.engine.runningApps.push_back({name, space == std::string::npos ? "" : rest.substr(space + 1)});
  h.out << "running " << rest << "\n";
  return true;
}

// stopapp NAME (anything after the name is ignored)
bool stopApp(NavigationHarness& h, const std::string&, const std::string& rest) {
  const std::string name = rest.substr(0, rest.find(' '));
  if (name.empty()) return false;
  auto& apps = h.engine.runningApps;
  for (size_t i = 0; i < apps.size(); ++i) {
    if (apps[i].exeName == name) {
      // Only the first entry with exactly this name goes, so a program registered twice needs two
      // stopapp commands. Leaving the loop right after the erase also avoids skipping the entry
      // that moved into this place. An unknown name changes nothing and is not an error.
      apps.erase(apps.begin() + static_cast<long>(i));
      break;
    }
  }
  h.out << "stopapp " << rest << "\n";
  return true;
}

// installed VIEW32 PUBLISHER|NAME
bool installed(NavigationHarness& h, const std::string&, const std::string& rest) {
  const size_t space = rest.find(' ');
  int view32 = 0;
  if (space == std::string::npos || !readInt(rest.substr(0, space), &view32)) return false;
  const std::string names = rest.substr(space + 1);
  const size_t bar = names.find('|');
  if (bar == std::string::npos) return false;
  // The command gives the publisher before the name, while the record takes the name first. For "1
  // Some Maker|Tool A" the flag is 1, the publisher "Some Maker" and the name "Tool A"; a second
  // bar would belong to the name.
  h.engine.installedProducts.push_back({names.substr(bar + 1), names.substr(0, bar), view32});
  h.out << "installed " << rest << "\n";
  return true;
}

bool installerDir(NavigationHarness& h, const std::string&, const std::string& rest) {
  h.engine.setInstallerDir(rest.c_str());
  h.out << "installerdir " << rest << "\n";
  return true;
}

// The action log (a Windows path) opened as the engine's: from now on this run uninstalls.
bool uninstallRun(NavigationHarness& h, const std::string&, const std::string& rest) {
  FakeOsInstaller& e = h.engine;
  // The log replaces whatever the engine held. If the file cannot be opened the engine is left
  // without one and the line shows -1, but the script continues.
  e.actionLog.reset(TUtils::fopenUtf8(rest.c_str(), "rb"));
  h.out << "uninstallrun " << rest << ": " << (e.actionLog ? 0 : -1) << "\n";
  return true;
}

// A new command needs only a handler and an entry here. The harness looks in this table before its
// own commands, so an entry with the name of one of those would take its place.
const struct {
  const char* name;
  Handler run;
} kCommands[] = {
    {"load", load},
    {"goto", goTo},
    {"gosub", goSub},
    {"next", step},
    {"back", step},
    {"shift", shift},
    {"action", action},
    {"click", click},
    {"cancel", cancel},
    {"dlgcond", dialogCondition},
    {"refresh", refresh},
    {"taskstate", taskState},
    {"triggers", triggers},
    {"walk", walkCommand},
    {"position", position},
    {"reports", reports},
    {"answer", answer},
    {"fake", fake},
    {"running", running},
    {"stopapp", stopApp},
    {"installed", installed},
    {"installerdir", installerDir},
    {"uninstallrun", uninstallRun},
};

// Names must match exactly, case included. A null result is how both functions below recognise a
// command that is not theirs.
Handler handlerOf(const std::string& command) {
  for (const auto& known : kCommands) {
    if (command == known.name) return known.run;
  }
  return nullptr;
}

}  // namespace

bool isNavigationCommand(const std::string& command) { return handlerOf(command) != nullptr; }

bool runNavigationCommand(NavigationHarness& h, const std::string& command,
                          const std::string& rest) {
  const Handler run = handlerOf(command);
  if (!run) return false;
  // The gui command can change the engine's flag between two commands, so it is copied before each
  // one; otherwise the front end and the engine could disagree about which kind of front end is
  // running.
  h.ui.graphical = h.engine.guiFlag;
  return run(h, command, rest);
}
