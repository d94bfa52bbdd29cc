// What the reader reads of XML beyond elements and the five predefined entities: entities declared
// in the document type declaration, CDATA sections and character references, as XML means them;
// and what it refuses whole, with its reason: references to characters XML does not allow,
// entities past their bounds or of kinds it does not read. A refused document gives no element.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tutils/PXML.h"
#include "tutils/XmlPrepare.h"

namespace {

struct ReadCase {
  const char* id;
  std::string xml;
  const char* text;     // the text of the element <a>
  const char* value;    // its attribute v; null: not looked at
  const char* refusal;  // null: the document is read
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.id; }

class TUtilsXmlReferences : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TUtilsXmlReferences, ReadAsXmlMeansThemOrRefusedWhole) {
  const ReadCase& c = GetParam();
  PXML x;
  const int rc = x.parse(c.xml.c_str());
  if (c.refusal) {
    EXPECT_EQ(rc, PXML::kRefused);
    EXPECT_EQ(x.refusal(), c.refusal);
    EXPECT_EQ(x.elementCount(), 0);
    EXPECT_FALSE(x.complete());
    return;
  }
  ASSERT_EQ(rc, 0) << x.refusal();
  EXPECT_EQ(x.refusal(), "");
  EXPECT_TRUE(x.complete());
  const int a = x.findNext("a", -1);
  ASSERT_GE(a, 0);
  EXPECT_STREQ(x.elementAt(a).text, c.text);
  if (c.value) {
    EXPECT_STREQ(x.getAttribute(a, "v"), c.value);
  }
}

const char kDoctype[] =
    "<!DOCTYPE r [\n"
    "  <!-- the maker's name -->\n"
    "  <!ENTITY co \"Tarn Ltd\">\n"
    "  <!ENTITY full 'Tarn for SketchUp &#169; &co;'>\n"
    "  <!ENTITY amp2 \"&#38;#38;\">\n"
    "  <!ENTITY lt2 \"&#38;#60;\">\n"
    "  <!ENTITY co \"second declaration\">\n"
    "  <!ENTITY lt \"&#38;#60;\">\n"
    "  <!ELEMENT r ANY>\n"
    "  <!ATTLIST a v CDATA #IMPLIED>\n"
    "  <?pi with ]> inside?>\n"
    "]>\n";

std::string withDoctype(const std::string& body) { return kDoctype + body; }

// n + 1 entities, each referring to the one before once; the document refers to the last.
std::string chain(int n) {
  std::string s = "<!DOCTYPE r [<!ENTITY c0 \"x\">";
  for (int i = 1; i <= n; ++i) {
    s += "<!ENTITY c" + std::to_string(i) + " \"&c" + std::to_string(i - 1) + ";\">";
  }
  return s + "]><r><a>&c" + std::to_string(n) + ";</a></r>";
}

// n + 1 entities, each ten references to the one before ("billion laughs" with n = 9); the
// document refers to the last `references` times.
std::string laughs(int n, int references = 1) {
  std::string s = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= n; ++i) {
    s += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
    s += "\">";
  }
  std::string body;
  for (int k = 0; k < references; ++k) body += "&l" + std::to_string(n) + ";";
  return s + "]><r><a>" + body + "</a></r>";
}

const ReadCase kReadCases[] = {
    // Entities of the document type declaration.
    {"EntityInText", withDoctype("<r><a>C:\\Program Files\\&co;</a></r>"),
     "C:\\Program Files\\Tarn Ltd", nullptr, nullptr},
    {"EntityInAValue", withDoctype("<r><a v=\"&co; &amp; sons\">x</a></r>"), "x", "Tarn Ltd & sons",
     nullptr},
    {"EntitiesWithinEntities", withDoctype("<r><a>&full;</a></r>"),
     "Tarn for SketchUp \xC2\xA9 Tarn Ltd", nullptr, nullptr},
    // "&#38;#38;" is "&#38;" once declared, "&" once read; a redeclared predefined entity and a
    // second declaration of a name change nothing.
    {"ReferencesOfALiteralExpandedWhereDeclared",
     withDoctype("<r><a>&amp2; &lt2; &lt; &co;</a></r>"), "& < < Tarn Ltd", nullptr, nullptr},
    {"UndeclaredNamesKept", withDoctype("<r><a>&nope; &co</a></r>"), "&nope; &co", nullptr,
     nullptr},
    {"EntitiesElsewhereAreNotExpanded",
     withDoctype("<r><!-- &co; --><a>x<?p &co;?>y</a><b><![CDATA[&co;]]></b></r>"), "xy", nullptr,
     nullptr},
    {"ADoctypeWithAnOutsideSubset",
     "<!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY co \"Tarn\">]><r><a>&co;</a></r>", "Tarn", nullptr,
     nullptr},
    // CDATA sections are text, taken as they stand.
    {"CdataAsText", "<r><a><![CDATA[a & b <c> &amp; ]]></a></r>", "a & b <c> &amp; ", nullptr,
     nullptr},
    {"CdataBetweenText", "<r><a>\n  one <![CDATA[<two>]]> three &lt;\n</a></r>",
     "one <two> three <", nullptr, nullptr},
    {"CdataKeepsItsBlanks", "<r><a>  <![CDATA[\tC:\\Tarn \n]]>  </a></r>", "\tC:\\Tarn \n", nullptr,
     nullptr},
    {"EmptyCdata", "<r><a><![CDATA[]]></a></r>", "", nullptr, nullptr},
    // Character references.
    {"AllowedReferences", "<r><a v=\"&#x9;&#10;\">&#13;&#x10FFFF;&#xFFFD;&#xE000;</a></r>",
     "\r\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xEE\x80\x80", "\t\n", nullptr},
    {"BrokenReferencesKept", "<r><a>&#; &#x; &#12a; &#x20</a></r>", "&#; &#x; &#12a; &#x20",
     nullptr, nullptr},
    {"ReferenceToASurrogate", "<r><a>&#xD800;</a></r>", nullptr, nullptr,
     "holds a reference to a character XML does not allow (&#xD800;)"},
    {"ReferenceToNul", "<r><a v=\"&#0;\"/></r>", nullptr, nullptr,
     "holds a reference to a character XML does not allow (&#0;)"},
    {"ReferenceToAControl", "<r><a>&#27;</a></r>", nullptr, nullptr,
     "holds a reference to a character XML does not allow (&#27;)"},
    {"ReferenceToANonCharacter", "<r><a>&#xFFFE;</a></r>", nullptr, nullptr,
     "holds a reference to a character XML does not allow (&#xFFFE;)"},
    {"ReferenceBeyondUnicode", "<r><a>&#x110000;</a></r>", nullptr, nullptr,
     "holds a reference to a character XML does not allow (&#x110000;)"},
    {"ReferenceOfManyDigits", "<r><a>&#99999999999999999999999;</a></r>", nullptr, nullptr,
     "holds a reference to a character XML does not allow (&#99999999999999999999999;)"},
    {"ReferenceInAnEntity", "<!DOCTYPE r [<!ENTITY e \"&#xDFFF;\">]><r><a/></r>", nullptr, nullptr,
     "holds a reference to a character XML does not allow (&#xDFFF;)"},
    // Entities the reader refuses.
    {"BillionLaughs", laughs(9), nullptr, nullptr,
     "declares entities that would expand it by more than 8 MB"},
    {"ManyReferencesPastTheBound", laughs(6, 3), nullptr, nullptr,
     "declares entities that would expand it by more than 8 MB"},
    {"ChainAtTheDepthBound", chain(TUtils::kMaxEntityDepth - 1), "x", nullptr, nullptr},
    {"ChainTooDeep", chain(TUtils::kMaxEntityDepth), nullptr, nullptr,
     "declares entities that refer to each other more than 32 deep"},
    {"EntityOfItself", "<!DOCTYPE r [<!ENTITY a \"x&b;\"><!ENTITY b \"&a;\">]><r><a>&a;</a></r>",
     nullptr, nullptr, "declares the entity \"a\", which refers to itself"},
    {"OutsideEntity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><a>&x;</a></r>",
     nullptr, nullptr,
     "refers to the entity \"x\", which is declared outside it: the installer reads no "
     "other file"},
    {"MarkupInAnEntity", "<!DOCTYPE r [<!ENTITY m \"<b>x</b>\">]><r><a>&m;</a></r>", nullptr,
     nullptr, "declares the entity \"m\" with markup in it, which the installer does not read"},
    {"ParameterEntities", "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><r><a>&e;</a></r>",
     nullptr, nullptr,
     "uses parameter entities in its document type declaration, which the installer does not "
     "read"},
    {"UnreadableDoctype", "<!DOCTYPE r [<!ENTITY e \"x\"]><r><a>&e;</a></r>", nullptr, nullptr,
     "has a document type declaration the installer cannot read"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TUtilsXmlReferences, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.id); });

// Entities within the bound are expanded whole; a billion laughs is refused before any of it is
// expanded, however far it would have grown.
TEST(TUtilsXmlEntities, ExpansionIsBoundedBeforeItIsMade) {
  PXML within;
  ASSERT_EQ(within.parse(laughs(5).c_str()), 0) << within.refusal();
  std::string lol;
  for (int i = 0; i < 100000; ++i) lol += "lol";
  EXPECT_EQ(std::string(within.elementAt(within.findNext("a", -1)).text), lol);

  PXML laughing;
  EXPECT_EQ(laughing.parse(laughs(30).c_str()), PXML::kRefused);
  EXPECT_EQ(laughing.refusal(), "declares entities that would expand it by more than 8 MB");
}

// A text that needs nothing of this is not copied; one that does is rewritten for the reader.
TEST(TUtilsXmlEntities, OnlyTextsThatNeedItAreRewritten) {
  std::string out;
  std::string refusal;
  EXPECT_EQ(TUtils::prepareXml("<r><a v=\"&amp;\">&#233; &x;</a></r>", &out, &refusal),
            TUtils::XmlPrepared::kUnchanged);
  EXPECT_EQ(TUtils::prepareXml("<r><![CDATA[<]]></r>", &out, &refusal),
            TUtils::XmlPrepared::kRewritten);
  EXPECT_EQ(out, "<r>&lt;</r>");
}

}  // namespace
