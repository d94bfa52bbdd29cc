// readColourTheme: the ColourTheme element of the install script, read for a graphical front end.
#include <cstring>

#include "engine/ColourTheme.h"
#include "engine/Installer.h"
#include "tutils/AsciiChars.h"

namespace {

// The slot names in slot order (ThemeSlot).
const char* const kSlotNames[kThemeSlotCount] = {
    "DialogBackground",
    "DialogForeground",
    "ListBackground",
    "InputBoxBackground",
    "InputBoxText",
    "LinkButtons",
    "ButtonsBackground",
    "ButtonsText",
    "ActiveButtonsBackground",
    "ActiveButtonsText",
    "ActiveText",
    "InactiveText",
    "HighlightedText",
    "ProgressBarForeground",
    "ProgressBarBackground",
    "FieldForeground",
    "FieldBackground",
    "InvalidFieldForeground",
    "InvalidFieldBackground",
    "StaticElements",
};

}  // namespace

// Returns 0 whether or not a theme is found. The element's presence alone sets hasTheme, even when
// it has no children, and prepareColourTheme then takes its filling path.
int Installer::readColourTheme() {
  const int theme = script.findNext("ColourTheme", -1);
  if (theme < 0) return 0;
  hasTheme = 1;
  PList<int> children(32);
  script.getChildren(theme, children);
  for (int i = 0; i < children.count(); ++i) {
    const int child = children.at(i);
    if (!evaluateCondition(script.getAttribute(child, "Condition"))) continue;
    const PXMLElement& element = script.elementAt(child);
    // An element without text yields kColourNone, which is still handed to setColour below.
    const int colour = element.text && *element.text ? parseHexColour(element.text) : kColourNone;
    const char* tag = element.name;
    if (!tag || !*tag) continue;
    if (!TUtils::equalsIgnoreCase(tag, "CustomGroup")) {
      int slot = -1;
      // The index in kSlotNames is the slot number, so the table must keep the order of ThemeSlot:
      // "ListBackground" is found at index 2 and sets slot 2. The search ends at the first match.
      for (int s = 0; s < kThemeSlotCount && slot < 0; ++s) {
        if (TUtils::equalsIgnoreCase(tag, kSlotNames[s])) slot = s;
      }
      if (slot >= 0) {
        colourTheme.setColour(colour, slot, nullptr);
      } else {
        // An unknown tag costs only a log line; the remaining children are still read.
        logDebug("WARNING: Colour theme tag is not supported by installer: \"%s\"", tag);
      }
      continue;
    }
    const char* groupName = script.getAttribute(child, "Name");
    if (groupName && *groupName) {
      // Custom groups have no fixed slot: they share kThemeCustomGroup and are told apart by the
      // Name attribute, so one without a name is skipped.
      colourTheme.setColour(colour, kThemeCustomGroup, groupName);
    } else {
      logDebug("WARNING: Theme custom group tag missing a 'Name' attribute!");
    }
  }
  return 0;
}
