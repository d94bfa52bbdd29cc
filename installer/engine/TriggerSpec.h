// A trigger of a dialog: an effect run at given moments when its condition holds.
#pragma once

#include "engine/FixedText.h"

struct TriggerSpec {
  unsigned evaluateOn = 0;  // TriggerMoment bits; never 0 in a stored trigger
  int type = 0;             // TriggerType
  LongText variable;        // Variable
  LongText value;           // Value
  ConditionText condition;  // Condition
  unsigned updateList = 0;  // UpdateBit bits: what the front end refreshes afterwards

  TriggerSpec() = default;
  // Absent texts are stored empty; texts are cut to their capacity.
  TriggerSpec(unsigned evaluateOn, int type, const char* variable, const char* value,
              const char* condition, unsigned updateList);
};
