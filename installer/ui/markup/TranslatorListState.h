// The list state that the plain-text and rich-text translators share: the bullet character and a
// stack of open lists, each with the number of items written so far and its kind. The depth is the
// number of open lists.
#pragma once

#include <string>
#include <vector>

#include "ui/markup/QGMTranslator.h"

class TranslatorListState {
 public:
  explicit TranslatorListState(char bullet) : bullet_(bullet) {}

  void push(int kind) { levels_.push_back({0, kind}); }
  void pop() {
    if (!levels_.empty()) levels_.pop_back();
  }
  int depth() const { return static_cast<int>(levels_.size()); }

  // The marker of the next item of the innermost list, without the space after it, and counts the
  // item: the bullet, the item's number and '.', or the letter 'a' + count and '.' (the 27th item
  // gives '{'). Empty outside a list.
  std::string nextMarker() {
    if (levels_.empty()) return std::string();
    Level& level = levels_.back();
    std::string marker;
    if (level.kind == kListNumbered) {
      marker = std::to_string(level.counter + 1) + ".";
    } else if (level.kind == kListAlphabetic) {
      marker = std::string(1, static_cast<char>('a' + level.counter)) + ".";
    } else {
      marker = std::string(1, bullet_);
    }
    ++level.counter;
    return marker;
  }

  // Width of the current item's marker with the space after it: bullet 2, alphabetic 3, numbered
  // the digits of the item's number + 2; 0 outside a list.
  int markerWidth() const {
    if (levels_.empty()) return 0;
    const Level& level = levels_.back();
    if (level.kind == kListNumbered) {
      return static_cast<int>(std::to_string(level.counter).size()) + 2;
    }
    return level.kind == kListAlphabetic ? 3 : 2;
  }

 private:
  struct Level {
    int counter;
    int kind;
  };
  char bullet_;
  std::vector<Level> levels_;
};
