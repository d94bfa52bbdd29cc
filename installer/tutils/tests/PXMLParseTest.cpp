// The lenient one-pass reader: what it keeps of well-formed and malformed texts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "MachineFixture.h"
#include "tutils/PBufStream.h"
#include "tutils/PXML.h"

namespace {

// An element's text as the test sees it: "<null>" when absent.
std::string textOf(const PXML& x, int i) {
  // An index outside the document gives a marker of its own, so elementAt is not called with it
  // and a lost element shows as a mismatch in the expectation.
  if (i < 0 || i >= x.elementCount()) return "<no element>";
  const char* t = x.elementAt(i).text;
  // A null text and an empty one mean different things here: in "<r><a/></r>" the element r has no
  // text at all while a has "". The check is also needed because a std::string must not be built
  // from a null pointer.
  return t ? std::string(t) : std::string("<null>");
}

// The document as "name(parent)=text" items in index order, for compact expectations.
std::string outline(const PXML& x) {
  std::string out;
  for (int i = 0; i < x.elementCount(); ++i) {
    const PXMLElement& e = x.elementAt(i);
    // The blank goes before each item but the first, so a document without elements gives "",
    // which is what EmptyText and NoTag expect.
    if (i) out += ' ';
    out += e.name;
    // For "<r><a>1</a></r>" this builds "r(-1)=<null> a(0)=1": the number is the parent's index,
    // and -1 stands for the top level.
    out += '(' + std::to_string(e.parent) + ")=" + textOf(x, i);
    // Each outline also checks two rules of the document: an element's stored index equals its
    // position, and its attribute list exists even when the tag has no attributes.
    EXPECT_EQ(e.index, i);
    EXPECT_NE(e.attributes, nullptr);
  }
  return out;
}

// One row of the table below. The id becomes part of the test's name, what is printed when the
// comparison fails, and outline is written in the notation of outline().
struct ParseCase {
  const char* id;
  const char* what;
  const char* xml;
  const char* outline;
};

// Names a case by its id in test listings.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.id; }

class TUtilsXmlParse : public ::testing::TestWithParam<ParseCase> {};

// Malformed texts run through here too, and parse still returns 0 for them: an unfinished tag or
// comment is no error, the elements read before it simply stay.
TEST_P(TUtilsXmlParse, KeepsWhatTheReaderDefines) {
  PXML x;
  EXPECT_EQ(x.parse(GetParam().xml), 0);
  EXPECT_EQ(outline(x), GetParam().outline) << GetParam().what;
}

// In LeafTrimmed the blanks, tab and line ends at both edges go first, then "&amp;" and "&lt;" are
// decoded, while the two blanks in the middle stay. The order matters in a text such as "&#9;|",
// whose decoded tab must not be trimmed away.
const ParseCase kParseCases[] = {
    {"EmptyText", "empty text", "", ""},
    {"NoTag", "no tag at all", "just words & more", ""},
    {"LeafTrimmed", "leaf trimmed, inner blanks kept, entities decoded after trimming",
     "<a> \t\r\n x &amp;  y &lt; \n</a>", "a(-1)=x &  y <"},
    {"EntityAtTheEdge", "trimming comes before decoding", "<a>&amp; </a>", "a(-1)=&"},
    {"EmptyContent", "nothing between the tags gives the empty text", "<a></a>", "a(-1)="},
    {"SelfClosing", "self-closing gives the empty text", "<r><a/><b /></r>",
     "r(-1)=<null> a(0)= b(0)="},
    {"TextAroundChild", "text around a child is dropped, the child keeps its own",
     "<r>before<c> in </c>after</r>", "r(-1)=<null> c(0)=in"},
    {"CommentInText", "the pieces of a text around a comment are joined",
     "<a>one<!-- note -->two</a>", "a(-1)=onetwo"},
    {"CommentsAndBlanksInText", "blanks inside are kept, the joined text is trimmed",
     "<a> x <!-- c --> y <!--d--><?pi?> z &amp; </a>", "a(-1)=x  y  z &"},
    {"OnePassDecoding", "decoding is one pass", "<a>&amp;lt;</a>", "a(-1)=&lt;"},
    {"OtherReferences", "entities of other names and unfinished ones pass through",
     "<a>&nbsp;&amp &#65 &#; &#x; &#6x;</a>", "a(-1)=&nbsp;&amp &#65 &#; &#x; &#6x;"},
    {"CharacterReferences", "character references give their characters in UTF-8",
     "<a>&#65;&#x42;&#X43; &#1055;&#x440;&#x438; &#x4E2D;&#25991; &#x1F600; &#9;|</a>",
     "a(-1)=AB&#X43; \xD0\x9F\xD1\x80\xD0\xB8 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 \t|"},
    {"ReferenceDecodingIsOnePass", "an escaped ampersand before a reference stays",
     "<a>&amp;#65;</a>", "a(-1)=&#65;"},
    {"WrongClosingTag", "a wrong closing tag closes the element opened last",
     "<r><a>1</b><c>2</c></r>", "r(-1)=<null> a(0)=1 c(0)=2"},
    {"WrongRootClosingTag", "a wrong closing tag of the root ends the parse", "<r>x</q><after/>",
     "r(-1)=x"},
    {"TwoSelfClosingRoots", "two self-closing top-level elements keep the first", "<a/><b/>",
     "a(-1)="},
    {"TwoRoots", "two roots keep the first", "<a>1</a><b>2</b>", "a(-1)=1"},
    {"DeclarationAndComment", "declaration and comment before the root are skipped",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- c -->\n<r><x>1</x></r>",
     "r(-1)=<null> x(0)=1"},
    {"ProcessingInstruction", "a processing instruction between elements is passed over",
     "<r><?pi data?><a>1</a></r>", "r(-1)=<null> a(0)=1"},
    {"ProcessingInstructionInText", "the pieces of a text around an instruction are joined",
     "<a>x<?pi a=\"?\" ? >?>y</a>", "a(-1)=xy"},
    {"UnendedDeclaration", "an XML declaration without '?' ends at its '>'",
     "<?xml version=\"1.0\">\n<r><x>1</x></r>", "r(-1)=<null> x(0)=1"},
    {"GreaterThanInText", "a '>' in a text is text", "<a>1 > 0</a>", "a(-1)=1 > 0"},
    {"DocumentType", "a document type declaration, with its internal subset, is passed over",
     "<!DOCTYPE r [<!ELEMENT r ANY>]>\n<r><x>1</x></r>", "r(-1)=<null> x(0)=1"},
    {"CommentWithThreeDashes", "a comment closed by three dashes ends there, as in XML",
     "<r><!-- note ---><x>1</x></r>", "r(-1)=<null> x(0)=1"},
    {"CommentWithDashes", "a comment holding dashes ends at the first closing",
     "<r><!-- a - b -- c --><x>1</x></r>", "r(-1)=<null> x(0)=1"},
    {"UnfinishedComment", "an unfinished comment ends the parse", "<r><x>1</x><!-- open",
     "r(-1)=<null> x(0)=1"},
    {"UnfinishedTag", "an unfinished tag ends the parse", "<r><x>1</x><y a=\"1\"",
     "r(-1)=<null> x(0)=1"},
    {"ClosingTagFirst", "a closing tag before any element is passed over", "</z><a>1</a>",
     "a(-1)=1"},
    {"ClosingTagWithSlash", "a closing tag written with a slash at its end gives the empty text",
     "<r><a>x</a/></r>", "r(-1)=<null> a(0)="},
    {"SecondText", "a second text of an element does not replace the first", "<r><a>1</a>tail</r>",
     "r(-1)=<null> a(0)=1"},
};

// GoogleTest builds the test names from the ids, so each id must be unique and consist of letters,
// digits and underscores. A new row needs an id that keeps to this.
INSTANTIATE_TEST_SUITE_P(Cases, TUtilsXmlParse, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                           return info.param.id;
                         });

TEST(TUtilsXmlParseAttributes, PairsDuplicatesAndCaseOfNames) {
  PXML x;
  // The value of other mixes quotes written as entities with "&amp;amp;". One decoding pass turns
  // that into "&amp;", and a second pass would wrongly shorten it to "&".
  x.parse("<a Name=\"1\" name='2' other = \"x &quot;y&quot; &amp;amp;\" empty=\"\"/>");
  ASSERT_EQ(x.elementCount(), 1);
  const PXMLAttributes* list = x.elementAt(0).attributes;
  // Name and name remain two pairs although lookups ignore case, so the count is 4. The duplicate
  // is settled when a value is looked up, not when the tag is read.
  ASSERT_EQ(list->count(), 4);
  EXPECT_STREQ(list->pairs.at(0).name, "Name");
  EXPECT_STREQ(list->pairs.at(1).name, "name");
  EXPECT_STREQ(x.getAttribute(0, "NAME"), "2");  // the later pair wins, case ignored
  EXPECT_STREQ(x.getAttribute(0, "name"), "2");
  EXPECT_STREQ(x.getAttribute(0, "OTHER"), "x \"y\" &amp;");
  EXPECT_STREQ(x.getAttribute(0, "empty"), "");
  // A missing attribute gives null, while the present but empty one above gives "". Callers can
  // tell the two apart by this.
  EXPECT_EQ(x.getAttribute(0, "missing"), nullptr);
  // Index 1 is one past the last element, and -1 is the value lookups use for nothing found. Both
  // give null, so the result of a failed search can be passed on directly.
  EXPECT_EQ(x.getAttribute(1, "name"), nullptr);
  EXPECT_EQ(x.getAttribute(-1, "name"), nullptr);
  // The static lookup works on a bare list with the same rules as getAttribute, ignoring case and
  // preferring the later pair, and it accepts a null list.
  EXPECT_STREQ(PXML::attributeValue(list, "nAmE"), "2");
  EXPECT_EQ(PXML::attributeValue(nullptr, "name"), nullptr);
}

TEST(TUtilsXmlParseAttributes, ValuesAreDecodedWhereTheyHoldAnAmpersandAndOnlyTerminatedElse) {
  PXML x;
  x.parse(
      "<a v1='say \"hi\"' v2=\"a & b\" v3=\"&lt;&gt;\" v4=\"&\" v5='x&apos;' v6=\"plain\">t</a>");
  ASSERT_EQ(x.elementCount(), 1);
  // The rows cover the ways a value may end up: v1 holds the other kind of quote, v2 and v4 hold
  // an ampersand that starts no entity and stays, v3 and v5 shrink when decoded, and v6 has
  // nothing to decode.
  const struct {
    const char* name;
    const char* value;
  } expected[] = {{"v1", "say \"hi\""}, {"v2", "a & b"}, {"v3", "<>"},
                  {"v4", "&"},          {"v5", "x'"},    {"v6", "plain"}};
  const PXMLAttributes* list = x.elementAt(0).attributes;
  ASSERT_EQ(list->count(), 6);
  // The comparisons read up to the terminating zero, so a name or value that was not cut off at
  // its own end would run on into the rest of the tag and fail here.
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(list->pairs.at(i).name, expected[i].name);
    EXPECT_STREQ(list->pairs.at(i).value, expected[i].value) << expected[i].name;
  }
  // The text and the element's name lie on either side of the attributes in the source, so these
  // two checks show that ending and decoding the values did not damage their neighbours.
  EXPECT_EQ(textOf(x, 0), "t");
  EXPECT_STREQ(x.elementAt(0).name, "a");
}

TEST(TUtilsXmlParseAttributes, MalformedPairsDropThemselvesAndTheRest) {
  struct Case {
    const char* xml;
    const char* pairs;  // "name=value;" items
    const char* text;
  } cases[] = {
      // A value that meets a '<' before its closing quote is none: the tag ends at the first '>'
      // after the quote and the pair is dropped.
      {"<a keep=\"1\" x=\"1<2>t</a>", "keep=1;", "t"},
      // A name without a value takes the value of the attribute that follows it.
      {"<a flag x=\"1\">t</a>", "flag=1;", "t"},
      // A name without a value at the end of the tag is dropped.
      {"<a x='1' flag/>", "x=1;", ""},
      {"<a x='1' y=>t</a>", "x=1;", "t"},
      {"<a x='unterminated>t</a>", "", "t"},
  };
  // In the flag case, flag takes the "1" that belongs to x, and x then has no value left and
  // disappears. The expected list is therefore "flag=1;" and not "x=1;".
  for (const Case& c : cases) {
    PXML x;
    x.parse(c.xml);
    // A bad attribute costs the pair but not the element. This must hold before the loop below
    // reads element 0.
    ASSERT_EQ(x.elementCount(), 1) << c.xml;
    std::string pairs;
    for (const PXMLAttribute& a : x.elementAt(0).attributes->pairs)
      pairs += std::string(a.name) + "=" + a.value + ";";
    EXPECT_EQ(pairs, c.pairs) << c.xml;
    // The text shows where the reader ended the tag. In the first case the tag ends at the '>'
    // after the 2, so "t" is left; an end found elsewhere would change this text.
    EXPECT_EQ(textOf(x, 0), c.text) << c.xml;
    EXPECT_STREQ(x.elementAt(0).name, "a");
  }
}

TEST(TUtilsXmlParseAttributes, AGreaterThanSignInsideAQuotedValueIsPartOfIt) {
  PXML x;
  // The element b ends its value with a slash just before the real "/>", and c holds a whole "/>"
  // inside quotes. Neither may be taken for the end of the tag, or the outline would lose c or its
  // text.
  x.parse("<r><a x=\"1>2\" y='>' z=\"a>&amp;>b\" w='x\">\"'>t</a><b v=\">/\"/><c k='/>'>u</c></r>");
  ASSERT_EQ(outline(x), "r(-1)=<null> a(0)=t b(0)= c(0)=u");
  EXPECT_STREQ(x.getAttribute(1, "x"), "1>2");
  EXPECT_STREQ(x.getAttribute(1, "y"), ">");
  // This value holds two '>' signs and an entity, so finding the end of the tag and decoding have
  // to work together: "a>&amp;>b" gives "a>&>b".
  EXPECT_STREQ(x.getAttribute(1, "z"), "a>&>b");
  EXPECT_STREQ(x.getAttribute(1, "w"), "x\">\"");
  EXPECT_STREQ(x.getAttribute(2, "v"), ">/");
  EXPECT_STREQ(x.getAttribute(3, "k"), "/>");
  EXPECT_TRUE(x.complete());
}

TEST(TUtilsXmlParse, ADocumentTypeDeclarationIsPassedOverWithWhatItsLiteralsAndCommentsHold) {
  struct Case {
    const char* what;
    const char* xml;
    const char* outline;
  } cases[] = {
      {"an entity whose value is an opening bracket",
       "<!DOCTYPE r [<!ENTITY open \"[\">]><r><x>1</x></r>", "r(-1)=<null> x(0)=1"},
      {"an entity whose value closes the subset and holds an element",
       "<!DOCTYPE r [<!ENTITY x \"]><Other/>\">]><r>1</r>", "r(-1)=1"},
      {"literals in apostrophes, an attribute default with '>'",
       "<!DOCTYPE r [<!ENTITY a ']]]>'><!ATTLIST r v CDATA \"a>b\">]><r>1</r>", "r(-1)=1"},
      {"a comment with brackets, '>' and quotes in the subset",
       "<!DOCTYPE r [<!-- ] > [ \" ' --><!ELEMENT r ANY>]><r>1</r>", "r(-1)=1"},
      {"a processing instruction in the subset",
       "<!DOCTYPE r [<?pi ]> \" ?><!ELEMENT r ANY>]><r>1</r>", "r(-1)=1"},
      {"an external identifier with '>' and ']'", "<!DOCTYPE r SYSTEM \"a]>b.dtd\"><r>1</r>",
       "r(-1)=1"},
      {"a public identifier in apostrophes", "<!DOCTYPE r PUBLIC '-//X//Y>' \"u[.dtd\"><r>1</r>",
       "r(-1)=1"},
  };
  // Each declaration holds a bracket, quote or '>' that would end it too early if literals,
  // comments and instructions were not passed over as units. An early end would show as additional
  // elements, as missing ones or as an incomplete document.
  for (const Case& c : cases) {
    PXML x;
    x.parse(c.xml);
    EXPECT_EQ(outline(x), c.outline) << c.what;
    EXPECT_TRUE(x.complete()) << c.what;
  }
  // A declaration that does not end (a literal left open) ends the text: nothing is read and the
  // document is incomplete.
  for (const char* xml : {"<!DOCTYPE r [<!ENTITY open \"[>]><r>1</r>",
                          "<!DOCTYPE r [<!-- ]><r>1</r>", "<!DOCTYPE r [<!ENTITY a 'x'><r>1</r>"}) {
    // The three texts leave open a literal, a comment and the internal subset, in that order. The
    // "<r>1</r>" behind them still belongs to the unfinished declaration and must not be read as
    // an element.
    PXML x;
    x.parse(xml);
    EXPECT_EQ(x.elementCount(), 0) << xml;
    EXPECT_FALSE(x.complete()) << xml;
  }
}

TEST(TUtilsXmlParseAttributes, ManyAndLongValuesStayValid) {
  // More pairs than one growth step and values longer than a pool page.
  std::string xml = "<a";
  // The values grow by 13 characters at each step: k0 is empty, k1 has 13 characters and k44 has
  // 572. Short, long and empty values therefore share one list.
  for (int i = 0; i < 45; ++i)
    xml += " k" + std::to_string(i) + "=\"" +
           std::string(static_cast<size_t>(i * 13), char('a' + i % 26)) + "\"";
  xml += "/>";
  PXML x;
  x.parse(xml.c_str());
  ASSERT_EQ(x.elementCount(), 1);
  // These pointers are taken before the list is changed, because the checks further down are about
  // whether they stay readable.
  const char* first = x.getAttribute(0, "k0");
  const char* long44 = x.getAttribute(0, "k44");
  ASSERT_NE(long44, nullptr);
  EXPECT_EQ(std::string(long44), std::string(44 * 13, char('a' + 44 % 26)));
  EXPECT_EQ(x.elementAt(0).attributes->count(), 45);
  // Replacing a value keeps the old bytes readable.
  EXPECT_EQ(x.setAttribute(0, "K44", "short"), 0);
  // The value was set as "K44" and is found as "k44", so the existing pair was replaced. The count
  // of 46 after one more addition confirms that no second pair was made.
  EXPECT_STREQ(x.getAttribute(0, "k44"), "short");
  EXPECT_EQ(std::string(long44), std::string(44 * 13, char('a' + 44 % 26)));
  EXPECT_STREQ(first, "");
  // A null value still adds a pair, which the count shows, but getAttribute then gives null, just
  // as it does for a name that is not there.
  EXPECT_EQ(x.setAttribute(0, "new", nullptr), 0);
  EXPECT_EQ(x.elementAt(0).attributes->count(), 46);
  EXPECT_EQ(x.getAttribute(0, "new"), nullptr);
  // The document has one element, so index 1 names none and the call reports -1.
  EXPECT_EQ(x.setAttribute(1, "a", "b"), -1);
}

TEST(TUtilsXmlParseAttributes, ElementCopiesAreDeep) {
  PXML x;
  x.parse("<a k=\"v\">text</a>");
  PXMLElement copy(x.elementAt(0));
  // The copy has a name and an attribute list of its own. Sharing the pointers would tie the copy
  // to the life of the document's element.
  EXPECT_NE(copy.name, x.elementAt(0).name);
  EXPECT_NE(copy.attributes, x.elementAt(0).attributes);
  EXPECT_STREQ(copy.name, "a");
  EXPECT_STREQ(copy.text, "text");
  EXPECT_EQ(copy.textLength, 4);
  EXPECT_STREQ(PXML::attributeValue(copy.attributes, "K"), "v");
  PXMLElement moved(std::move(copy));
  // Reading the source after the move is deliberate: its name must be null, which shows that the
  // move took the name over and did not copy it.
  EXPECT_EQ(copy.name, nullptr);
  EXPECT_STREQ(moved.text, "text");
}

TEST(TUtilsXmlParseAttributes, NamesOfEveryLengthSurviveCopiesMovesAndGrowth) {
  // Short names live in the record and long ones in a block of their own: both must follow the
  // record through copies, moves and the growth of the document's array.
  PXML x;
  std::string text;
  std::vector<std::string> names;
  // The names are 2 to 41 characters long, and the closing z makes each of them distinct. That
  // lets findNext below map each name to exactly one index.
  for (int n = 1; n <= 40; ++n) names.push_back(std::string(static_cast<size_t>(n), 'a') + "z");
  for (const std::string& name : names) text += "<" + name + ">";
  // The tags are nested, so they are closed in reverse order. Each element but the last is the
  // parent of the next one.
  for (auto it = names.rbegin(); it != names.rend(); ++it) text += "</" + *it + ">";
  x.parse(text.c_str());
  ASSERT_EQ(x.elementCount(), static_cast<int>(names.size()));
  for (int i = 0; i < x.elementCount(); ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    EXPECT_STREQ(x.elementAt(i).name, name.c_str());
    EXPECT_EQ(x.findNext(name.c_str(), -1), i);
    // Each name goes through copy construction, copy assignment, move construction and move
    // assignment in turn, so short and long names alike meet all four.
    PXMLElement copy(x.elementAt(i));
    PXMLElement assigned;
    assigned = copy;
    PXMLElement moved(std::move(copy));
    PXMLElement moveAssigned;
    moveAssigned = std::move(moved);
    EXPECT_STREQ(assigned.name, name.c_str());
    EXPECT_STREQ(moveAssigned.name, name.c_str());
    EXPECT_EQ(moved.name, nullptr);
    // Renamed to a part of its own name, and then to a longer or a shorter name.
    moveAssigned.setName(moveAssigned.name + 1, static_cast<int>(name.size()) - 1);
    // The new name was read from inside the old one, so setName may not release or overwrite the
    // old characters before it has taken them. For "aaz" the result is "az".
    EXPECT_EQ(std::string(moveAssigned.name), name.substr(1));
    moveAssigned.setName(names.back().c_str(), static_cast<int>(names.back().size()));
    EXPECT_STREQ(moveAssigned.name, names.back().c_str());
    // The name goes from 41 characters to one, the step from a long name back to a short one.
    moveAssigned.setName("b", 1);
    EXPECT_STREQ(moveAssigned.name, "b");
  }
}

TEST(TUtilsXmlParse, LoadingAppendsBehindWhatIsThere) {
  PXML x;
  x.parse("<a>1</a>");
  EXPECT_EQ(x.findChild(-1, "b", -1), -1);  // looked up before the second text comes in
  x.parse("<b><c>2</c></b>");
  // The parent of c is 1, the index of b in the whole document. Parents in a second text are
  // counted from the elements already there and not from zero.
  EXPECT_EQ(outline(x), "a(-1)=1 b(-1)=<null> c(1)=2");
  // The same lookup failed before the second text was read, so a result or index kept from that
  // time must not hide the new element.
  EXPECT_EQ(x.findChild(-1, "b", -1), 1);
  EXPECT_EQ(x.findPath("b/c", -1), 2);
}

TEST(TUtilsXmlParse, NamesTextsAndValuesStayPutWhileTheDocumentGrows) {
  // The document keeps its own copy of the text and terminates and decodes in it: the caller's
  // text is left as it was, and what was read stays readable while elements are added.
  std::string source = "<r><a k='v &amp; w' e=\"\">t &lt; u</a><b/><c>&amp;</c></r>";
  const std::string before = source;
  PXML x;
  x.parse(source.c_str());
  EXPECT_EQ(source, before);
  ASSERT_EQ(outline(x), "r(-1)=<null> a(0)=t < u b(0)= c(0)=&");
  const char* name = x.elementAt(1).name;
  const char* text = x.elementAt(1).text;
  const char* value = x.getAttribute(1, "K");
  const char* empty = x.getAttribute(1, "e");
  const char* emptyText = x.elementAt(2).text;
  // The caller's text is overwritten while the pointers are held. If one of them led into it, the
  // comparisons below would read x characters.
  source.assign(source.size(), 'x');
  // With the last argument true each call adds a new element, so 2000 of them make the document
  // grow many times past its first size.
  for (int i = 0; i < 2000; ++i) x.setPathText(0, "added", "more", true);
  EXPECT_STREQ(name, "a");
  EXPECT_STREQ(text, "t < u");
  EXPECT_STREQ(value, "v & w");
  EXPECT_STREQ(empty, "");
  EXPECT_STREQ(emptyText, "");
  // The length counts the decoded text: "t < u" has 5 characters, while its source "t &lt; u" has
  // 8.
  EXPECT_EQ(x.elementAt(1).textLength, 5);
  // A text replaced by one that fits is rewritten in place, a longer one moves.
  PXML y;
  y.parse("<a>long text</a>");
  y.setPathText(-1, "a", "short", false);
  EXPECT_STREQ(y.elementAt(0).text, "short");
  y.setPathText(-1, "a", "a text longer than before", false);
  EXPECT_STREQ(y.elementAt(0).text, "a text longer than before");
  EXPECT_EQ(y.elementAt(0).textLength, 25);
}

// The decoder alone keeps a reference to no character XML allows as written; a document that holds
// one is refused before it is decoded (PXMLEntitiesTest).
TEST(TUtilsXmlParse, TheDecoderKeepsAReferenceToNoCharacterAsWritten) {
  // In order: zero, a control character, a surrogate, a noncharacter, a value above the last code
  // point 10FFFF, and a number too large for 32 bits, which must not wrap round to a valid
  // character.
  const std::string in = "&#0;&#x1;&#xD800;&#xFFFE;&#x110000;&#99999999999;";
  char out[64];
  EXPECT_EQ(PXML::decodeEntities(in.c_str(), static_cast<int>(in.size()), out, sizeof out),
            static_cast<int>(in.size()));
  EXPECT_EQ(std::string(out), in);
  PXML x;
  // The same references inside an element make parse return kRefused, and no element is kept.
  EXPECT_EQ(x.parse(("<a>" + in + "</a>").c_str()), PXML::kRefused);
  EXPECT_EQ(x.elementCount(), 0);
}

TEST(TUtilsXmlParse, DecoderStopsAtTheCapacity) {
  char out[4];
  // The capacity includes the terminating zero, so 4 bytes hold three characters: a, the decoded
  // '<' and b. The result is the length written, not the length the whole text would need.
  EXPECT_EQ(PXML::decodeEntities("a&lt;bcdef", 10, out, sizeof out), 3);
  EXPECT_STREQ(out, "a<b");
  EXPECT_EQ(PXML::decodeEntities("&am", 3, out, sizeof out), 3);  // a cut entity is plain text
  EXPECT_STREQ(out, "&am");
}

class TUtilsXmlLoad : public tutils_test::MachineTest {};

// A stream that reports a size larger than what it delivers, or fails its reads.
class LyingStream : public PBufStream {
 public:
  LyingStream(const char* text, int64_t claimed, int readError)
      : claimed_(claimed), readError_(readError) {
    // The attached length is the real length of the text, whatever size() claims. The cast is
    // needed because attach takes a char pointer.
    attach(const_cast<char*>(text), static_cast<uint32_t>(std::char_traits<char>::length(text)));
  }
  int64_t size() override { return claimed_; }
  // A failing read sets the count to 0 before it returns the error, and it accepts a null count
  // pointer. Without an error the base class delivers the bytes.
  int read(void* buffer, uint32_t count, uint32_t* got) override {
    if (readError_) {
      if (got) *got = 0;
      return readError_;
    }
    return PBufStream::read(buffer, count, got);
  }

 private:
  int64_t claimed_;
  int readError_;
};

TEST_F(TUtilsXmlLoad, FilesAndStreams) {
  put("C:\\doc.xml", "<?xml version=\"1.0\"?>\r\n<r>\r\n <v k=\"1\">x</v>\r\n</r>\r\n");
  PXML x;
  EXPECT_EQ(x.loadFile("C:\\doc.xml"), 0);
  EXPECT_EQ(outline(x), "r(-1)=<null> v(0)=x");
  EXPECT_STREQ(x.getAttribute(1, "K"), "1");

  PXML missing;
  EXPECT_EQ(missing.loadFile("C:\\missing.xml"), 2);  // the Windows error of the open
  EXPECT_EQ(missing.elementCount(), 0);

  put("C:\\empty.xml", "");
  PXML empty;
  // An empty file loads without an error and gives no elements, unlike the missing file above,
  // which returns the error of the open.
  EXPECT_EQ(empty.loadFile("C:\\empty.xml"), 0);
  EXPECT_EQ(empty.elementCount(), 0);

  char text[] = "<a>1</a>";
  PBufStream buf;
  // The array's terminating zero is left out, so the stream holds just the 8 bytes of the text.
  buf.attach(text, sizeof text - 1);
  PXML fromStream;
  EXPECT_EQ(fromStream.loadStream(&buf), 0);
  EXPECT_EQ(outline(fromStream), "a(-1)=1");
  EXPECT_EQ(buf.isOpen(), 0);  // opened here and closed afterwards

  LyingStream shortRead("<a>1</a>", 100, 0);
  PXML s1;
  // The stream claims 100 bytes and delivers 8. The load gives -3 and keeps no element, although
  // the 8 bytes alone are a complete document.
  EXPECT_EQ(s1.loadStream(&shortRead), -3);
  EXPECT_EQ(s1.elementCount(), 0);
  EXPECT_EQ(shortRead.isOpen(), 0);

  // Here the claimed size is right, so the read error is the sole cause of failure. loadStream
  // hands the 5 back unchanged and closes the stream on this way out too.
  LyingStream failing("<a>1</a>", 8, 5);
  PXML s2;
  EXPECT_EQ(s2.loadStream(&failing), 5);
  EXPECT_EQ(failing.isOpen(), 0);
}

}  // namespace

TEST(TUtilsXmlParseAttributes, BuiltListStartingWithALongValueKeepsEveryValue) {
  // An element made by the writer's side has no room reserved: a first value longer than a pool
  // page, then short ones filling more than a page, must all stay readable.
  PXML x;
  // The path creates root and, below it, made. The result is the index of the last step, to which
  // the attributes are then added.
  const int e = x.setPathText(-1, "root/made", "t", false);
  ASSERT_GE(e, 0);
  const std::string longValue(300, 'L');
  ASSERT_EQ(x.setAttribute(e, "long", longValue.c_str()), 0);
  std::vector<const char*> kept;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "s" + std::to_string(i);
    ASSERT_EQ(x.setAttribute(e, name.c_str(), name.c_str()), 0);
    // Each pointer is taken right after its pair is added and compared after the loop, when up to
    // 39 more pairs have followed it.
    kept.push_back(x.getAttribute(e, name.c_str()));
  }
  EXPECT_EQ(std::string(x.getAttribute(e, "LONG")), longValue);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(std::string(kept[static_cast<size_t>(i)]), "s" + std::to_string(i));
  // The long value and the 40 short ones make 41 pairs.
  EXPECT_EQ(x.elementAt(e).attributes->count(), 41);
}
