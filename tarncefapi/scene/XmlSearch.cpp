#include "scene/XmlSearch.h"

#include <cstring>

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

bool xmlNestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  size_t at = 0;
  const auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, at);
    at = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while ((at = text.find('<', at)) != std::string_view::npos) {
    ++at;
    if (at >= text.size()) break;
    const char next = text[at];
    if (next == '/') {
      --depth;
      skipPast(">");
    } else if (next == '?') {
      skipPast("?>");
    } else if (text.compare(at, 3, "!--") == 0) {
      skipPast("-->");
    } else if (text.compare(at, 8, "![CDATA[") == 0) {
      skipPast("]]>");
    } else if (next == '!') {
      skipPast(">");
    } else {
      // An opening tag: find its end, passing over quoted attribute values.
      while (at < text.size()) {
        const char c = text[at];
        if (c == '>') break;
        if (c == '"' || c == '\'') {
          // To the closing quote, or to the end of a text that has none.
          const size_t close = text.find(c, at + 1);
          if (close == std::string_view::npos) {
            at = text.size();
            break;
          }
          at = close;
        }
        ++at;
      }
      if (at < text.size() && text[at - 1] != '/' && ++depth > limit) return true;
      ++at;
    }
  }
  return false;
}

}  // namespace TarnCef
