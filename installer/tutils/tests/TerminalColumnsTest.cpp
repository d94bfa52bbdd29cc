// Terminal columns: each class of characters with its cases, the generated table (in order, named
// by its Unicode version, the same as the script makes from Debian's unicode-data files today),
// and the C library's wcwidth of Debian 12 under C.UTF-8 compared at every code point, with the
// differences we accept listed, each with its reason.
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tutils/TerminalColumns.h"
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
      {"regional indicator A", 0x1F1E6, 2},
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
// why. wcwidth -1 means it knows no printable character there.
struct Accepted {
  unsigned first;
  unsigned last;
  int libc;  // wcwidth's answer
  int ours;
  const char* why;
};

const Accepted kAccepted[] = {
    {0x0000, 0x10FFFF, -1, 1,
     "a code point of no character in glibc's Unicode 14 tables (unassigned, new in Unicode 15, a "
     "surrogate, Unicode 15's line and paragraph separators): a terminal shows it in one cell"},
    {0x0001, 0x001F, -1, 0, "C0 controls: not printable to wcwidth; they take no column"},
    {0x007F, 0x009F, -1, 0, "DEL and C1 controls: not printable to wcwidth; no column"},
    {0x0ECE, 0x0ECE, -1, 0, "Lao Yamakkan, a nonspacing mark new in Unicode 15"},
    {0x10EFD, 0x10EFF, -1, 0, "Arabic small marks new in Unicode 15 (Mn)"},
    {0x11241, 0x11241, -1, 0, "Khojki vowel sign new in Unicode 15 (Mn)"},
    {0x11F00, 0x11F01, -1, 0, "Kawi signs new in Unicode 15 (Mn)"},
    {0x11F36, 0x11F3A, -1, 0, "Kawi vowel signs new in Unicode 15 (Mn)"},
    {0x11F40, 0x11F40, -1, 0, "Kawi vowel sign new in Unicode 15 (Mn)"},
    {0x11F42, 0x11F42, -1, 0, "Kawi conjoiner new in Unicode 15 (Mn)"},
    {0x13439, 0x13440, -1, 0,
     "Egyptian hieroglyph format controls and mark of Unicode 15 (Cf, Mn)"},
    {0x13447, 0x13455, -1, 0, "Egyptian hieroglyph modifiers new in Unicode 15 (Mn)"},
    {0x1E08F, 0x1E08F, -1, 0, "Cyrillic combining letter new in Unicode 15 (Mn)"},
    {0x1E4EC, 0x1E4EF, -1, 0, "Nag Mundari signs new in Unicode 15 (Mn)"},
    {0xF900, 0xFAFF, -1, 2, "unassigned code points of the CJK compatibility block: W by default"},
    {0x20000, 0x3FFFD, -1, 2,
     "planes 2 and 3: unassigned code points are W by default, and CJK extension H and the "
     "extension B additions are new in Unicode 15"},
    {0x1B132, 0x1B132, -1, 2, "Hiragana small ko, new in Unicode 15 (W)"},
    {0x1B155, 0x1B155, -1, 2, "Katakana small ko, new in Unicode 15 (W)"},
    {0x1F6DC, 0x1F6DC, -1, 2, "wireless emoji, new in Unicode 15 (Emoji_Presentation)"},
    {0x1FA75, 0x1FAF8, -1, 2,
     "emoji new in Unicode 15 among the symbols and pictographs extended-A (Emoji_Presentation)"},
    {0x1F1E6, 0x1F1FF, 1, 2,
     "regional indicators are Emoji_Presentation: a terminal draws each as an emoji (a pair as one "
     "flag); glibc counts them 1"},
    {0x3248, 0x324F, 2, 1,
     "circled numbers on black squares are ambiguous (A) in Unicode 15: one column outside East "
     "Asian contexts; glibc counts them 2"},
    {0x4DC0, 0x4DFF, 2, 1,
     "Yijing hexagram symbols are neutral (N) in Unicode 15.0; glibc counts them 2"},
};

bool accepted(unsigned c, int libc, int ours) {
  for (const Accepted& a : kAccepted) {
    if (c >= a.first && c <= a.last && a.libc == libc && a.ours == ours) return true;
  }
  return false;
}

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
    for (size_t i = 0; i < used.size(); ++i) {
      const Accepted& a = kAccepted[i];
      if (c >= a.first && c <= a.last && a.libc == libc && a.ours == ours) used[i] = true;
    }
    if (accepted(c, libc, ours)) continue;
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
