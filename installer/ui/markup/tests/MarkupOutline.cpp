/*
 * Draws a markup tree as one line of text by recursion, each node written ahead of its children.
 */
#include "MarkupOutline.h"

std::string outline(const MarkdownNode* node) {
  if (!node) return "<no tree>";
  std::string name = markdownTypeName(node->type);
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string out = name;
  if (!node->text.isNull()) out += "\"" + std::string(node->text.text()) + "\"";
  if (node->childCount() > 0) {
    out += "[";
    for (int i = 0; i < node->childCount(); ++i) {
      // The first child gets no space before it, so two children give [A B].
      if (i) out += ' ';
      out += outline(node->child(i));
    }
    out += "]";
  }
  return out;
}
