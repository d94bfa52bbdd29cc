// A node of a markup tree: its kind, its text (may be null) and its children, which it owns.
//
// The node kinds carry the numbers and the four-character names the parser's dumps show. A node
// without children has no child array at all; the array is made with the first child and grows in
// steps of 16. Deleting a node deletes its whole subtree.
#pragma once

#include <memory>

#include "tutils/CharString.h"
#include "tutils/PArray.h"

enum MarkdownNodeType {
  kMarkdownNone = 0,
  kMarkdownBlank = 1,         // blank line (line records only)
  kMarkdownDocument = 2,      // the root
  kMarkdownPlain = 3,         // lines of text without a following blank line
  kMarkdownParagraph = 4,     // text whose block contains a blank line
  kMarkdownBold = 5,          // bold run
  kMarkdownItalic = 6,        // italic run
  kMarkdownBulletList = 7,    // bullet list
  kMarkdownNumberedList = 8,  // numbered list
  kMarkdownAlphaList = 9,     // alphabetic list
  kMarkdownListItem = 10,     // list item
  kMarkdownHeading1 = 11,     // headings of level 1 to 6: 11 to 16
  kMarkdownHeading6 = 16,
  kMarkdownBlockQuote = 17,  // block quote
  kMarkdownComposite = 18,   // a text split into several runs
};

// The type's name, four characters wide ("DOC ", " LI ", " H1 ", ...); "????" outside the list.
const char* markdownTypeName(int type);
// True for the three list kinds.
bool isMarkdownListType(int type);
// True for H1 to H6.
bool isMarkdownHeading(int type);

struct MarkdownNode {
  using Children = PArray<std::unique_ptr<MarkdownNode>>;

  int type = kMarkdownNone;
  TUtils::CharString text;
  std::unique_ptr<Children> children;  // null until the first child is added

  MarkdownNode() = default;
  MarkdownNode(int type, const TUtils::CharString& text) : type(type), text(text) {}
  MarkdownNode(const MarkdownNode&) = delete;
  MarkdownNode& operator=(const MarkdownNode&) = delete;

  // Appends a child and returns it.
  MarkdownNode* addChild(std::unique_ptr<MarkdownNode> child);
  MarkdownNode* addChild(int childType, const TUtils::CharString& childText);
  int childCount() const { return children ? children->count() : 0; }
  MarkdownNode* child(int i) const { return children->at(i).get(); }
};
