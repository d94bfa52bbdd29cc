// The colour theme of the graphical front end: twenty colour slots and named custom colour groups.
//
// A colour is kColourNone (-1) or 0x00BBGGRR. Scripts write colours as hexadecimal 0xRRGGBB texts
// ("FF8000" is orange, stored as 0x000080FF), or, in colour attributes of the dialog model, as
// "Group:" and the name of a custom group.
#pragma once

#include "engine/DialogCodes.h"
#include "engine/StringHashMap.h"

// The theme's slots, by index.
enum ThemeSlot {
  kSlotDialogBackground = 0,
  kSlotDialogForeground,
  kSlotListBackground,
  kSlotInputBoxBackground,
  kSlotInputBoxText,
  kSlotLinkButtons,
  kSlotButtonsBackground,
  kSlotButtonsText,
  kSlotActiveButtonsBackground,
  kSlotActiveButtonsText,
  kSlotActiveText,
  kSlotInactiveText,
  kSlotHighlightedText,
  kSlotProgressBarForeground,
  kSlotProgressBarBackground,
  kSlotFieldForeground,
  kSlotFieldBackground,
  kSlotInvalidFieldForeground,
  kSlotInvalidFieldBackground,
  kSlotStaticElements,
  kThemeSlotCount
};

// The index ColourTheme::setColour takes for a custom group.
constexpr int kThemeCustomGroup = 21;

// A hexadecimal 0xRRGGBB text as a colour 0x00BBGGRR. The text is read as the Windows C runtime's
// strtoul reads it in base 16 (leading white space, a sign and "0x" allowed; reading stops at the
// first other character; no digit gives 0; 32-bit, an overflow saturating); the top byte is
// dropped. The caller handles a null text.
int parseHexColour(const char* text);

class ColourTheme {
 public:
  // Every slot unset, no groups.
  ColourTheme();

  // -1 for a null text; "Group:" (prefix in any case) and a group name: that group's colour, or -1
  // when no group has that name (exactly); any other text: parseHexColour.
  int colourFromText(const char* text) const;
  // Index 0 to 19: that slot gets the colour. Index 21 with a non-empty name: the custom group of
  // that name gets it (created or overwritten). Any other index does nothing.
  void setColour(int colour, int index, const char* name);
  // The slot's colour; -1 outside 0 to 19.
  int slot(int index) const;
  const StringHashMap& groups() const { return groups_; }

 private:
  int slots_[kThemeSlotCount];
  StringHashMap groups_;
};
