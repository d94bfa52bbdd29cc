// The reader against pugixml on generated documents: many small well-formed documents made of the
// constructs that a lenient one-pass reader gets wrong most easily (a document type declaration
// whose literals and comments hold brackets and '>', attribute values holding '>' and the other
// quote, comments and processing instructions inside an element's text and between elements,
// entities, blanks of every kind), each read by both and their trees compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tutils/PXML.h"

namespace {

// A small generator of its own (the same documents on every machine).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  size_t below(size_t n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>((state_ >> 33) % n);
  }
  bool chance(size_t percent) { return below(100) < percent; }
  template <size_t N>
  const char* of(const char* const (&items)[N]) {
    return items[below(N)];
  }

 private:
  uint64_t state_;
};

const char* const kNames[] = {"a", "Value", "DefValues", "x.y", "n-1", "_z", "Item2", "r"};
const char* const kAttributeNames[] = {"Name", "DataType", "k", "v2", "x"};
const char* const kBlanks[] = {"", " ", "\n  ", "\t", "\r\n", "  \n"};
// Pieces of text: '>' and both quotes are text here, the entities the five predefined ones.
const char* const kTextPieces[] = {
    "x",  "1 > 0", "a\"b", "it's", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",  "/", "=",
    "]]", "[",     "?",    " ",    "word",  "\t",   "\n",   "- -",    "a=\"b\"", "ü", "]]>x"};
// Pieces of a comment: never two dashes in a row nor a dash at its end.
const char* const kCommentPieces[] = {" c ", "[",   "]",  ">",   "<",         "\"",    "'",
                                      "<r>", " - ", "?>", "]]>", "<!DOCTYPE", "&amp;", "\n"};
// Pieces of a processing instruction's data: never a '?' right before a '>'.
const char* const kInstructionPieces[] = {"a", " > ", "? ", "\"", "'", "<b/>", "]", "-->", "&"};
// Pieces of an attribute value: no '<', no bare '&', and not its own quote (added by the caller).
const char* const kValuePieces[] = {"v",    ">",    "1>2",    "/",      "=",   "&amp;",
                                    "&lt;", "&gt;", "&quot;", "&apos;", " ",   "]",
                                    "[",    "?>",   "-->",    "/>",     "x y", "ä"};
// Declarations of an internal subset whose literals and comments hold brackets and '>'.
const char* const kDeclarations[] = {
    "<!ENTITY open \"[\">",         "<!ENTITY close ']'>", "<!ENTITY x \"]><Other/>\">",
    "<!ENTITY y '\"]>'>",           "<!ELEMENT r ANY>",    "<!ATTLIST r v CDATA \"a>b\">",
    "<!-- ] > [ \" ' <Other/> -->", "<?pi ]><Other/>?>",   "\n  ",
};
const char* const kExternalIds[] = {"", " SYSTEM \"a]>b.dtd\"", " PUBLIC '-//X//Y>' \"u[.dtd\"",
                                    " SYSTEM 'q\">'"};

class DocumentMaker {
 public:
  explicit DocumentMaker(uint64_t seed) : random_(seed) {}

  std::string document() {
    std::string out;
    if (random_.chance(50)) out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    out += random_.of(kBlanks);
    for (size_t n = random_.below(3); n > 0; --n) out += miscellany();
    if (random_.chance(60)) out += doctype();
    for (size_t n = random_.below(3); n > 0; --n) out += miscellany();
    out += element(0);
    for (size_t n = random_.below(3); n > 0; --n) out += miscellany();
    return out;
  }

 private:
  std::string comment() {
    std::string out = "<!--";
    for (size_t n = random_.below(4); n > 0; --n) out += random_.of(kCommentPieces);
    return out + "-->";
  }
  std::string instruction() {
    static const char* const kTargets[] = {"pi", "tool", "x-y"};
    std::string out = std::string("<?") + random_.of(kTargets);
    const size_t pieces = random_.below(4);
    if (pieces > 0 || random_.chance(50)) out += ' ';
    for (size_t n = pieces; n > 0; --n) out += random_.of(kInstructionPieces);
    return out + "?>";
  }
  std::string miscellany() {
    std::string out = random_.of(kBlanks);
    return out + (random_.chance(50) ? comment() : instruction());
  }
  std::string doctype() {
    std::string out = "<!DOCTYPE r";
    out += random_.of(kExternalIds);
    if (random_.chance(80)) {
      out += " [";
      for (size_t n = random_.below(5); n > 0; --n) out += random_.of(kDeclarations);
      out += "]";
    }
    return out + random_.of(kBlanks) + ">";
  }
  std::string attributes() {
    std::string out;
    std::vector<const char*> names(std::begin(kAttributeNames), std::end(kAttributeNames));
    for (size_t n = random_.below(4); n > 0 && !names.empty(); --n) {
      const size_t at = random_.below(names.size());
      const char quote = random_.chance(50) ? '"' : '\'';
      out += std::string(random_.chance(80) ? " " : "\n\t") + names[at] +
             (random_.chance(80) ? "=" : " = ") + quote;
      names.erase(names.begin() + static_cast<long>(at));
      for (size_t k = random_.below(4); k > 0; --k) {
        out += random_.of(kValuePieces);
        if (random_.chance(20)) out += quote == '"' ? '\'' : '"';
      }
      out += quote;
    }
    return out;
  }
  // Text with comments and instructions between its pieces.
  std::string content() {
    std::string out;
    for (size_t n = random_.below(6); n > 0; --n) {
      const size_t kind = random_.below(10);
      if (kind < 6) {
        out += random_.of(kTextPieces);
      } else if (kind < 8) {
        out += comment();
      } else {
        out += instruction();
      }
    }
    return out;
  }
  std::string element(int depth) {
    const std::string name = random_.of(kNames);
    std::string out = "<" + name + attributes() + random_.of(kBlanks);
    if (random_.chance(15)) return out + "/>";
    out += ">";
    if (depth < 4 && random_.chance(45)) {
      // Children, with text, comments and instructions around them (text an element with
      // children does not keep).
      out += content();
      for (size_t n = 1 + random_.below(4); n > 0; --n) out += element(depth + 1) + content();
    } else {
      out += content();
    }
    return out + "</" + name + random_.of(kBlanks) + ">";
  }

  Random random_;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// One element as both readers are compared on: name, parent, pairs in order, and the text of a
// leaf (an element with children keeps none).
struct Flat {
  std::string name;
  int parent;
  std::vector<std::pair<std::string, std::string>> pairs;
  bool leaf;
  std::string text;
  bool operator==(const Flat& o) const {
    return name == o.name && parent == o.parent && pairs == o.pairs && leaf == o.leaf &&
           text == o.text;
  }
};

std::string describe(const std::vector<Flat>& elements) {
  std::string out;
  for (const Flat& e : elements) {
    out += e.name + "(" + std::to_string(e.parent) + ")";
    for (const auto& pair : e.pairs) out += " " + pair.first + "=[" + pair.second + "]";
    out += e.leaf ? " text=[" + e.text + "]\n" : " (children)\n";
  }
  return out;
}

void flattenPugi(const pugi::xml_node& node, int parent, std::vector<Flat>& out) {
  const int index = static_cast<int>(out.size());
  out.push_back({node.name(), parent, {}, true, ""});
  for (const pugi::xml_attribute& a : node.attributes())
    out[static_cast<size_t>(index)].pairs.emplace_back(a.name(), a.value());
  std::string text;
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) {
      out[static_cast<size_t>(index)].leaf = false;
      flattenPugi(child, index, out);
    } else if (child.type() == pugi::node_pcdata) {
      text += child.value();
    }
  }
  Flat& e = out[static_cast<size_t>(index)];
  if (e.leaf) e.text = trimmed(text);
}

std::vector<Flat> flattenPxml(const PXML& x) {
  std::vector<Flat> out;
  for (int i = 0; i < x.elementCount(); ++i) {
    const PXMLElement& e = x.elementAt(i);
    Flat f{e.name, e.parent, {}, true, ""};
    for (const PXMLAttribute& a : e.attributes->pairs) f.pairs.emplace_back(a.name, a.value);
    if (e.parent >= 0) out[static_cast<size_t>(e.parent)].leaf = false;
    f.text = e.text ? e.text : "<absent>";
    out.push_back(f);
  }
  for (Flat& f : out) {
    if (!f.leaf && f.text == "<absent>") f.text.clear();  // an element with children has none
  }
  return out;
}

TEST(TUtilsXmlGenerated, TreesEqualPugixmlsOnGeneratedDocuments) {
  // pugixml with the five entities decoded and every piece of text kept as it stands (blank
  // pieces too, no line-end or attribute-blank conversion); comments, instructions and the
  // document type declaration are passed over.
  const unsigned options = pugi::parse_escapes | pugi::parse_ws_pcdata;
  constexpr int kDocuments = 3000;
  int withDoctype = 0;
  int mismatches = 0;
  for (int n = 0; n < kDocuments && mismatches < 5; ++n) {
    const std::string text = DocumentMaker(static_cast<uint64_t>(n) + 1).document();
    if (text.find("<!DOCTYPE") != std::string::npos) ++withDoctype;
    pugi::xml_document reference;
    const pugi::xml_parse_result result = reference.load_string(text.c_str(), options);
    ASSERT_TRUE(result) << "the generator made a document pugixml refuses (" << result.description()
                        << " at " << result.offset << "):\n"
                        << text;
    std::vector<Flat> expected;
    for (const pugi::xml_node& child : reference.children()) {
      if (child.type() == pugi::node_element) {
        flattenPugi(child, -1, expected);
        break;
      }
    }
    PXML x;
    x.parse(text.c_str());
    const std::vector<Flat> ours = flattenPxml(x);
    const bool same = ours == expected && x.complete();
    if (!same) ++mismatches;
    EXPECT_TRUE(same) << "document " << n << ":\n"
                      << text << "\n--- pugixml:\n"
                      << describe(expected) << "--- ours (complete " << x.complete() << "):\n"
                      << describe(ours);
  }
  EXPECT_GT(withDoctype, kDocuments / 3);
}

}  // namespace
