// Terminal columns: each class of characters with its cases, the generated table (in order, named
// by its Unicode version, the same as the script makes from Debian's unicode-data files today),
// and the C library's wcwidth of Debian 12 under C.UTF-8 compared at every code point, with the
// differences we accept listed, each a class of code points with its reason.
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tutils/TerminalColumns.h"
#include "UnicodeAssignment.h"
#include "tutils/TerminalColumnsTable.h"

namespace {

TEST(TUtilsTerminalColumns, EachClassTakesItsColumns) {
  struct Case {
    const char* what;
    unsigned codePoint;
    int columns;
  };
  const Case cases[] = {
      // East_Asian_Width W and F.
      {"CJK ideograph", 0x4E2D, 2},
      {"Hangul syllable", 0xAC00, 2},
      {"Hangul leading consonant", 0x1100, 2},
      {"ideographic space (F)", 0x3000, 2},
      {"full-width letter A (F)", 0xFF21, 2},
      {"CJK extension B", 0x20000, 2},
      {"an unassigned code point of plane 3 defaults to W", 0x3FFFD, 2},
      {"half-width katakana (H)", 0xFF71, 1},
      {"ambiguous: plus-minus sign", 0x00B1, 1},
      {"ambiguous: circled digit one", 0x2460, 1},
      // Emoji_Presentation.
      {"check mark button", 0x2705, 2},
      {"cross mark", 0x274C, 2},
      {"star", 0x2B50, 2},
      {"hot beverage", 0x2615, 2},
      {"alarm clock", 0x23F0, 2},
      {"ballet shoes", 0x1FA70, 2},
      {"palm up hand (Unicode 15)", 0x1FAF7, 2},
      {"grinning face", 0x1F600, 2},
      // As Debian 12's C library counts them, and its terminals draw them.
      {"regional indicator A (Emoji_Presentation, one cell in tmux and xterm)", 0x1F1E6, 1},
      {"regional indicator Z", 0x1F1FF, 1},
      {"circled number ten on black square (A)", 0x3248, 2},
      {"circled number eighty on black square (A)", 0x324F, 2},
      {"hexagram for the creative heaven (N)", 0x4DC0, 2},
      {"hexagram for before completion (N)", 0x4DFF, 2},
      {"the enclosed ideographic supplement after the regional indicators", 0x1F200, 2},
      {"an emoji shown as text by default: smiling face", 0x263A, 1},
      {"an emoji shown as text by default: heart", 0x2764, 1},
      // Nonspacing (Mn) and enclosing (Me) marks, format characters (Cf).
      {"combining acute accent", 0x0301, 0},
      {"Hebrew point hiriq", 0x05B4, 0},
      {"Arabic fatha", 0x064E, 0},
      {"Devanagari vowel sign u", 0x0941, 0},
      {"Devanagari virama", 0x094D, 0},
      {"Thai mai ek", 0x0E48, 0},
      {"combining enclosing circle (Me)", 0x20DD, 0},
      {"Cyrillic hundred thousands sign (Me)", 0x0488, 0},
      {"variation selector 16", 0xFE0F, 0},
      {"zero-width space", 0x200B, 0},
      {"zero-width joiner", 0x200D, 0},
      {"word joiner", 0x2060, 0},
      {"byte order mark", 0xFEFF, 0},
      {"Arabic letter mark", 0x061C, 0},
      {"a spacing mark (Mc) takes its column: Devanagari vowel sign i", 0x093F, 1},
      // Format characters a terminal draws, and the conjoining Hangul jamo.
      {"soft hyphen", 0x00AD, 1},
      {"Arabic number sign (prepended concatenation mark)", 0x0600, 1},
      {"Hangul vowel a (V)", 0x1161, 0},
      {"Hangul final kiyeok (T)", 0x11A8, 0},
      {"Hangul vowel o-yeo (V, extended B)", 0xD7B0, 0},
      // Controls and the rest.
      {"NUL", 0x00, 0},
      {"escape", 0x1B, 0},
      {"TAB", '\t', 0},
      {"delete", 0x7F, 0},
      {"next line (C1)", 0x85, 0},
      {"letter a", 'a', 1},
      {"e acute", 0x00E9, 1},
      {"Greek alpha", 0x03B1, 1},
      {"private use", 0xE000, 1},
      {"an unassigned code point", 0x0378, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TUtils::terminalColumns(c.codePoint), c.columns) << c.what;
}

TEST(TUtilsTerminalColumns, ALineOfEmojiTakesTwoColumnsEach) {
  // Forty check marks fill an 80-column line, no more.
  std::string line;
  for (int i = 0; i < 40; ++i) line += "\xE2\x9C\x85";
  EXPECT_EQ(TUtils::utf8TerminalColumns(line.data(), line.size()), 80);
  const std::string mixed = "\xE2\x9D\x8C \xE2\xAD\x90 \xE2\x98\x95 \xE2\x8F\xB0";
  EXPECT_EQ(TUtils::utf8TerminalColumns(mixed.data(), mixed.size()), 11);
  const std::string hebrew = "\xD7\xA9\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D";  // shalom, pointed
  EXPECT_EQ(TUtils::utf8TerminalColumns(hebrew.data(), hebrew.size()), 4);
}

TEST(TUtilsTerminalColumns, TheTableIsOrderedAndNamesItsUnicodeVersion) {
  EXPECT_STREQ(TUtils::kTerminalColumnsUnicodeVersion, "15.0.0");
  ASSERT_GT(TUtils::kColumnRangeCount, 0u);
  for (size_t i = 0; i < TUtils::kColumnRangeCount; ++i) {
    const TUtils::ColumnRange& r = TUtils::kColumnRanges[i];
    EXPECT_LE(r.first, r.last) << i;
    EXPECT_TRUE(r.columns == 0 || r.columns == 2) << i;
    if (i > 0) {
      const TUtils::ColumnRange& before = TUtils::kColumnRanges[i - 1];
      // Apart, and two neighbours of the same width would be one range.
      EXPECT_TRUE(before.last < r.first &&
                  (before.last + 1 < r.first || before.columns != r.columns))
          << i;
    }
  }
  EXPECT_LE(TUtils::kColumnRanges[TUtils::kColumnRangeCount - 1].last, 0x10FFFFu);
}

// That the committed table is what scripts/gen-terminal-columns.py makes from Debian's Unicode data
// is checked by scripts/check-terminal-columns.sh (CI runs it): it reads the package's files.

// Where our count and Debian 12's wcwidth (glibc 2.36, whose tables are of Unicode 14) differ, and
// why: each difference is one class of code points. Everywhere else the terminals of Debian 12
// (tmux 3.3a, xterm 379) draw by wcwidth, and so do we. wcwidth -1 means it knows no printable
// character there; tmux 3.3a then draws nothing, xterm 379 one cell.
bool within(const unicode_assignment::CodeRange* ranges, size_t count, unsigned c) {
  const unicode_assignment::CodeRange* end = ranges + count;
  const unicode_assignment::CodeRange* r = std::lower_bound(
      ranges, end, c, [](const unicode_assignment::CodeRange& range, unsigned value) {
        return range.last < value;
      });
  return r != end && r->first <= c;
}

bool unassigned(unsigned c) {
  return within(unicode_assignment::kUnassigned,
                sizeof unicode_assignment::kUnassigned / sizeof unicode_assignment::kUnassigned[0],
                c);
}
bool newInUnicode15(unsigned c) {
  return within(unicode_assignment::kNewInThisVersion,
                sizeof unicode_assignment::kNewInThisVersion /
                    sizeof unicode_assignment::kNewInThisVersion[0],
                c);
}
bool noncharacter(unsigned c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }
bool c0Control(unsigned c) { return c >= 0x01 && c <= 0x1F; }
bool c1Control(unsigned c) { return c >= 0x7F && c <= 0x9F; }
bool surrogate(unsigned c) { return c >= 0xD800 && c <= 0xDFFF; }
bool lineOrParagraphSeparator(unsigned c) { return c == 0x2028 || c == 0x2029; }

struct Accepted {
  bool (*member)(unsigned);
  int libc;  // wcwidth's answer
  int ours;
  const char* why;
};

const Accepted kAccepted[] = {
    {c0Control, -1, 0, "C0 controls: not printable to wcwidth; they take no column"},
    {c1Control, -1, 0, "DEL and C1 controls: not printable to wcwidth; no column"},
    {newInUnicode15, -1, 0,
     "nonspacing marks and format characters new in Unicode 15 (Mn, Cf): unknown to glibc's "
     "tables; they join the character before, and tmux draws nothing for them"},
    {newInUnicode15, -1, 1,
     "characters new in Unicode 15 that take one cell (letters, digits, spacing marks, "
     "punctuation, symbols): unknown to glibc's tables; xterm draws them in one cell"},
    {newInUnicode15, -1, 2,
     "wide characters and emoji new in Unicode 15 (W, Emoji_Presentation): unknown to glibc's "
     "tables; counted two, at least what any terminal draws, so that a line never overflows"},
    {unassigned, -1, 1,
     "code points of no character in Unicode 15 outside the blocks that default to W: a terminal "
     "shows at most one cell for them"},
    {unassigned, -1, 2,
     "code points of no character in Unicode 15 in the blocks that default to W (CJK "
     "compatibility ideographs, planes 2 and 3): counted two, as their characters will be"},
    {noncharacter, -1, 1, "noncharacters (U+FDD0..FDEF, U+xFFFE and U+xFFFF): at most one cell"},
    {surrogate, -1, 1,
     "surrogates: halves of UTF-16 pairs, no character of their own; UTF-8 cannot carry them"},
    {lineOrParagraphSeparator, -1, 1,
     "line and paragraph separators (Zl, Zp): not printable to wcwidth; at most one cell"},
};

TEST(TUtilsTerminalColumns, AgreesWithTheCLibraryOfDebian12ButWhereListed) {
  if (std::string(gnu_get_libc_version()) != "2.36") {
    GTEST_SKIP() << "the differences are those of Debian 12's C library (glibc 2.36), not of "
                 << gnu_get_libc_version();
  }
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  ASSERT_NE(utf8, static_cast<locale_t>(nullptr)) << "no C.UTF-8 locale";
  const locale_t previous = uselocale(utf8);
  std::vector<bool> used(sizeof kAccepted / sizeof kAccepted[0], false);
  std::string unexpected;
  int unexpectedCount = 0;
  for (unsigned c = 0; c <= 0x10FFFF; ++c) {
    const int libc = wcwidth(static_cast<wchar_t>(c));
    const int ours = TUtils::terminalColumns(c);
    if (libc == ours) continue;
    bool known = false;
    for (size_t i = 0; i < used.size(); ++i) {
      const Accepted& a = kAccepted[i];
      if (a.libc == libc && a.ours == ours && a.member(c)) used[i] = known = true;
    }
    if (known) continue;
    if (++unexpectedCount <= 40) {
      char line[80];
      std::snprintf(line, sizeof line, "U+%04X wcwidth %d, ours %d\n", c, libc, ours);
      unexpected += line;
    }
  }
  uselocale(previous);
  freelocale(utf8);
  EXPECT_EQ(unexpectedCount, 0) << unexpected;
  // Every accepted difference is one still: a stale entry would hide nothing but mislead.
  for (size_t i = 0; i < used.size(); ++i) EXPECT_TRUE(used[i]) << kAccepted[i].why;
}

}  // namespace
