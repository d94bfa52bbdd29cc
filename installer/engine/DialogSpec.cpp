/*
 * Fills a dialog record from values already read; members not listed here keep their in-class
 * defaults, such as taskIndex -1 and empty lists.
 */
#include "engine/DialogSpec.h"

DialogSpec::DialogSpec(const char* name, int elementIndex, int width, int height,
                       int backgroundColour, int foregroundColour, unsigned flags,
                       const char* condition)
    : name(name),
      elementIndex(elementIndex),
      width(width),
      height(height),
      backgroundColour(backgroundColour),
      foregroundColour(foregroundColour),
      flags(flags),
      condition(condition) {}
