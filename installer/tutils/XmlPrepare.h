// What an XML text holds that the one-pass reader (PXML) does not read itself, made ready before it
// reads the text:
//   - entities declared in the document type declaration's internal subset (<!ENTITY co "Tarn
//     Ltd">): each reference "&co;" in text and attribute values becomes the entity's replacement
//     text (its character references expanded where it is declared, the references in it expanded
//     where it is used), as XML means it. The expansion is bounded: the references of a document
//     may add at most kMaxEntityExpansion bytes, and entities may refer to each other at most
//     kMaxEntityDepth deep; a document past either bound ("billion laughs") is refused before any
//     of it is expanded. An entity that refers to itself, one declared outside the document
//     (SYSTEM, PUBLIC: never fetched), one whose replacement holds markup ('<'), parameter entities
//     and a declaration that cannot be read are refused too. Undeclared names and the five
//     predefined entities stay for the reader, which decodes the latter;
//   - CDATA sections: their content is text, taken as it stands (its '&', '<' and '>' are no
//     markup, its blanks at either end are kept);
//   - character references: one to a character XML does not allow (NUL and the other C0 controls
//     but TAB, LF and CR, surrogates, U+FFFE, U+FFFF, beyond U+10FFFF) refuses the document.
// Comments, processing instructions and the document type declaration are passed over as the
// reader passes over them. A text that needs none of this is left as it is (nothing is copied).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TUtils {

// Bytes that the entity references of one document may add.
constexpr size_t kMaxEntityExpansion = 8u << 20;
// Entities within entities, at most.
constexpr int kMaxEntityDepth = 32;

enum class XmlPrepared {
  kUnchanged,  // read the text as it is
  kRewritten,  // read *rewritten
  kRefused,    // *refusal says why, as the end of a sentence that names the file ("holds ...")
};

XmlPrepared prepareXml(std::string_view text, std::string* rewritten, std::string* refusal);

}  // namespace TUtils
