/*
 * Fills and copies the description of one dialog field. Short texts are cut to the capacity of the
 * member that takes them, while tooltip and style are separately owned strings that may be null.
 * Both copy operations run through the assignment operator, which lists the members by hand: a
 * member added to the struct must be added there too, or copies keep its old or default value.
 */
#include "engine/FieldSpec.h"

// Only the label takes a single colour, stored as foreground; each other pair is given background
// first, then foreground.
FieldSpec::FieldSpec(const char* label, const char* variable, int type, int x, int y,
                     const char* content, const char* condition, int width, int height,
                     const char* description, const char* enable, const char* validationVariable,
                     const char* tooltip, const char* style, int hAlign, int vAlign,
                     int labelColour, int inputBackground, int inputForeground,
                     int buttonBackground, int buttonForeground, int invalidBackground,
                     int invalidForeground)
    : label(label),
      variable(variable),
      type(type),
      x(x),
      y(y),
      content(content),
      condition(condition),
      width(width),
      height(height),
      description(description),
      enable(enable),
      validationVariable(validationVariable),
      tooltip(tooltip),
      style(style),
      hAlign(hAlign),
      vAlign(vAlign),
      labelColours{kColourNone, labelColour},
      inputColours{inputBackground, inputForeground},
      buttonColours{buttonBackground, buttonForeground},
      invalidColours{invalidBackground, invalidForeground} {}

// The members already hold their header defaults here, so the assignment works on a complete
// object.
FieldSpec::FieldSpec(const FieldSpec& other) { *this = other; }

FieldSpec& FieldSpec::operator=(const FieldSpec& other) {
  if (this == &other) return *this;
  label = other.label;
  variable = other.variable;
  type = other.type;
  x = other.x;
  y = other.y;
  content = other.content;
  condition = other.condition;
  width = other.width;
  height = other.height;
  description = other.description;
  enable = other.enable;
  validationVariable = other.validationVariable;
  // New texts rather than shared buffers: the copy owns its tooltip and style.
  tooltip = TUtils::CharString(other.tooltip.text());
  style = TUtils::CharString(other.style.text());
  hAlign = other.hAlign;
  vAlign = other.vAlign;
  labelColours = other.labelColours;
  inputColours = other.inputColours;
  buttonColours = other.buttonColours;
  invalidColours = other.invalidColours;
  return *this;
}
