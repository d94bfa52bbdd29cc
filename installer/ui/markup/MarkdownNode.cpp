/*
 * Names and classifies the node kinds by their numbers and appends children to a node, which takes
 * ownership of them.
 */
#include "ui/markup/MarkdownNode.h"

namespace {

// Indexed by node type, so the order must follow the enum's values 0 to 18.
const char* const kTypeNames[] = {"NONE", "BLNK", "DOC ", "PLN ", "PAR ", "BOLD", "ITAL",
                                  "UNLI", "OLNU", "OLAL", " LI ", " H1 ", " H2 ", " H3 ",
                                  " H4 ", " H5 ", " H6 ", "BLKQ", "CMPS"};

constexpr int kChildGrowthStep = 16;

}  // namespace

const char* markdownTypeName(int type) {
  if (type < 0 || type >= static_cast<int>(sizeof kTypeNames / sizeof kTypeNames[0])) return "????";
  return kTypeNames[type];
}

bool isMarkdownListType(int type) {
  return type == kMarkdownBulletList || type == kMarkdownNumberedList || type == kMarkdownAlphaList;
}

// Relies on the heading types being consecutive.
bool isMarkdownHeading(int type) { return type >= kMarkdownHeading1 && type <= kMarkdownHeading6; }

MarkdownNode* MarkdownNode::addChild(std::unique_ptr<MarkdownNode> child) {
  if (!children) children = std::make_unique<Children>(kChildGrowthStep);
  // Taken before the move, which leaves child null; the caller gets a pointer it does not own.
  MarkdownNode* added = child.get();
  children->appendSlot() = std::move(child);
  return added;
}

MarkdownNode* MarkdownNode::addChild(int childType, const TUtils::CharString& childText) {
  return addChild(std::make_unique<MarkdownNode>(childType, childText));
}
