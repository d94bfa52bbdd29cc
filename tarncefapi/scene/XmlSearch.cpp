#include "scene/XmlSearch.h"

namespace TarnCef {

bool hasName(const XmlNode* node, std::string_view name) {
  return node->type() == rapidxml::node_element &&
         std::string_view(node->name(), node->name_size()) == name;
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
    if (std::string_view(at->name(), at->name_size()) == name) return at;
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
      char quote = 0;
      while (at < text.size() && (quote || text[at] != '>')) {
        if (quote) {
          if (text[at] == quote) quote = 0;
        } else if (text[at] == '"' || text[at] == '\'') {
          quote = text[at];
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
