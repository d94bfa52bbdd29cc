// An input field of a dialog, bound to a variable.
#pragma once

#include "engine/ColourPair.h"
#include "engine/FixedText.h"
#include "tutils/CharString.h"

struct FieldSpec {
  NameText label;     // Label
  NameText variable;  // the element's text: the variable the field edits
  int type = 0;       // FieldType
  int x = 0;          // -1 when absent in the script
  int y = 0;
  ConditionText content;             // Content, read by the front ends
  ConditionText condition;           // Condition: whether the field is shown
  int width = 0;                     // w, -1 when absent in the script
  int height = 0;                    // h, -1 when absent in the script
  ConditionText description;         // Description
  ConditionText enable;              // Enable: condition under which the field can be edited
  ConditionText validationVariable;  // variable that reports the field's validity
  TUtils::CharString tooltip;        // Tooltip; null when not given
  TUtils::CharString style;          // Style; null when not given
  int hAlign = kAlignNone;           // left, right or center
  int vAlign = kAlignNone;           // top, bottom or center
  ColourPair labelColours;           // background always kColourNone; LabelColour
  ColourPair inputColours;           // InputBkgColour, InputFgColour
  ColourPair buttonColours;          // ButtonBkgColour, ButtonFgColour
  ColourPair invalidColours;         // InvalidBkgColour, InvalidFgColour

  // Empty texts, no tooltip or style, integers 0, every colour kColourNone.
  FieldSpec() = default;
  // Absent texts are stored empty (tooltip and style stay null); texts are cut to their capacity.
  FieldSpec(const char* label, const char* variable, int type, int x, int y, const char* content,
            const char* condition, int width, int height, const char* description,
            const char* enable, const char* validationVariable, const char* tooltip,
            const char* style, int hAlign, int vAlign, int labelColour, int inputBackground,
            int inputForeground, int buttonBackground, int buttonForeground, int invalidBackground,
            int invalidForeground);
  // Copies make new tooltip and style texts of their own (null stays null).
  FieldSpec(const FieldSpec& other);
  FieldSpec& operator=(const FieldSpec& other);
  // Moves take the texts over.
  FieldSpec(FieldSpec&& other) noexcept = default;
  FieldSpec& operator=(FieldSpec&& other) noexcept = default;
};
