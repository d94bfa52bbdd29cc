// One entry of a dialog's task list.
#pragma once

#include "engine/DialogCodes.h"
#include "engine/FixedText.h"

struct TaskSpec {
  int state = kTaskUnreached;     // TaskState
  NameText name;                  // the entry's tag; also the tag of its sub-dialog element
  ConditionText currentLabel;     // label while the task is current
  ConditionText finishLabel;      // label once done
  ConditionText unreachedLabel;   // label before it is reached
  NameText showCondition;         // whether the task is listed (199 bytes, not 511)
  ConditionText enableCondition;  // whether the task is enabled

  TaskSpec() = default;
  // Absent texts are stored empty; texts are cut to their capacity.
  TaskSpec(const char* name, const char* currentLabel, const char* finishLabel,
           const char* unreachedLabel, const char* showCondition, const char* enableCondition,
           int state);
};
