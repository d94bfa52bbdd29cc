// The depth check that guards the XML parser: texts whose deepest element is known, read at every
// alignment (the scan takes the stop bytes of 64 bytes at a time, sixteen by sixteen, and the end
// byte by byte), so that a tag end, a quote or a "<" on either side of a block border counts the
// same; and many random texts against the same walk written plainly, byte by byte.
#include "scene/XmlSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace TarnCef {
namespace {

struct DepthCase {
  const char* name;
  std::string text;
  int depth;  // the deepest nesting the parser would descend to
};

TEST(SceneXmlSearch, NestingDepthFollowsTheParsersWalk) {
  const std::string longValue(40, 'v');
  std::string manyValues;
  for (int i = 0; i < 20; ++i) manyValues += " k" + std::to_string(i) + "=\"v>\"";
  const DepthCase cases[] = {
      {"side by side", "<a></a><b></b>", 1},
      {"self-closing tags do not nest", "<a><b/><c/></a>", 1},
      {"nested", "<a><b><c></c></b></a>", 3},
      {"closed before the next", "<a><b></b><b></b></a>", 2},
      {"attributes", "<a x=\"1\" y='2'><b z=\"3\"></b></a>", 2},
      {"'>' and '<' inside quotes", "<a x=\"><b>\" y='<c>'><d></d></a>", 2},
      {"'/' closing a quoted value", "<a x=\"/\"><b></b></a>", 2},
      {"long attribute values", "<a x=\"" + longValue + "\"><b y='" + longValue + "'></b></a>", 2},
      {"long text between tags", "<a>" + longValue + "<b>" + longValue + "</b></a>", 2},
      {"comment holding tags", "<a><!-- <b><c><d> --></a>", 1},
      {"CDATA holding tags", "<a><![CDATA[<b><c>]]></a>", 1},
      {"declaration and instruction", "<?xml version=\"1.0\"?><!DOCTYPE a><a><?pi <b>?></a>", 1},
      // The parser passes over a document type's internal subset to the "]>" that ends it.
      {"document type with an internal subset",
       "<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a x CDATA \"<b>\">]><a><b></b></a>", 2},
      {"closing tags inside a document type's subset",
       "<!DOCTYPE a [<!ENTITY e \"x\"></b></b></b>]><a><b><c></c></b></a>", 3},
      {"nested brackets in a document type", "<!DOCTYPE a [[</b>]</b>]><a><b></b></a>", 2},
      {"'>' and apostrophes in double-quoted values across block borders",
       "<a x=\"" + longValue + ">'" + longValue + "\" y=\"'>\"><b z='\">'></b></a>", 2},
      {"many quoted values in one tag", "<a" + manyValues + "><b" + manyValues + "/></a>", 1},
      {"a single-quoted value after double-quoted ones",
       "<a x=\"1\" y=\">\" z='\"><c>'><b></b></a>", 2},
      {"quotes and apostrophes in the text between tags", "<a>it's \"<b>\"</b>'</a>", 2},
      {"unclosed quote", "<a><b x=\"<c><d>", 1},
      {"unclosed quote after closed ones", "<a><b x=\"1\" y=\">\" z=\"" + longValue + "<c>", 1},
      {"text ends in '<'", "<a><", 1},
  };
  for (const auto& c : cases) {
    for (size_t pad = 0; pad < 70; ++pad) {
      const std::string text = std::string(pad, ' ') + c.text;
      EXPECT_FALSE(xmlNestsDeeperThan(text, c.depth)) << c.name << ", " << pad << " spaces first";
      EXPECT_TRUE(xmlNestsDeeperThan(text, c.depth - 1))
          << c.name << ", " << pad << " spaces first";
    }
  }
}

// The check's walk with the plain searches of the standard library; with a name, whether an
// opening tag's name begins with it (the walk then goes on to the end, unless the text nests too
// deep).
bool nestsDeeperPlainly(std::string_view text, int limit, std::string_view name = {},
                        bool* nameSeen = nullptr) {
  const auto found = [&](size_t position) {
    return position == std::string_view::npos ? text.size() : position;
  };
  int depth = 0;
  size_t at = 0;
  const auto skipPast = [&](std::string_view end) {
    const size_t end_at = text.find(end, at);
    at = end_at == std::string_view::npos ? text.size() : end_at + end.size();
  };
  while (at < text.size() && (at = found(text.find('<', at))) < text.size()) {
    ++at;
    if (at >= text.size()) break;
    const char next = text[at];
    if (next == '/') {
      --depth;
      at = found(text.find('>', at)) + 1;
    } else if (next == '?') {
      skipPast("?>");
    } else if (next == '!') {
      if (text.compare(at, 3, "!--") == 0) {
        skipPast("-->");
      } else if (text.compare(at, 8, "![CDATA[") == 0) {
        skipPast("]]>");
      } else if (text.compare(at, 8, "!DOCTYPE") == 0 && at + 8 < text.size() &&
                 std::string_view(" \t\r\n").find(text[at + 8]) != std::string_view::npos) {
        int brackets = 0;
        for (; at < text.size() && (brackets > 0 || text[at] != '>'); ++at) {
          if (text[at] == '[') {
            ++brackets;
          } else if (text[at] == ']' && brackets > 0) {
            --brackets;
          }
        }
        ++at;
      } else {
        skipPast(">");
      }
    } else {
      if (nameSeen && !name.empty() && text.substr(at, name.size()) == name) *nameSeen = true;
      while ((at = found(text.find_first_of(">\"'", at))) < text.size()) {
        const char c = text[at];
        if (c == '>') break;
        at = found(text.find(c, at + 1));
        if (at < text.size()) ++at;
      }
      if (at < text.size() && text[at - 1] != '/' && ++depth > limit) return true;
      ++at;
    }
  }
  return false;
}

TEST(SceneXmlSearch, NestingDepthOfRandomTextsAsThePlainWalk) {
  // Pieces that make tags, quotes, comments and the rest, strung together at random into texts of
  // up to a few hundred bytes (several blocks of the scan).
  const char* const pieces[] = {"<",         ">",   "/",
                                "\"",        "'",   "<a",
                                "</a>",      "/>",  "<!--",
                                "-->",       "<?",  "?>",
                                "<![CDATA[", "]]>", "x",
                                " ",         "=",   "<!DOCTYPE a [",
                                "]",         "[",   "abcdefghijklmnopq"};
  std::mt19937 random(45);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t count = random() % 120;
    for (size_t i = 0; i < count; ++i) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    for (int limit = 0; limit < 6; ++limit) {
      ASSERT_EQ(xmlNestsDeeperThan(text, limit), nestsDeeperPlainly(text, limit))
          << "limit " << limit << " text: " << text;
    }
  }
}

TEST(SceneXmlSearch, TheScanTellsWhetherAnElementMayHaveTheName) {
  const struct {
    const char* name;
    std::string text;
    bool mayHold;
  } cases[] = {
      {"the root", "<Assets><a/></Assets>", true},
      {"deep down, with attributes", "<r><a><Assets x=\"1\"><b/></Assets></a></r>", true},
      {"self-closing", "<r><Assets/></r>", true},
      {"a longer name that begins with it", "<r><AssetsOld/></r>", true},
      {"a shorter name", "<r><Asset/></r>", false},
      {"other case", "<r><assets/></r>", false},
      {"in a comment", "<r><!-- <Assets> --></r>", false},
      {"in CDATA", "<r><![CDATA[<Assets>]]></r>", false},
      {"in an attribute value", "<r x=\"<Assets>\" y='<Assets/>'/>", false},
      {"in a processing instruction", "<?pi <Assets>?><r/>", false},
      {"only a closing tag", "<r></Assets></r>", false},
      {"in the text", "<r>Assets</r>", false},
  };
  for (const auto& c : cases) {
    for (size_t pad = 0; pad < 70; ++pad) {
      const std::string text = std::string(pad, ' ') + c.text;
      const XmlTextShape shape = scanXmlText(text, 256, "Assets");
      EXPECT_EQ(shape.mayHoldName, c.mayHold) << c.name << ", " << pad << " spaces first";
      EXPECT_FALSE(shape.deeperThanLimit) << c.name;
      EXPECT_FALSE(scanXmlText(text, 256, "").mayHoldName) << c.name << ": no name asked for";
    }
  }
}

TEST(SceneXmlSearch, AnElementTheParserFindsIsNeverMissedByTheScan) {
  // Random texts of tags, comments, quoted values and text; for each, the scan agrees with the
  // plain walk, and every one the parser reads with an element of the name has it reported.
  const char* const pieces[] = {"<Assets>",
                                "</Assets>",
                                "<Assets/>",
                                "<a>",
                                "</a>",
                                "<a x=\"<Assets>\">",
                                "<!-- <Assets> -->",
                                "<Assets x='>'>",
                                "<b/>",
                                "text",
                                "<![CDATA[<Assets>]]>",
                                "<AssetsX/>",
                                "\"",
                                "'",
                                "<?pi <Assets>?>"};
  std::mt19937 random(46);
  int parsedWithTheName = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = "<r>";
    const size_t count = random() % 30;
    for (size_t i = 0; i < count; ++i) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    text += "</r>";
    const XmlTextShape shape = scanXmlText(text, 256, "Assets");
    bool plainSeen = false;
    ASSERT_EQ(shape.deeperThanLimit, nestsDeeperPlainly(text, 256, "Assets", &plainSeen)) << text;
    ASSERT_EQ(shape.mayHoldName, plainSeen) << text;
    std::string copy = text;
    rapidxml::xml_document<char> document;
    try {
      document.parse<rapidxml::parse_no_data_nodes>(copy.data());
    } catch (const rapidxml::parse_error&) {
      continue;
    }
    if (firstElementBelow(&document, "Assets")) {
      ++parsedWithTheName;
      ASSERT_TRUE(shape.mayHoldName) << text;
    }
  }
  EXPECT_GT(parsedWithTheName, 50) << "the texts exercise the parser's elements of the name";
}

}  // namespace
}  // namespace TarnCef
