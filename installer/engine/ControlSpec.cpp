/*
 * Fills a control from separate arguments, keeping an absent text distinct from an empty one.
 */
#include "engine/ControlSpec.h"

ControlSpec::ControlSpec(const char* name, int kind, int x, int y, int width, int height,
                         const char* condition, const char* details, const char* text, int hAlign,
                         int vAlign, int backgroundColour, int foregroundColour)
    : name(name),
      kind(kind),
      x(x),
      y(y),
      width(width),
      height(height),
      condition(condition),
      details(details),
      hAlign(hAlign),
      vAlign(vAlign),
      backgroundColour(backgroundColour),
      foregroundColour(foregroundColour) {
  // The parameter hides the member, hence this->; a null pointer must not reach std::string.
  if (text) this->text = std::string(text);
}
