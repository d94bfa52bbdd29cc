// One row of a page's task list; row i is list item i.
#pragma once

#include "engine/DialogCodes.h"
#include "engine/FixedText.h"

struct TaskRow {
  NameText name;
  ConditionText label;
  int state = kTaskUnreached;  // TaskState 0 to 4
};
