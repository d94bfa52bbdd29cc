// One dialog or sub-dialog of the install script: its fields, static controls, buttons, triggers
// and, for a dialog with sub-dialogs, its task list and sub-dialogs.
//
// A dialog owns its lists and every record in them. Copying a dialog copies every list (sub-dialogs
// recursively) and the Retain names, and shares the run-time condition object.
#pragma once

#include "engine/ButtonSpec.h"
#include "engine/ControlSpec.h"
#include "engine/DialogCodes.h"
#include "engine/DlgCondition.h"
#include "engine/FieldSpec.h"
#include "engine/FixedText.h"
#include "engine/RecordList.h"
#include "engine/RetainNames.h"
#include "engine/TaskSpec.h"
#include "engine/TriggerSpec.h"
#include "tutils/PArray.h"

struct DialogSpec {
  static constexpr int kDefaultWidth = 760;
  static constexpr int kDefaultHeight = 520;

  NameText name;         // the dialog element's tag; special dialogs go by it
  int elementIndex = 0;  // index of the dialog's element in the script document
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  int backgroundColour = kColourNone;  // BkgColour
  int foregroundColour = kColourNone;  // FgColour
  unsigned flags = 0;                  // DialogFlag bits
  int taskIndex = -1;                  // a sub-dialog's own task in its dialog's task list
  DlgConditionRef conditionRef;        // run-time condition; empty until activation fills it
  ConditionText condition;             // the Condition attribute
  RecordList<FieldSpec> fields;
  RecordList<ControlSpec> controls;
  RecordList<ButtonSpec> buttons;
  PArray<TaskSpec> tasks{16};         // only with kDialogHasSubDialogs
  PArray<DialogSpec> subDialogs{16};  // one per task that has a sub-dialog element
  RecordList<TriggerSpec> triggers;
  RetainNames retain;  // names of elements the front end keeps

  // The empty form: no name, element index 0, 760 x 520, no colours, no flags, no condition.
  DialogSpec() = default;
  // Lists empty, the run-time condition empty, texts cut to their capacity (null: empty).
  DialogSpec(const char* name, int elementIndex, int width, int height, int backgroundColour,
             int foregroundColour, unsigned flags, const char* condition);

  bool hasSubDialogs() const { return (flags & kDialogHasSubDialogs) != 0; }
};
