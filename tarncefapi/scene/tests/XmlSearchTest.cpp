// The depth check that guards the XML parser: texts whose deepest element is known, read at every
// alignment (the scan tests sixteen bytes at a time and finishes byte by byte), so that a tag end,
// a quote or a "<" on either side of a block border counts the same.
#include "scene/XmlSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace TarnCef {
namespace {

struct DepthCase {
  const char* name;
  std::string text;
  int depth;  // the deepest nesting the parser would descend to
};

TEST(SceneXmlSearch, NestingDepthFollowsTheParsersWalk) {
  const std::string longValue(40, 'v');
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
      {"unclosed quote", "<a><b x=\"<c><d>", 1},
      {"text ends in '<'", "<a><", 1},
  };
  for (const auto& c : cases) {
    for (size_t pad = 0; pad < 18; ++pad) {
      const std::string text = std::string(pad, ' ') + c.text;
      EXPECT_FALSE(xmlNestsDeeperThan(text, c.depth)) << c.name << ", " << pad << " spaces first";
      EXPECT_TRUE(xmlNestsDeeperThan(text, c.depth - 1))
          << c.name << ", " << pad << " spaces first";
    }
  }
}

}  // namespace
}  // namespace TarnCef
