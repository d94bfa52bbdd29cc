// The task list of a dialog with sub-dialogs: setTaskState stores a task's state and shows its row
// with the label of that state; refreshTaskStates shows the tasks ahead of the current one as
// enabled or disabled by their EnableCondition.
#include <algorithm>

#include "engine/Installer.h"
#include "engine/InstallerUI.h"

namespace {

// The label of a shown state, falling back to the current label when the named one is empty.
const ConditionText& labelFor(const TaskSpec& task, int shownState) {
  const ConditionText* label = &task.currentLabel;
  switch (shownState) {
    case kTaskUnreached:
    case kTaskDisabled:
      label = &task.unreachedLabel;
      break;
    case kTaskDone:
    case kTaskDoneWithErrors:
      label = &task.finishLabel;
      break;
    default:
      break;
  }
  return label->empty() ? task.currentLabel : *label;
}

}  // namespace

int Installer::setTaskState(InstallerUI* ui, int dialog, int task, int state) {
  if (!ui || dialog < 0 || dialog >= dialogs.count()) return -1;
  TaskSpec* record = getTask(dialog, task);
  if (!record) return 0;
  // A disabled state is shown, never stored; an unreached task whose EnableCondition is false shows
  // as disabled.
  if (state != kTaskDisabled) record->state = state;
  int shown = state;
  if (state == kTaskUnreached && !holds(record->enableCondition)) shown = kTaskDisabled;
  const ConditionText label = labelFor(*record, shown);
  ui->setTaskState(record->name, label, shown);
  return 0;
}

int Installer::refreshTaskStates(InstallerUI* ui) {
  DialogSpec* dialog = getDialog(currentDialog, -1);
  if (!dialog) return 0;
  const int from = std::max(0, taskIndexOf(currentDialog, currentSubDialog) + 1);
  const int count = dialog->tasks.count();
  for (int i = from; i < count; ++i) {
    const TaskSpec& task = getDialog(currentDialog, -1)->tasks.at(i);
    if (task.enableCondition.empty()) continue;
    const int state = holds(task.enableCondition) ? task.state : kTaskDisabled;
    setTaskState(ui, currentDialog, i, state);
  }
  return 0;
}
