// A static element of a dialog (text, image, line, list, progress bar, ...).
#pragma once

#include <optional>
#include <string>

#include "engine/DialogCodes.h"
#include "engine/FixedText.h"

struct ControlSpec {
  NameText name;  // Name; front ends and Retain lists refer to the control by it
  int kind = 0;   // ControlKind
  int x = 0;
  int y = 0;
  int width = 0;                    // w, 0 when absent
  int height = 0;                   // h, 0 when absent
  ConditionText condition;          // Condition: whether the control is shown
  ConditionText details;            // Details: free text for the front end
  std::optional<std::string> text;  // the element's text, any length; absent when none
  int hAlign = kAlignNone;          // left, right or center
  int vAlign = kAlignNone;          // top, bottom or center
  int backgroundColour = kColourNone;
  int foregroundColour = kColourNone;

  // Empty texts, no text, integers 0, colours kColourNone.
  ControlSpec() = default;
  // Absent texts are stored empty, an absent text stays absent; texts are cut to their capacity.
  ControlSpec(const char* name, int kind, int x, int y, int width, int height,
              const char* condition, const char* details, const char* text, int hAlign, int vAlign,
              int backgroundColour, int foregroundColour);

  // The text as a C text; null when absent.
  const char* textOrNull() const { return text ? text->c_str() : nullptr; }
};
