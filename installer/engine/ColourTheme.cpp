/*
 * Turns colour texts into stored colours and keeps them by slot or by group name. A text goes
 * through colourFromText, which either looks up a group stored earlier by setColour or parses
 * hexadecimal digits and reorders the bytes. A group has to be set before a text naming it is
 * resolved, because the result is a plain number that does not follow later changes.
 */
#include "engine/ColourTheme.h"

#include "tutils/AsciiChars.h"

namespace {

const char kGroupPrefix[] = "Group:";
constexpr int kGroupPrefixLength = sizeof(kGroupPrefix) - 1;

bool startsWithIgnoringCase(const char* text, const char* prefix, int length) {
  for (int i = 0; i < length; ++i) {
    if (!text[i] || TUtils::asciiLower(text[i]) != TUtils::asciiLower(prefix[i])) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// strtoul(text, nullptr, 16) with a 32-bit unsigned long.
uint32_t readHex32(const char* text) {
  const char* p = text;
  while (TUtils::isSpaceChar(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // The prefix is skipped only when a hexadecimal digit follows it; "0xZ" reads the lone 0 and
  // stops at the x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexValue(p[2]) >= 0) p += 2;
  uint64_t value = 0;
  bool overflow = false;
  for (; hexValue(*p) >= 0; ++p) {
    value = value * 16 + static_cast<uint64_t>(hexValue(*p));
    // Holding the value at the 32-bit maximum keeps the next multiplication by 16 within 64 bits,
    // however long the text is.
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;
    }
  }
  if (overflow) return 0xFFFFFFFFu;
  uint32_t result = static_cast<uint32_t>(value);
  return negative ? 0u - result : result;
}

}  // namespace

int parseHexColour(const char* text) {
  const uint32_t rgb = readHex32(text);
  // Green stays in place while red and blue change ends: 0xFF8000 gives 0x008000 | 0 | 0xFF, that
  // is 0x0080FF.
  const uint32_t bgr = (rgb & 0x00FF00u) | ((rgb & 0xFFu) << 16) | ((rgb >> 16) & 0xFFu);
  return static_cast<int>(bgr);
}

ColourTheme::ColourTheme() {
  for (int& colour : slots_) colour = kColourNone;
}

int ColourTheme::colourFromText(const char* text) const {
  if (!text) return kColourNone;
  if (startsWithIgnoringCase(text, kGroupPrefix, kGroupPrefixLength)) {
    int colour = kColourNone;
    return groups_.find(text + kGroupPrefixLength, &colour) ? colour : kColourNone;
  }
  return parseHexColour(text);
}

void ColourTheme::setColour(int colour, int index, const char* name) {
  if (index >= 0 && index < kThemeSlotCount) {
    slots_[index] = colour;
  } else if (index == kThemeCustomGroup && name && *name) {
    groups_.set(name, colour);
  }
}

int ColourTheme::slot(int index) const {
  return index >= 0 && index < kThemeSlotCount ? slots_[index] : kColourNone;
}
