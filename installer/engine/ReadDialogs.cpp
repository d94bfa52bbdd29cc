// The dialog parsers: the dialogs of the install script (Dialogs, or UninstallDialogs when
// uninstalling), their task lists and sub-dialogs, and the default line and buttons of a script
// that declares no buttons. The elements of a dialog are read in ReadDialogElements.cpp.

#include <utility>

#include "engine/DialogScriptReader.h"
#include "engine/Installer.h"

using namespace dialogscript;

namespace {

// The words of the Special attribute and the dialog flags they set.
const WordFlag kSpecialWords[] = {
    {"BadFinish", kDialogBadFinish},
    {"1", kDialogBadFinish},
    {"HasSubDialogs", kDialogHasSubDialogs},
    {"AutoNext", kDialogAutoNext},
    {"Finish", kDialogFinish},
    {"WeakCondition", kDialogWeakCondition},
    {"Busy", kDialogBusy},
    {"Automated", kDialogAutomated},
};

// The attributes of a dialog element that its record takes, and their places.
const char* const kDialogAttributeList[] = {"w",        "h",       "BkgColour",
                                            "FgColour", "Special", "Condition"};
namespace dialog {
enum : size_t { kW, kH, kBkgColour, kFgColour, kSpecial, kCondition };
}  // namespace dialog
const NameIndex kDialogAttributes(kDialogAttributeList);

// Dialogs without buttons get a line and Next, Cancel and (except on these) Back buttons.
bool takesNoBackButton(const char* name) {
  return keywordIs(name, "Welcome") || keywordIs(name, "Finish") || keywordIs(name, "BadFinish");
}

void addDefaultElements(DialogSpec& dialog) {
  dialog.width = 500;
  dialog.height = 390;
  dialog.controls.append(ControlSpec("", kControlHLine, 1, 70, -1, 1, nullptr, nullptr, "",
                                     kAlignLeft, kAlignBottom, kColourNone, kColourNone));
  dialog.buttons.append(ButtonSpec("&Next", nullptr, nullptr, nullptr, 1, kButtonDialogShift, 100,
                                   50, 80, 30, kAlignRight, kAlignBottom, kColourNone, kColourNone,
                                   kColourNone, kColourNone));
  dialog.buttons.append(ButtonSpec("&Cancel", nullptr, nullptr, "Cancel", 0, kButtonAction, 20, 50,
                                   80, 30, kAlignLeft, kAlignBottom, kColourNone, kColourNone,
                                   kColourNone, kColourNone));
  if (!takesNoBackButton(dialog.name)) {
    dialog.buttons.append(ButtonSpec("&Back", nullptr, nullptr, nullptr, -1, kButtonDialogShift,
                                     190, 50, 80, 30, kAlignRight, kAlignBottom, kColourNone,
                                     kColourNone, kColourNone, kColourNone));
  }
}

// Reads the dialog element's own attributes and hands them, as DialogSpec's constructor takes
// them, to `make`: the record is made once, where `make` puts it.
template <typename Make>
DialogSpec& makeDialogSpec(const PXML& script, const ColourTheme& theme, int e, Make make) {
  const AttributeValues a(script, e, kDialogAttributes);
  return make(tagOf(script, e), e, intValue(a[dialog::kW], DialogSpec::kDefaultWidth),
              intValue(a[dialog::kH], DialogSpec::kDefaultHeight),
              theme.colourFromText(a[dialog::kBkgColour]),
              theme.colourFromText(a[dialog::kFgColour]),
              wordFlags(a[dialog::kSpecial], kSpecialWords), a[dialog::kCondition]);
}

// Makes the dialog element's record at the end of the list, in its slot.
DialogSpec& appendDialogSpec(PArray<DialogSpec>& list, const PXML& script, const ColourTheme& theme,
                             int e) {
  return makeDialogSpec(script, theme, e, [&list](auto&&... fields) -> DialogSpec& {
    return list.emplace(std::forward<decltype(fields)>(fields)...);
  });
}

void readRetain(const PXML& script, int element, DialogSpec& dialog) {
  dialog.retain.assign(script.getAttribute(element, "Retain"), ';');
}

}  // namespace

int Installer::readDialogs(bool uninstall) {
  const int list = script.findNext(uninstall ? "UninstallDialogs" : "Dialogs", -1);
  if (list < 0) return -1;

  // Buttons declared so far, in this dialog, its sub-dialogs and every dialog before it.
  int buttonTotal = 0;
  int error = 0;
  const ChildRange elements = childrenOf(script, list);
  dialogs.reserve(dialogs.count() + elements.size());
  for (int element : elements) {
    if (error != 0) break;
    // The record is made in its place in the list and filled there.
    DialogSpec& dialog = appendDialogSpec(dialogs, script, colourTheme, element);
    readRetain(script, element, dialog);
    readDialogElements(dialog, kListAll);
    buttonTotal += dialog.buttons.count();
    if (dialog.hasSubDialogs()) {
      const int subButtons = readSubDialogs(dialog);
      if (subButtons < 0) {
        error |= subButtons;
      } else {
        buttonTotal += subButtons;
      }
    }
    if (buttonTotal == 0) addDefaultElements(dialog);
  }
  return error;
}

DialogSpec Installer::readDialogSpec(int elementIndex) {
  if (elementIndex < 0 || elementIndex >= script.elementCount()) return DialogSpec();
  DialogSpec spec;
  makeDialogSpec(script, colourTheme, elementIndex, [&spec](auto&&... fields) -> DialogSpec& {
    spec = DialogSpec(std::forward<decltype(fields)>(fields)...);
    return spec;
  });
  return spec;
}

int Installer::readTaskList(DialogSpec& dialog) {
  if (!dialog.hasSubDialogs()) return -1;
  const int list = childNamed(script, dialog.elementIndex, "TaskList");
  if (list < 0) {
    logDebug("ERROR: Could NOT find <TaskList> tag! (parent: %s)", dialog.name.c_str());
    return -1;
  }
  const ChildRange tasks = childrenOf(script, list);
  dialog.tasks.reserve(dialog.tasks.count() + tasks.size());
  for (int task : tasks) {
    dialog.tasks.append(TaskSpec(tagOf(script, task), script.getAttribute(task, "CurrentLabel"),
                                 script.getAttribute(task, "FinishLabel"),
                                 script.getAttribute(task, "UnreachedLabel"),
                                 script.getAttribute(task, "ShowCondition"),
                                 script.getAttribute(task, "EnableCondition"), kTaskUnreached));
  }
  return 0;
}

int Installer::readSubDialogs(DialogSpec& dialog) {
  if (!dialog.hasSubDialogs()) return -1;
  const int tasks = readTaskList(dialog);
  if (tasks != 0) return tasks;
  const int list = childNamed(script, dialog.elementIndex, "SubDialogs");
  if (list < 0) {
    logDebug("ERROR: Could NOT find <SubDialogs> tag! (parent: %s)", dialog.name.c_str());
    return -1;
  }

  const ChildRange elements = childrenOf(script, list);
  dialog.subDialogs.reserve(dialog.subDialogs.count() + dialog.tasks.count());
  int buttons = 0;
  for (int taskIndex = 0; taskIndex < dialog.tasks.count(); ++taskIndex) {
    const TaskSpec& task = dialog.tasks.at(taskIndex);
    // The sub-dialog element's tag is the task's name, exactly; a task without one has none, so a
    // sub-dialog keeps the index of its own task.
    int element = -1;
    for (int candidate : elements) {
      const char* tag = tagOf(script, candidate);
      if (tag && task.name.str() == tag) {
        element = candidate;
        break;
      }
    }
    if (element < 0) continue;
    DialogSpec& sub = appendDialogSpec(dialog.subDialogs, script, colourTheme, element);
    sub.taskIndex = taskIndex;
    readRetain(script, element, sub);
    readDialogElements(sub, kListAll);
    buttons += sub.buttons.count();
  }
  if (dialog.subDialogs.count() == 0) {
    logDebug(
        "ERROR: None of the tasks of dialog \"%s\" has a sub-dialog; it is navigated as a "
        "plain dialog",
        dialog.name.c_str());
  }
  return buttons;
}
