#include "scene/XmlSearch.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TarnCef {

namespace {

// The first byte settles most comparisons of names of the same length without a call.
bool sameText(const char* text, size_t size, std::string_view other) {
  return size == other.size() &&
         (size == 0 || (text[0] == other[0] && std::memcmp(text, other.data(), size) == 0));
}

}  // namespace

bool hasName(const XmlNode* node, std::string_view name) {
  return node->type() == rapidxml::node_element && sameText(node->name(), node->name_size(), name);
}

const XmlNode* firstElementBelow(const XmlNode* node, std::string_view name) {
  const XmlNode* at = node->first_node();
  while (at) {
    if (hasName(at, name)) return at;
    if (const XmlNode* child = at->first_node()) {
      at = child;
      continue;
    }
    // Up to the nearest level that has a next sibling, without leaving the node.
    while (at != node && !at->next_sibling()) at = at->parent();
    if (at == node) return nullptr;
    at = at->next_sibling();
  }
  return nullptr;
}

const XmlNode* nextElementSibling(const XmlNode* node) {
  for (const XmlNode* at = node->next_sibling(); at; at = at->next_sibling()) {
    if (at->type() == rapidxml::node_element) return at;
  }
  return nullptr;
}

const XmlNode* nextSiblingNamed(const XmlNode* node, std::string_view name) {
  for (const XmlNode* at = node->next_sibling(); at; at = at->next_sibling()) {
    if (hasName(at, name)) return at;
  }
  return nullptr;
}

const XmlNode* firstChildNamed(const XmlNode* node, std::string_view name) {
  for (const XmlNode* at = node->first_node(); at; at = at->next_sibling()) {
    if (hasName(at, name)) return at;
  }
  return nullptr;
}

const rapidxml::xml_attribute<char>* findAttribute(const XmlNode* node, std::string_view name) {
  for (const auto* at = node->first_attribute(); at; at = at->next_attribute()) {
    if (sameText(at->name(), at->name_size(), name)) return at;
  }
  return nullptr;
}

std::string elementText(const XmlNode* node) {
  return std::string(node->value(), node->value_size());
}

namespace {

// The position of the first `c` at or after `at`, or the text's size. Sixteen bytes are tested
// at a time where the processor can: the gaps in these texts (indentation, attribute values) are
// mostly shorter than that.
size_t positionOf(std::string_view text, char c, size_t at) {
  const char* const data = text.data();
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; at < text.size(); ++at) {
    if (data[at] == c) return at;
  }
  return text.size();
}

// The position of the first '>', '"' or '\'' at or after `at`, or the text's size: the bytes that
// end a stretch of an opening tag. Sixteen bytes are tested at a time where the processor can.
size_t tagStopAt(std::string_view text, size_t at) {
  const char* const data = text.data();
#if defined(__SSE2__)
  const __m128i close = _mm_set1_epi8('>');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, close), _mm_cmpeq_epi8(bytes, quote)),
                     _mm_cmpeq_epi8(bytes, apostrophe));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; at < text.size(); ++at) {
    const char c = data[at];
    if (c == '>' || c == '"' || c == '\'') return at;
  }
  return text.size();
}

}  // namespace

bool xmlNestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  size_t at = 0;
  const auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, at);
    at = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while ((at = positionOf(text, '<', at)) < text.size()) {
    ++at;
    if (at >= text.size()) break;
    const char next = text[at];
    if (next == '/') {
      --depth;
      at = positionOf(text, '>', at) + 1;
    } else if (next == '?') {
      skipPast("?>");
    } else if (next == '!') {
      if (text.compare(at, 3, "!--") == 0) {
        skipPast("-->");
      } else if (text.compare(at, 8, "![CDATA[") == 0) {
        skipPast("]]>");
      } else if (text.compare(at, 8, "!DOCTYPE") == 0 && at + 8 < text.size() &&
                 std::string_view(" \t\r\n").find(text[at + 8]) != std::string_view::npos) {
        // As the parser passes over it: to the first '>' outside brackets, each '[' running to
        // its matching ']' whatever lies between (tags of the internal subset included).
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
      // An opening tag: find its end, passing over quoted attribute values (to the closing
      // quote, or to the end of a text that has none).
      while ((at = tagStopAt(text, at)) < text.size()) {
        const char c = text[at];
        if (c == '>') break;
        at = positionOf(text, c, at + 1);
        if (at < text.size()) ++at;
      }
      if (at < text.size() && text[at - 1] != '/' && ++depth > limit) return true;
      ++at;
    }
  }
  return false;
}

}  // namespace TarnCef
