// A button of a dialog.
#pragma once

#include "engine/DialogCodes.h"
#include "engine/FixedText.h"

struct ButtonSpec {
  NameText label;                 // the element's text
  ConditionText condition;        // Condition: whether the button is shown
  ConditionText enableCondition;  // EnableCondition: whether it is enabled
  ConditionText action;           // Action, or the action of its Name
  int dialogShift = 0;            // dialogs to move by
  unsigned flags = 0;             // ButtonFlag bits
  int x = 0;
  int y = 0;
  int width = 0;            // w, 80 when absent in the script
  int height = 0;           // h, 30 when absent in the script
  int hAlign = kAlignNone;  // left or right
  int vAlign = kAlignNone;  // top or bottom
  int backgroundColour = kColourNone;
  int foregroundColour = kColourNone;
  int activeBackgroundColour = kColourNone;
  int activeForegroundColour = kColourNone;

  // Empty texts, integers 0, colours kColourNone.
  ButtonSpec() = default;
  // Absent texts are stored empty; texts are cut to their capacity.
  ButtonSpec(const char* label, const char* condition, const char* enableCondition,
             const char* action, int dialogShift, unsigned flags, int x, int y, int width,
             int height, int hAlign, int vAlign, int backgroundColour, int foregroundColour,
             int activeBackgroundColour, int activeForegroundColour);
};
