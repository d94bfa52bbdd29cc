/*
 * Builds a button record by copying each constructor argument into the field of the same name.
 */
#include "engine/ButtonSpec.h"

// In an entry such as label(label) the outer name is the field and the inner one the argument. The
// script defaults of 80 and 30 are not applied here: a width or height of 0 stays 0.
ButtonSpec::ButtonSpec(const char* label, const char* condition, const char* enableCondition,
                       const char* action, int dialogShift, unsigned flags, int x, int y, int width,
                       int height, int hAlign, int vAlign, int backgroundColour,
                       int foregroundColour, int activeBackgroundColour, int activeForegroundColour)
    : label(label),
      condition(condition),
      enableCondition(enableCondition),
      action(action),
      dialogShift(dialogShift),
      flags(flags),
      x(x),
      y(y),
      width(width),
      height(height),
      hAlign(hAlign),
      vAlign(vAlign),
      backgroundColour(backgroundColour),
      foregroundColour(foregroundColour),
      activeBackgroundColour(activeBackgroundColour),
      activeForegroundColour(activeForegroundColour) {}
