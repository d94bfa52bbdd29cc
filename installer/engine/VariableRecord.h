// One variable of the engine's table: a named text value with a template, a default and a
// recalculation flag.
#pragma once

#include <cstdint>

#include "engine/FixedText.h"

struct VariableRecord {
  LongText name;            // compared without regard to ASCII case (1023 bytes)
  PathText value;           // the current value (a path buffer)
  PathText templateText;    // text with "$NAME" references from which the value is rebuilt
  PathText defaultValue;    // what resetVariable in mode 2 returns the value to
  uint8_t recalculate = 0;  // 1: every recalculation rebuilds the value from the template
};
