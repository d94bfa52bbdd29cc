#include "scene/XmlSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TarnCef {

namespace {

// Names of elements and attributes are short: they are compared eight bytes at a time, then byte
// by byte, without a call.
bool sameText(const char* text, size_t size, std::string_view other) {
  if (size != other.size()) return false;
  const char* wanted = other.data();
  for (; size >= 8; size -= 8, text += 8, wanted += 8) {
    uint64_t a, b;
    std::memcpy(&a, text, 8);
    std::memcpy(&b, wanted, 8);
    if (a != b) return false;
  }
  for (; size > 0; --size) {
    if (*text++ != *wanted++) return false;
  }
  return true;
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

// The bytes the depth scan looks at, one mask of each per block: '<', '>', '"', '\'', and any of
// the last three (what ends or pauses an opening tag).
enum Stop : unsigned { kOpen, kClose, kQuote, kApostrophe, kTagEnd, kStopCount };

// Finds the next stop byte ('<', '>', '"', '\'', or any of the last three: what ends or pauses an
// opening tag) in a text. The positions of each in a block of 64 bytes are taken in one go and
// kept as bit masks, so that the many short hops of a tag (each quote of each attribute value)
// read bits instead of bytes.
class StopScanner {
 public:
  explicit StopScanner(std::string_view text) : text_(text) {}

  // The position of the first byte of the kind at or after `at`, or the text's size.
  size_t find(size_t at, Stop stop) {
    while (at < text_.size()) {
      const size_t base = at & ~size_t{63};
      if (base != base_) load(base);
      const uint64_t hits = masks_[stop] & (~uint64_t{0} << (at - base));
      if (hits != 0) return base + static_cast<size_t>(__builtin_ctzll(hits));
      at = base + 64;
    }
    return text_.size();
  }

  // The end of the opening tag whose name starts at `at`: its first '>' outside quoted attribute
  // values (each running to its closing quote, or to the end of a text that has none), or the
  // text's size.
  size_t tagEnd(size_t at) {
    // Values in double quotes are passed over a block at a time: a byte lies in one when the
    // number of '"' from the tag's start up to it is odd. A tag with an apostrophe outside them
    // (a value in single quotes) takes the hops from stop to stop.
    // The block's parity of quotes is taken from its first byte; what lies in quotes from the
    // tag's start on follows by flipping it where the byte before the start is quoted by it.
    bool inQuote = false;
    for (size_t from = at; from < text_.size();) {
      const size_t base = from & ~size_t{63};
      if (base != base_) load(base);
      const size_t offset = from - base;
      const uint64_t live = ~uint64_t{0} << offset;
      const bool flip =
          from == at ? offset > 0 && ((quoteParity_ >> (offset - 1)) & 1) != 0 : inQuote;
      const uint64_t inside = flip ? ~quoteParity_ : quoteParity_;
      const uint64_t outside = ~inside & live;
      const uint64_t ends = masks_[kClose] & outside;
      const uint64_t apostrophes = masks_[kApostrophe] & outside;
      if (ends != 0) {
        if ((apostrophes & ((ends & (~ends + 1)) - 1)) != 0) return hopToTagEnd(at);
        return base + static_cast<size_t>(__builtin_ctzll(ends));
      }
      if (apostrophes != 0) return hopToTagEnd(at);
      inQuote = (inside >> 63) != 0;
      from = base + 64;
    }
    return text_.size();
  }

 private:
  // Each bit the parity of the bits at and below it.
  static uint64_t prefixParity(uint64_t bits) {
    for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
    return bits;
  }

  // tagEnd by hops from stop to stop, whatever the quotes.
  size_t hopToTagEnd(size_t at) {
    while ((at = find(at, kTagEnd)) < text_.size()) {
      const char c = text_[at];
      if (c == '>') break;
      at = find(at + 1, c == '"' ? kQuote : kApostrophe);
      if (at < text_.size()) ++at;
    }
    return at;
  }

  void load(size_t base) {
    base_ = base;
    const char* const data = text_.data() + base;
    const size_t size = std::min<size_t>(64, text_.size() - base);
    size_t done = 0;
    uint64_t open = 0, close = 0, quote = 0, apostrophe = 0;
#if defined(__SSE2__)
    const __m128i openByte = _mm_set1_epi8('<');
    const __m128i closeByte = _mm_set1_epi8('>');
    const __m128i quoteByte = _mm_set1_epi8('"');
    const __m128i apostropheByte = _mm_set1_epi8('\'');
    for (; done + 16 <= size; done += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + done));
      const auto bits = [&](__m128i wanted) {
        return static_cast<uint64_t>(
                   static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
               << done;
      };
      open |= bits(openByte);
      close |= bits(closeByte);
      quote |= bits(quoteByte);
      apostrophe |= bits(apostropheByte);
    }
#endif
    for (; done < size; ++done) {
      const uint64_t bit = uint64_t{1} << done;
      switch (data[done]) {
        case '<':
          open |= bit;
          break;
        case '>':
          close |= bit;
          break;
        case '"':
          quote |= bit;
          break;
        case '\'':
          apostrophe |= bit;
          break;
        default:
          break;
      }
    }
    masks_[kOpen] = open;
    masks_[kClose] = close;
    masks_[kQuote] = quote;
    masks_[kApostrophe] = apostrophe;
    masks_[kTagEnd] = close | quote | apostrophe;
    quoteParity_ = prefixParity(quote);
  }

  std::string_view text_;
  size_t base_ = ~size_t{0};
  uint64_t masks_[kStopCount] = {};
  uint64_t quoteParity_ = 0;  // each bit: an odd number of '"' in the block up to it
};

}  // namespace

bool xmlNestsDeeperThan(std::string_view text, int limit) {
  return scanXmlText(text, limit, std::string_view()).deeperThanLimit;
}

XmlTextShape scanXmlText(std::string_view text, int limit, std::string_view elementName) {
  XmlTextShape shape;
  // Once a tag was found to begin with the name, no more are compared.
  bool compareNames = !elementName.empty();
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
      if (compareNames && next == elementName.front() &&
          text.compare(at, elementName.size(), elementName) == 0) {
        shape.mayHoldName = true;
        compareNames = false;
      }
      at = scan.tagEnd(at);
      if (at < text.size() && text[at - 1] != '/' && ++depth > limit) {
        shape.deeperThanLimit = true;
        return shape;
      }
      ++at;
    }
  }
  return shape;
}

}  // namespace TarnCef
