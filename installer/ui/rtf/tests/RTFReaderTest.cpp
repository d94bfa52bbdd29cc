// The RTF reader: groups and skipped destinations, control words, character codes, escapes, the
// sink's calls, the re-wrapping and the texts it refuses.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/rtf/RTFReader.h"
#include "ui/rtf/RichTextCallback.h"
#include "ui/rtf/RtfText.h"

namespace {

struct ConvertCase {
  const char* id;
  const char* what;
  const char* rtf;
  int mode;
  int width;
  const char* out;  // null: the conversion fails
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.id; }

class RtfConvert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(RtfConvert, GivesThePlainText) {
  const ConvertCase& c = GetParam();
  RTFReader reader;
  const char* out = reader.convert(c.rtf, c.mode, c.width);
  if (!c.out) {
    EXPECT_EQ(out, nullptr) << c.what;
  } else {
    ASSERT_NE(out, nullptr) << c.what;
    EXPECT_EQ(std::string(out), c.out) << c.what;
  }
}

const ConvertCase kConvertCases[] = {
    {"ParagraphWord", "'par' with its space between two words", "{one\\par two}", 2, 0, "one\ntwo"},
    {"RawLineEndsAndTabs", "raw CR and LF are no text, a raw TAB is a tab", "{a\r\n\tb}", 2, 0,
     "a\tb"},
    {"NestedGroupTextKept", "body text is kept at any depth", "{\\rtf1 a{\\b b{\\i c}}d}", 2, 0,
     "abcd"},
    {"DestinationsSkipped", "tables, style sheet, information and \\* groups are skipped",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
     "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Title}{\\author Me}}{\\*\\generator Gen;}"
     "\\pard body{\\*\\bkmkstart x}{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}",
     2, 0, "bodylink"},
    {"HeadersFootersAndNotesSkipped",
     "page headers and footers and footnotes are no body text: they stay out of it",
     "{\\rtf1{\\header \\pard Top\\par}{\\headerl L}{\\headerr R}{\\headerf F}{\\footer \\pard "
     "Page\\par}{\\footerl l}{\\footerr r}{\\footerf f}\\pard body{\\super\\chftn}"
     "{\\footnote \\pard\\plain note}.\\par}",
     2, 0, "body.\n"},
    {"StarLaterInAGroupIsNothing", "\\* after other content skips nothing", "{a{b\\*c}}", 2, 0,
     "abc"},
    {"Windows1252Codes", "\\'hh are Windows-1252 characters",
     "{\\'a9 \\'ae \\'e9\\'80\\'93x\\'94 \\'81}", 2, 0,
     "\xC2\xA9 \xC2\xAE \xC3\xA9\xE2\x82\xAC\xE2\x80\x9Cx\xE2\x80\x9D "},
    {"HexDigitsUpperAndWrong", "upper-case digits; a wrong digit counts as 0", "{\\'C9\\'4z}", 2, 0,
     "\xC3\x89@"},
    {"HexCutByTheEnd", "a code cut short by the end of the text gives nothing", "{a}\\'4", 2, 0,
     "a"},
    {"UnicodeWithFallback", "\\uN and its one fallback character", "{caf\\u233?s}", 2, 0,
     "caf\xC3\xA9s"},
    {"UnicodeFallbackCount", "\\ucN skips N fallback characters, \\'hh counting as one",
     "{\\uc2\\u8364\\'80E!\\uc0\\u8212-}", 2, 0, "\xE2\x82\xAC!\xE2\x80\x94-"},
    {"UnicodeNegativeAndPairs",
     "negative values and surrogate pairs (U+F0B7, a symbol font's bullet, is a bullet)",
     "{\\u-3913?\\u-10179?\\u-8694?}", 2, 0, "\xE2\x80\xA2\xF0\x9F\x98\x8A"},
    {"UnicodeScopeEndsWithGroup", "\\ucN holds inside its group only", "{{\\uc0\\u233}\\u233?x}", 2,
     0, "\xC3\xA9\xC3\xA9x"},
    {"RawBytes", "raw bytes: UTF-8 kept, others read as Windows-1252",
     "{caf\xC3\xA9 caf\xE9 \x93q\x94}", 2, 0, "caf\xC3\xA9 caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
    {"Escapes", "backslash, braces, '~' and '_'", "{\\\\\\{\\}\\~\\_}", 2, 0, "\\{} -"},
    {"UnknownEscapeByte", "another byte after a backslash gives nothing", "{a\\|b\\:c}", 2, 0,
     "abc"},
    {"CharacterWords", "the words of one character",
     "{a\\tab b\\endash c\\emdash d\\lquote s\\rquote\\ldblquote q\\rdblquote\\enspace e\\emspace "
     "f\\bullet g}",
     2, 0,
     "a\tb\xE2\x80\x93"
     "c\xE2\x80\x94"
     "d\xE2\x80\x98s\xE2\x80\x99\xE2\x80\x9Cq\xE2\x80\x9D\xE2\x80\x82"
     "e\xE2\x80\x83"
     "f\xE2\x80\xA2g"},
    {"AnsiCodes", "mode 0: style codes, and one more reset at the end", "{\\b x\\b0}", 0, 0,
     "\033[1mx\033[0m\033[0m"},
    {"AnsiWholeWords",
     "a word is known by its whole name: 'bullet' is no 'b', 'itap0' and 'insrsid' no 'i', "
     "'ulnonex' no 'ulnone'; 'ulw' is an underline, 'ulnone' resets",
     "{\\bullet x\\itap0\\insrsid7 x\\ulw y\\ulnonex\\ulnone\\i z\\i0}", 0, 0,
     "\xE2\x80\xA2xx\033[4my\033[0m\033[1mz\033[0m\033[0m"},
    {"AnsiWordNumbers", "a style word with the number 0 is off, with another number on",
     "{\\b1 a\\b0 b\\i2 c\\i0 d\\ul1 e\\ul0 f}", 0, 0,
     "\033[1ma\033[0mb\033[1mc\033[0md\033[4me\033[0mf\033[0m"},
    {"NoBreakFromWordsThatBeginLikeOne",
     "'linex0', 'pararsid', 'lin', 'parx' and 'tabx' are words of their own",
     "{a\\linex0 b\\pararsid12345 c\\lin360\\parx d\\tabx e}", 2, 0, "abcde"},
    {"NoCodesInMode2", "other modes write no codes", "{\\b x\\b0\\ul y}", 1, 0, "xy"},
    {"OptionalHyphen", "'\\-' is a control symbol: the word around it stays whole",
     "{Instal\\-lation \\-12}", 2, 0, "Installation 12"},
    {"WordEndsWithItsNumber", "a control word ends with its number; what follows is text",
     "{a\\b0b\\fs24c\\li-720d}", 2, 0, "abcd"},
    {"LongControlWord", "a control word longer than its buffer ends cleanly",
     "{\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa x}",
     2, 0, "x"},
    {"OneBraceTooMany", "one '}' too many", "{a}}", 2, 0, nullptr},
    {"ClosingFirst", "a '}' before any '{'", "a}{", 2, 0, nullptr},
    {"MissingFinalBrace", "a missing final '}'", "{a", 2, 0, nullptr},
    {"Empty", "an empty text gives an empty output", "", 2, 0, ""},
    // Re-wrapping.
    {"JustifiedLine", "width 10, four three-letter words", "{aaa bbb ccc ddd}", 2, 10,
     "aaa    bbb\nccc ddd\n"},
    {"LongWordAlone", "a word wider than the width stands alone", "{abcdefghijkl xy}", 2, 5,
     "abcdefghijkl\nxy\n"},
    {"LongWordAfterGivenBackSpace", "no empty line before a long word after a given-back space",
     "{x abcdefghijkl y}", 2, 5, "x\nabcdefghijkl\ny\n"},
    {"EmptyOutputWrapped", "an empty output becomes one line feed", "{}", 2, 10, "\n"},
    {"FinalLineFeed", "an output ending in a line feed gets one more empty line", "{a\\par}", 2, 10,
     "a\n\n"},
    {"WideBlanksKept", "tabs and double spaces are neither dropped nor widened",
     "{a\\tab bb  c d e f g h}", 2, 16, "a\tbb  c d\ne f g h\n"},
    {"WideBlanksAtALineBreak", "blanks a line break falls on do not start the next line",
     "{\\tab aaaaaa\\tab bbbb  cc\\tab\\tab}", 2, 16, "\taaaaaa\nbbbb  cc\n"},
    {"CharactersNotBytes", "a multi-byte character takes one column",
     "{\\'e9\\'e9\\'e9 \\'e9\\'e9 x yy}", 2, 8,
     "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9 x\nyy\n"},
    // The last line of a paragraph stays within the width like every other.
    {"LastLineWraps", "two words wider than the width together", "{\\rtf1 aaaa bbbb}", 2, 6,
     "aaaa\nbbbb\n"},
    {"LastLineAfterAJustifiedOne", "the paragraph's third line takes its last word",
     "{aaa bbb ccc ddd eee}", 2, 10, "aaa    bbb\nccc    ddd\neee\n"},
    {"LastLineFitsExactly", "a last line of exactly the width stays one line",
     "{aaa bbb cccc dddd}", 2, 9, "aaa   bbb\ncccc dddd\n"},
    {"TrailingBlankPastTheWidth", "a blank that ends the paragraph past the width is left out",
     "{aaaa bbbb \\par x}", 2, 9, "aaaa bbbb\nx\n"},
    {"TrailingBlankWithinTheWidth", "a blank that ends the paragraph within the width stays",
     "{aaaa \\par x}", 2, 9, "aaaa \nx\n"},
    {"WideCharactersTakeTwoColumns", "East Asian wide characters take two terminal columns",
     "{\\u20013?\\u25991? \\u20013?\\u25991? x}", 2, 8,
     "\xE4\xB8\xAD\xE6\x96\x87\n\xE4\xB8\xAD\xE6\x96\x87 x\n"},
    {"CombiningMarksTakeNoColumn", "a combining accent adds no column",
     "{e\\u769?e\\u769?e\\u769? ab}", 2, 6,
     "e\xCC\x81"
     "e\xCC\x81"
     "e\xCC\x81 ab\n"},
    // After \uN every control word and control symbol stands for one fallback character.
    {"FallbackCountsAUnicodeWord", "a \\uN inside the fallback of another is eaten",
     "{\\rtf1\\uc2 \\u4351 \\u233?extra}", 2, 0,
     "\xE1\x83\xBF"
     "extra"},
    {"FallbackCountsControlSymbols", "'~', '_', '-', ':' and '|' each count as one",
     "{\\u233\\~a\\u233\\_b\\u233\\-c\\u233\\:d\\u233\\|e}", 2, 0,
     "\xC3\xA9"
     "a\xC3\xA9"
     "b\xC3\xA9"
     "c\xC3\xA9"
     "d\xC3\xA9"
     "e"},
    {"FallbackCountsControlWords", "a paragraph or style word counts as one",
     "{\\u233\\par x\\uc2\\u233\\b\\i y}", 2, 0, "\xC3\xA9x\xC3\xA9y"},
    {"FallbackCountsTheSymbolAfterIt", "the issue's case: '\\~' is the fallback, x stays",
     "{\\rtf1 \\u233\\~x}", 2, 0, "\xC3\xA9x"},
    // Bytes that only look like UTF-8 are read as Windows-1252, like any other byte.
    {"OverlongFormOfThree", "A E0 80 AF B is not 'A/B'",
     "{A\xE0\x80\xAF"
     "B}",
     2, 0,
     "A\xC3\xA0\xE2\x82\xAC\xC2\xAF"
     "B"},
    {"OverlongFormOfTwo", "C0 AF is not '/'", "{\xC0\xAF}", 2, 0, "\xC3\x80\xC2\xAF"},
    {"EncodedSurrogate", "ED A0 80 is no character", "{\xED\xA0\x80}", 2, 0,
     "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    {"AboveTheLastCodePoint", "F4 90 80 80 is beyond U+10FFFF (0x90 is undefined)",
     "{\xF4\x90\x80\x80}", 2, 0, "\xC3\xB4\xE2\x82\xAC\xE2\x82\xAC"},
    // One rule for control codes from every source: dropped, except TAB and the line breaks.
    {"ControlCodesDropped", "raw bytes, \\'hh, \\uN and UTF-8 C1 codes",
     "{a\x1B[1mb\\'1bc\\u27?d\x01"
     "e\\'7f"
     "f\\u127?g\\u133?h\xC2\x85i\x7Fj\\'0a"
     "k\\u13?l}",
     2, 0, "a[1mbcdefghijkl"},
    {"TabsAndBreaksStay", "TAB from \\tab, \\'09 and \\u9; breaks from par and line",
     "{a\\tab b\\'09"
     "c\\u9?d\\par e\\line f}",
     2, 0, "a\tb\tc\td\ne\nf"},
    // Formatting belongs to its group: mode 0 ends a group's codes with it.
    {"AnsiStylesEndWithTheGroup", "the codes of the state before the group come back",
     "{a{\\b b}c{\\ul d{\\b e}f}g}", 0, 0,
     "a\033[1mb\033[0mc\033[4md\033[1me\033[0m\033[4mf\033[0mg\033[0m"},
    {"AnsiStyleOffInAGroup", "bold switched off in a group is on again after it",
     "{\\b a{\\b0 b}c}", 0, 0, "\033[1ma\033[0mb\033[1mc\033[0m\033[0m"},
    // The destinations RTF defines hold no body text; an object's result is its text.
    {"RtfDestinationsSkipped",
     "annotations, index and contents entries, document information "
     "outside \\info, note separators, object parts, template, user properties, variables",
     "{\\rtf1 a{\\annotation note}{\\atnid x}{\\atnauthor y}{\\xe entry}{\\tc toc}{\\title T}"
     "{\\author A}{\\subject S}{\\keywords K}{\\comment C}{\\doccomm D}{\\operator O}"
     "{\\company C}{\\manager M}{\\category C}{\\hlinkbase H}{\\ftnsep s}{\\ftnsepc c}"
     "{\\ftncn n}{\\aftnsep s}{\\aftnsepc c}{\\aftncn n}{\\objclass Word}{\\objname N}"
     "{\\template t}{\\userprops{\\propname p}\\proptype30{\\staticval v}}{\\docvar{n}{v}}"
     "{\\nonesttables flat}{\\fname F}{\\falt G}{\\bkmkstart m}{\\protusertbl u}b}",
     2, 0, "ab"},
    {"ObjectResultKept", "an object shows its result, nothing else",
     "{\\rtf1 a{\\object\\objemb{\\*\\objclass Paint}{\\objname N}{\\*\\objdata 0102}"
     "{\\result {\\pict 01}shown}}b}",
     2, 0, "ashownb"},
    {"ResultOnlyOfAnObjectShown", "a result inside a skipped group stays skipped",
     "{\\rtf1 {\\*\\x{\\object{\\result hidden}}}{\\info{\\object{\\result h}}}x}", 2, 0, "x"},
    {"ShapeResultKept", "a shape shows its result, not its instructions",
     "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn n}{\\sv v}}{\\shptxt box}}{\\shprslt r}}b}", 2, 0,
     "arb"},
    {"BodyGroupsKept", "list texts, field results and the text of \\upr stay",
     "{\\rtf1{\\listtext -\\tab}x{\\pntext 1.}{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt link}}"
     "{\\upr{ansi}{\\*\\ud{uni}}}}",
     2, 0, "-\tx1.linkansi"},
    // Tables: a row is a line, its cells a TAB apart.
    {"TableRowsAndCells", "a 2x2 table and the paragraph after it",
     "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl Term\\cell Meaning\\cell\\row"
     "\\trowd\\cellx1000\\cellx2000\\pard\\intbl Licensee\\cell the person\\cell\\row"
     "\\pard After the table.\\par}",
     2, 0, "Term\tMeaning\nLicensee\tthe person\nAfter the table.\n"},
    {"TableEmptyCells", "empty cells keep their place; those that end the row write nothing",
     "{\\pard\\intbl\\cell b\\cell\\cell d\\cell\\cell\\row}", 2, 0, "\tb\t\td\n"},
    {"TableCellParagraphs", "a cell's paragraphs stay on the row's line, a space apart",
     "{\\pard\\intbl a\\par\\pard\\intbl b\\par\\cell\\pard\\intbl\\par c\\cell\\row\\pard x\\par}",
     2, 0, "a b\tc\nx\n"},
    {"TableEndsWithItsRow", "after a row without pard, or after itap0, a paragraph ends its line",
     "{\\intbl a\\cell\\row b\\par c\\itap1 d\\par e\\itap0 f\\par g}", 2, 0, "a\nb\ncd ef\ng"},
    {"TableNested", "a table in a cell, as word processors write it: its rows are lines",
     "{\\pard\\intbl A1\\cell before\\par x1\\nestcell y1\\nestcell"
     "{\\*\\nesttableprops\\trowd\\cellx1\\nestrow}{\\nonesttables\\par}x2\\nestcell y2\\nestcell"
     "{\\*\\nesttableprops\\trowd\\cellx1\\nestrow}{\\nonesttables\\par}after\\cell\\row"
     "\\pard Next.}",
     2, 0, "A1\tbefore x1\ty1\nx2\ty2\nafter\nNext."},
    {"TableWordsWholeNames", "'cellx', 'rowd' and 'nestrowx' are no cell or row ends",
     "{a\\cellx100\\rowd\\nestrowx b\\nestcell\\nestrow c}", 2, 0, "ab\nc"},
    {"TableRowWrapped", "a row wider than the width wraps with its cells' words whole",
     "{\\pard\\intbl Edition\\cell unlimited\\cell\\row\\pard x}", 2, 12,
     "Edition\nunlimited\nx\n"},
    // Destinations after \*: those of body text are read.
    {"StarredFieldResult", "a field's result after \\* is its text",
     "{\\rtf1 Read our {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\*\\fldrslt{\\ul web site}}} now.}",
     2, 0, "Read our web site now."},
    {"StarredUnknownSkipped", "unknown destinations after \\* are skipped",
     "{a{\\*\\abiendcell}{\\*\\listtag0}{\\*\\fldinst X}{\\*\\unknownword text}{\\*\\ud u}b}", 2, 0,
     "ab"},
    {"StarredTextInSkippedGroup", "a result inside a skipped group stays skipped",
     "{a{\\footnote{\\*\\fldrslt n}}{\\*\\x{\\*\\fldrslt m}{\\field{\\fldrslt o}}}b}", 2, 0, "ab"},
    // Hidden text, \plain, breaks.
    {"HiddenText", "hidden text is not shown; it ends with its group or with \\v0",
     "{a {\\v hidden }b \\v c\\v0 d\\par}", 2, 0, "a b d\n"},
    {"HiddenSurvivesPard", "pard keeps hidden text hidden; plain ends it",
     "{\\v a\\pard b\\plain c}", 2, 0, "c"},
    {"HiddenBreaksAct", "breaks of paragraphs and cells in hidden text still act",
     "{a{\\v x\\par}b\\pard\\intbl{\\v y\\cell}z\\cell\\row}", 2, 0, "a\nb\tz\n"},
    {"HiddenWordsWholeNames", "'vertalt' and 'viewkind4' hide nothing",
     "{\\vertalt a\\viewkind4 b}", 2, 0, "ab"},
    {"AnsiPlainEndsStyles", "mode 0: plain writes the reset when a style is on",
     "{\\b a\\plain b\\plain\\i c\\plain d}", 0, 0, "\033[1ma\033[0mb\033[1mc\033[0md\033[0m"},
    {"AnsiCodesOfHiddenText", "mode 0: codes stay balanced around hidden text",
     "{\\b a{\\v\\b0 x}b}", 0, 0, "\033[1ma\033[0m\033[1mb\033[0m\033[0m"},
    {"PageSectColumnBreaks", "page, section and column breaks end the paragraph",
     "{End of page one.\\page Start of page two.\\sect Next\\column last}", 2, 0,
     "End of page one.\nStart of page two.\nNext\nlast"},
    {"BreakAfterAParagraphEnd", "right after a paragraph's end they add nothing; 'pagebb' is none",
     "{one\\par\\page two\\par\\sect\\sectd three\\pagebb x{\\par}{\\page }{\\par}y}", 2, 0,
     "one\ntwo\nthreex\n\ny"},
    // \'hh in the document's code page.
    {"CodePage1251", "Cyrillic", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", 2, 0,
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
    {"CodePage1250And874", "Central European and Thai", "{\\ansicpg1250 \\'8a\\ansicpg874 \\'a1}",
     2, 0, "\xC5\xA0\xE0\xB8\x81"},
    {"CodePageDefault", "no code page, 1252, 0 and a number the machine lacks: Windows-1252",
     "{\\'cf\\ansicpg1251\\ansicpg1252 \\'cf\\ansicpg0 \\'cf\\ansicpg12345 \\'cf}", 2, 0,
     "\xC3\x8F\xC3\x8F\xC3\x8F\xC3\x8F"},
    {"CodePageUnicodeFirst", "\\uN with \\ucN still stands for the \\'hh after it",
     "{\\ansicpg1251\\uc1\\u1025\\'a8 x\\uc2\\u1025\\'3f\\'3f y\\u1025\\'a8}", 2, 0,
     "\xD0\x81 x\xD0\x81 y\xD0\x81"},
    {"CodePageDoubleByte", "932: pairs of \\'hh, a trail byte as it stands, a single byte",
     "{\\ansicpg932 \\'82\\'a0\\'83\\'5c\\'83A\\'b1}", 2, 0,
     "\xE3\x81\x82\xE3\x82\xBD\xE3\x82\xA2\xEF\xBD\xB1"},
    {"CodePageLeadByteAlone", "a lead byte without its trail byte gives nothing",
     "{\\ansicpg932 a\\'82\\par b\\'82{c}\\'82}", 2, 0, "a\nbc"},
    {"CodePageDoubleByteFallback", "936 with two fallback bytes after \\uN",
     "{\\ansicpg936\\uc2\\u20320\\'c4\\'e3!\\'c4\\'e3}", 2, 0, "\xE4\xBD\xA0!\xE4\xBD\xA0"},
    // Binary data (\binN) is skipped whatever its bytes hold.
    {"BinaryPicture", "a picture's bytes hold braces and backslashes",
     "{\\rtf1 a{\\pict\\pngblip\\bin9 }{\\x\\'}{{}b{\\*\\bin3 xyz}c}", 2, 0, "abc"},
    {"BinaryInText", "\\bin0 and a \\bin without a number skip nothing",
     "{a\\bin0 b\\bin c\\bin2 }}d}", 2, 0, "abcd"},
    {"BinaryPastTheEnd", "a count beyond the text's end takes the rest", "{a{\\pict\\bin99 }}", 2,
     0, nullptr},
    // The current font's character set decides the code page of \'hh and of raw bytes (as
    // LibreOffice Writer 7.4 reads these texts).
    {"FontCharsets",
     "204 is Windows-1251 in a 1252 document, 0 is 1252; the font ends with its group",
     "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fswiss"
     "\\fcharset204 Arial;}}\\pard A:\\f1 \\'cf\\'f0\\'e8\\par\\pard B:\\f0 \\'cf\\'f0\\par\\pard "
     "C:{\\f1 \\'cf}\\'cf\\par}",
     2, 0, "A:\xD0\x9F\xD1\x80\xD0\xB8\nB:\xC3\x8F\xC3\xB0\nC:\xD0\x9F\xC3\x8F\n"},
    {"FontWithoutCharset",
     "a font without a character set, or the default one (1), takes the document's code page; "
     "plain goes back to the default font",
     "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1 Arial;}{\\f2"
     "\\fcharset1 Arial;}}\\pard A:\\f0 \\'cf\\'f0\\par\\pard B:\\f1 \\'cf\\'f0\\par\\pard C:\\f2 "
     "\\'cf\\par\\pard D:\\plain \\'cf\\par}",
     2, 0, "A:\xC3\x8F\xC3\xB0\nB:\xD0\x9F\xD1\x80\nC:\xD0\x9F\nD:\xC3\x8F\n"},
    {"FontCodePageAndEntriesWithoutGroups",
     "\\cpgN of a font wins over its character set; a table may list fonts without groups",
     "{{\\fonttbl\\f0\\fcharset0\\cpg1253 Greek;\\f1\\fcharset238 CE;}\\f0\\'e1\\f1\\'8a\\f7\\'e9}",
     2, 0, "\xCE\xB1\xC5\xA0\xC3\xA9"},
    {"MacDocument", "\\mac: \\'hh and raw bytes in Mac Roman",
     "{\\rtf1\\mac\\deff0{\\fonttbl{\\f0 Times;}}\\pard A:\\'8e\\'a5 \x8e\xa5\\par}", 2, 0,
     "A:\xC3\xA9\xE2\x80\xA2 \xC3\xA9\xE2\x80\xA2\n"},
    {"RawShiftJis",
     "raw Shift-JIS bytes in a 932 document; the trail of a raw lead byte may be a brace",
     "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0 MS Mincho;}}\\pard A:\x93\xfa\x96\x7b\\par"
     "\\pard B:\\'93\\'fa\\par}",
     2, 0, "A:\xE6\x97\xA5\xE6\x9C\xAC\nB:\xE6\x97\xA5\n"},
    {"RawShiftJisFont", "raw bytes in a Shift-JIS font of a 1252 document, then in a 1252 font",
     "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 MS Mincho;}}"
     "\\pard A:\\f1 \x93\xfa\x96\x7b\\par\\pard B:\\f0 \xe9\\par}",
     2, 0, "A:\xE6\x97\xA5\xE6\x9C\xAC\nB:\xC3\xA9\n"},
    {"SymbolFontBullets", "a symbol font's bytes and private-use characters are bullets",
     "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f2\\fcharset2 Symbol;}}{\\listtext\\f2\\'b7\\tab}One "
     "{\\f2 \\'a7}\\u-3947?\\u-3988? end}",
     2, 0, "\xE2\x80\xA2\tOne \xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 end"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfConvert, ::testing::ValuesIn(kConvertCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(RtfRTFReader, NullAndDepthBounds) {
  RTFReader reader;
  EXPECT_EQ(reader.convert(nullptr, 2, 0), nullptr);
  const std::string deep(kMaxRtfDepth + 1, '{');
  EXPECT_EQ(reader.convert((deep + "x" + std::string(deep.size(), '}')).c_str(), 2, 0), nullptr);
  const std::string fine(kMaxRtfDepth, '{');
  const char* out = reader.convert((fine + "x" + std::string(fine.size(), '}')).c_str(), 2, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "x");
  // A second conversion with the same reader starts afresh.
  EXPECT_STREQ(reader.convert("{y}", 2, 0), "y");
}

// Records the sink's calls as words.
class RecordingSink : public RichTextCallback {
 public:
  std::vector<std::string> calls;
  void addText(const char* text) override {
    if (!calls.empty() && calls.back().rfind("text:", 0) == 0 && std::string(text).size() == 1 &&
        static_cast<unsigned char>(text[0]) < 0x80) {
      calls.back() += text;  // one-character texts of a run shown together
    } else {
      calls.push_back(std::string("text:") + text);
    }
  }
  void endParagraph() override { calls.push_back("par"); }
  void setStyle(int kind, bool on) override {
    calls.push_back("style" + std::to_string(kind) + (on ? "+" : "-"));
  }
  void setFontSize(int points) override { calls.push_back("size" + std::to_string(points)); }
  void setAlignment(int a) override { calls.push_back("align" + std::to_string(a)); }
  void resetFormatting() override { calls.push_back("reset"); }
  void setLeftIndent(int t) override { calls.push_back("indent" + std::to_string(t)); }
  void finish() override { calls.push_back("finish"); }
};

std::string joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
  return out;
}

// A text the reader cannot read whole: the conversion fails, and the text read up to the fault is
// kept, converted and laid out as a whole text would be; the sink has heard it, not its end.
TEST(RtfRTFReader, TheTextReadUpToAFaultIsKept) {
  struct Case {
    const char* what;
    std::string rtf;
    int width;
    const char* read;
    const char* calls;
  };
  const std::string deep(kMaxRtfDepth, '{');
  const Case cases[] = {
      {"a '}' without its '{'", "{a\\par b}} c}", 0, "a\nb", "text:a par text:b"},
      {"the end inside a group (a file cut short)", "{\\rtf1 one\\par two {\\b three", 0,
       "one\ntwo three", "text:one par text:two  style0+ text:three"},
      {"groups nested too deep", "{a \\b b" + deep + "c", 0, "a b", "text:a  style0+ text:b"},
      {"laid out at the width", "{aaa bbb ccc ddd", 10, "aaa    bbb\nccc ddd\n",
       "text:aaa bbb ccc ddd"},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    RTFReader reader;
    reader.setCallback(&sink);
    EXPECT_EQ(reader.convert(c.rtf.c_str(), 2, c.width), nullptr) << c.what;
    ASSERT_NE(reader.textRead(), nullptr) << c.what;
    EXPECT_STREQ(reader.textRead(), c.read) << c.what;
    EXPECT_EQ(joined(sink.calls), c.calls) << c.what;
  }
  RTFReader reader;
  EXPECT_STREQ(reader.convert("{\\b x}", 0, 0), "\033[1mx\033[0m\033[0m");
  EXPECT_EQ(reader.textRead(), nullptr);  // a text read whole
  EXPECT_EQ(reader.convert("{\\b x", 0, 0), nullptr);
  EXPECT_STREQ(reader.textRead(), "\033[1mx\033[0m");  // mode 0's codes end with it
  EXPECT_EQ(reader.convert(nullptr, 2, 0), nullptr);
  EXPECT_EQ(reader.textRead(), nullptr);
}

struct SinkCase {
  const char* what;
  const char* rtf;
  const char* calls;  // what the sink hears, as RecordingSink writes it
};

// Each text converted (mode 2, no width) through a recording sink.
void expectSinkCalls(const std::vector<SinkCase>& cases) {
  for (const SinkCase& c : cases) {
    RecordingSink sink;
    RTFReader reader;
    reader.setCallback(&sink);
    ASSERT_NE(reader.convert(c.rtf, 2, 0), nullptr) << c.what;
    EXPECT_EQ(joined(sink.calls), c.calls) << c.what;
  }
}

TEST(RtfRTFReader, TheSinkHearsTextsAndFormattingInOrder) {
  RecordingSink sink;
  RTFReader reader;
  reader.setCallback(&sink);
  const char* out = reader.convert(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\li720 ab{\\b c}\\par\\ql\\li x\\u233?"
      "{\\i\\ul y}\\ulnone\\qj\\pard}",
      1, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "abc\nx\xC3\xA9y");
  EXPECT_EQ(joined(sink.calls),
            "reset align1 indent127 text:ab style0+ text:c style0- par align0 indent0 text:x "
            "text:\xC3\xA9 style1+ style2+ text:y style1- style2- style2- align3 reset reset "
            "finish");
}

// Formatting belongs to its group: what a group changes is changed back at its "}", and the sink
// is told each change.
TEST(RtfRTFReader, FormattingEndsWithItsGroup) {
  expectSinkCalls({
      {"a style of an inner group ends with it", "{a{{\\b}b}c}",
       "text:a style0+ style0- text:bc reset finish"},
      {"italic and underlined words of a licence",
       "{\\rtf1 {\\i Italic} and {\\ul underlined} text.\\par}",
       "style1+ text:Italic style1- text: and  style2+ text:underlined style2- text: text. par "
       "reset finish"},
      {"nested groups end in order", "{\\b a{\\i b{\\ul c}d}e}",
       "style0+ text:a style1+ text:b style2+ text:c style2- text:d style1- text:e style0- reset "
       "finish"},
      {"a style switched off in a group is on again after it", "{\\b a{\\b0 b}c}",
       "style0+ text:a style0- text:b style0+ text:c style0- reset finish"},
      {"alignment and indentation come back", "{\\qc\\li720 a{\\qr\\li0 b}c}",
       "align1 indent127 text:a align2 indent0 text:b align1 indent127 text:c align0 indent0 "
       "reset finish"},
      {"a reset inside a group is undone after it", "{\\b\\qc a{\\pard b}c}",
       "style0+ align1 text:a reset text:b style0+ align1 text:c style0- align0 reset finish"},
      {"a skipped destination changes nothing", "{\\b a{\\fonttbl{\\f0\\b0\\i Arial;}}b}",
       "style0+ text:ab style0- reset finish"},
      {"control codes never reach the sink",
       "{a\x1B"
       "b\\u27?c\\'1b"
       "d}",
       "text:abcd reset finish"},
  });
}

// The sink hears a word only when the whole name is one the reader knows.
TEST(RtfRTFReader, WordsReachTheSinkByTheirWholeName) {
  expectSinkCalls({
      {"words that begin with 'i' are no italic", "{\\itap0\\insrsid5 a\\i b\\i0 c}",
       "text:a style1+ text:b style1- text:c reset finish"},
      {"bold with a number", "{\\b1 a\\b0 b\\bullet\\bkmk c}",
       "style0+ text:a style0- text:b text:\xE2\x80\xA2"
       "c reset finish"},
      {"indentation only from 'li'", "{\\li720 a\\lin360\\linex0 b\\li-360 c\\li d}",
       "indent127 text:ab indent-63 text:c indent0 text:d reset finish"},
      {"alignment only from the four words", "{\\qc a\\qcx\\qjx b\\ql c}",
       "align1 text:ab align0 text:c reset finish"},
      {"paragraphs only from 'par' and 'line'", "{a\\pararsid9\\pardx b\\par c\\line d}",
       "text:ab par text:c par text:d reset finish"},
  });
}

// Tables, hidden text and \plain as the sink hears them: the cells' TAB comes with the row's next
// text (after the formatting that text has), a row ends a paragraph, \plain ends the styles that
// are on and nothing else.
TEST(RtfRTFReader, TheSinkHearsRowsCellsAndPlainText) {
  expectSinkCalls({
      {"a row and the text after it", "{\\pard\\intbl a\\cell{\\b b}\\cell\\row x}",
       "reset text:a style0+ text:\tb style0- par text:x reset finish"},
      {"plain ends bold and italic, not the alignment", "{\\qc\\b\\i a\\plain b\\plain c}",
       "align1 style0+ style1+ text:a style0- style1- text:bc align0 reset finish"},
      {"hidden text reaches no sink", "{a{\\v\\b h}b}",
       "text:a style0+ style0- text:b reset finish"},
  });
}

TEST(RtfRTFReader, AnsiModeCallsNoSinkForStyles) {
  RecordingSink sink;
  RTFReader reader;
  reader.setCallback(&sink);
  EXPECT_STREQ(reader.convert("{\\b x}", 0, 0), "\033[1mx\033[0m\033[0m");
  EXPECT_EQ(joined(sink.calls), "text:\033[1mx text:\033[0m text:\033[0m finish");
}

TEST(RtfText, BytesOfUnknownEncodingBecomeUtf8) {
  EXPECT_EQ(rtfBytesToUtf8("plain"), "plain");
  EXPECT_EQ(rtfBytesToUtf8("\xC3\xA9\xE9!\x80\x81"), "\xC3\xA9\xC3\xA9!\xE2\x82\xAC");
  EXPECT_EQ(rtfBytesToUtf8("\xE2\x82"), "\xC3\xA2\xE2\x80\x9A");  // a cut sequence
  EXPECT_EQ(utf8FromCodePoint(0xD800), "");
  EXPECT_EQ(utf8FromCodePoint(0x10FFFF), "\xF4\x8F\xBF\xBF");
  EXPECT_EQ(windows1252CodePoint(0x9F), 0x178u);
  EXPECT_EQ(windows1252CodePoint(0x8D), 0u);
}

}  // namespace
