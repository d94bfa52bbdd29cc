#include "scene/XmlSearch.h"

#include <algorithm>
#include <cstdint>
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

// The bytes that end a stretch of the depth scan, one bit each.
enum StopByte : unsigned { kOpen = 1, kClose = 2, kQuote = 4, kApostrophe = 8 };

// Finds the next of a set of stop bytes ('<', '>', '"', '\'') in a text. The positions of all four
// in a block of 64 bytes are taken in one go and kept as bit masks, so that the many short hops of
// a tag (each quote of each attribute value) read bits instead of bytes.
class StopScanner {
 public:
  explicit StopScanner(std::string_view text) : text_(text) {}

  // The position of the first byte of the set at or after `at`, or the text's size.
  size_t find(size_t at, unsigned set) {
    while (at < text_.size()) {
      const size_t base = at & ~size_t{63};
      if (base != base_) load(base);
      uint64_t hits = 0;
      if (set & kOpen) hits |= masks_[0];
      if (set & kClose) hits |= masks_[1];
      if (set & kQuote) hits |= masks_[2];
      if (set & kApostrophe) hits |= masks_[3];
      hits &= ~uint64_t{0} << (at - base);
      if (hits != 0) return base + static_cast<size_t>(__builtin_ctzll(hits));
      at = base + 64;
    }
    return text_.size();
  }

 private:
  void load(size_t base) {
    base_ = base;
    const char* const data = text_.data() + base;
    const size_t size = std::min<size_t>(64, text_.size() - base);
    size_t done = 0;
    for (uint64_t& mask : masks_) mask = 0;
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('<');
    const __m128i close = _mm_set1_epi8('>');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    for (; done + 16 <= size; done += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + done));
      const auto bits = [&](__m128i wanted) {
        return static_cast<uint64_t>(
                   static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
               << done;
      };
      masks_[0] |= bits(open);
      masks_[1] |= bits(close);
      masks_[2] |= bits(quote);
      masks_[3] |= bits(apostrophe);
    }
#endif
    for (; done < size; ++done) {
      const uint64_t bit = uint64_t{1} << done;
      switch (data[done]) {
        case '<':
          masks_[0] |= bit;
          break;
        case '>':
          masks_[1] |= bit;
          break;
        case '"':
          masks_[2] |= bit;
          break;
        case '\'':
          masks_[3] |= bit;
          break;
        default:
          break;
      }
    }
  }

  std::string_view text_;
  size_t base_ = ~size_t{0};
  uint64_t masks_[4] = {0, 0, 0, 0};
};

}  // namespace

bool xmlNestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  size_t at = 0;
  StopScanner scan(text);
  const auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, at);
    at = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while ((at = scan.find(at, kOpen)) < text.size()) {
    ++at;
    if (at >= text.size()) break;
    const char next = text[at];
    if (next == '/') {
      --depth;
      at = scan.find(at, kClose) + 1;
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
      while ((at = scan.find(at, kClose | kQuote | kApostrophe)) < text.size()) {
        const char c = text[at];
        if (c == '>') break;
        at = scan.find(at + 1, c == '"' ? kQuote : kApostrophe);
        if (at < text.size()) ++at;
      }
      if (at < text.size() && text[at - 1] != '/' && ++depth > limit) return true;
      ++at;
    }
  }
  return false;
}

}  // namespace TarnCef
