// Finding elements and attributes in a parsed rapidxml document, as the tnmat/tnopt reader walks
// it. Names compare case-sensitively. The walks keep no recursion of their own, so a document's
// depth costs them no stack.
#pragma once

#include <rapidxml/rapidxml.hpp>

#include <string>
#include <string_view>

namespace TarnCef {

using XmlNode = rapidxml::xml_node<char>;

// The first element named `name` below the node (its descendants, not the node itself), depth
// first in document order; null when there is none.
const XmlNode* firstElementBelow(const XmlNode* node, std::string_view name);

// The next element after the node among its siblings, whatever its name; null when none follows.
const XmlNode* nextElementSibling(const XmlNode* node);

// The next sibling element named `name`; null when none follows.
const XmlNode* nextSiblingNamed(const XmlNode* node, std::string_view name);

// The first child element named `name`; null when there is none.
const XmlNode* firstChildNamed(const XmlNode* node, std::string_view name);

// The value of the node's attribute of that name, or null when it has none.
const rapidxml::xml_attribute<char>* findAttribute(const XmlNode* node, std::string_view name);

// The element's text as the parser delivered it (its first text child; empty for none).
std::string elementText(const XmlNode* node);

// True when the element's name is the text.
bool hasName(const XmlNode* node, std::string_view name);

// True when the text's elements nest deeper than the limit. The count follows the parser's own
// walk: an opening tag that is not self-closing goes one level down, any closing tag one level up;
// comments, CDATA sections, declarations and processing instructions are passed over, and so are
// quoted attribute values.
bool xmlNestsDeeperThan(std::string_view text, int limit);

// What one pass over a text before its parse finds out.
struct XmlTextShape {
  bool deeperThanLimit = false;  // as xmlNestsDeeperThan
  // An opening tag's name begins with the name asked for. False means that the parsed document
  // holds no element of that name, so a search for one can be left out. Not worked out further
  // once the text is found to nest too deep.
  bool mayHoldName = false;
};

// xmlNestsDeeperThan, and on the same walk whether an element may have the name (none asked for:
// an empty name).
XmlTextShape scanXmlText(std::string_view text, int limit, std::string_view elementName);

}  // namespace TarnCef
