// The dialog-model getters of the engine. Every index is checked: a dialog, sub-dialog or element
// outside its list gives null, 0 or -1, never a read outside the lists.
#include "engine/Installer.h"

namespace {

template <typename List>
auto elementAt(List& list, int index) -> decltype(&list.at(index)) {
  return index >= 0 && index < list.count() ? &list.at(index) : nullptr;
}

}  // namespace

// A negative sub-dialog index means the dialog itself.
DialogSpec* Installer::getDialog(int dialog, int subDialog) {
  DialogSpec* d = elementAt(dialogs, dialog);
  if (!d || subDialog < 0) return d;
  return elementAt(d->subDialogs, subDialog);
}

int Installer::getDialogWidth(int dialog) {
  DialogSpec* d = elementAt(dialogs, dialog);
  return d ? d->width : -1;
}

int Installer::getDialogHeight(int dialog) {
  DialogSpec* d = elementAt(dialogs, dialog);
  return d ? d->height : -1;
}

int Installer::getSubDialogCount(int dialog) {
  DialogSpec* d = elementAt(dialogs, dialog);
  return d ? d->subDialogs.count() : 0;
}

int Installer::getTaskCount(int dialog) {
  DialogSpec* d = elementAt(dialogs, dialog);
  return d ? d->tasks.count() : -1;
}

TaskSpec* Installer::getTask(int dialog, int index) {
  // Tasks belong to the dialog, never to a sub-dialog.
  DialogSpec* d = elementAt(dialogs, dialog);
  return d ? elementAt(d->tasks, index) : nullptr;
}

int Installer::getControlCount(int dialog, int subDialog) {
  DialogSpec* owner = getDialog(dialog, subDialog);
  return owner ? owner->controls.count() : 0;
}

int Installer::getButtonCount(int dialog, int subDialog) {
  DialogSpec* owner = getDialog(dialog, subDialog);
  return owner ? owner->buttons.count() : 0;
}

int Installer::getFieldCount(int dialog, int subDialog) {
  DialogSpec* owner = getDialog(dialog, subDialog);
  return owner ? owner->fields.count() : 0;
}

ControlSpec* Installer::getControl(int dialog, int index, int subDialog) {
  DialogSpec* owner = getDialog(dialog, subDialog);
  return owner ? elementAt(owner->controls, index) : nullptr;
}

ButtonSpec* Installer::getButton(int dialog, int index, int subDialog) {
  DialogSpec* owner = getDialog(dialog, subDialog);
  return owner ? elementAt(owner->buttons, index) : nullptr;
}

FieldSpec* Installer::getField(int dialog, int index, int subDialog) {
  DialogSpec* owner = getDialog(dialog, subDialog);
  return owner ? elementAt(owner->fields, index) : nullptr;
}
