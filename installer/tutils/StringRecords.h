// Plain records of texts. Copying a record shares each of its texts.
#pragma once

#include "tutils/CharString.h"

namespace TUtils {

struct StringPair {
  CharString first;
  CharString second;

  // Both texts null.
  StringPair() = default;
  StringPair(const char* a, const char* b) : first(a), second(b) {}
  StringPair(const CharString& a, const CharString& b) : first(a), second(b) {}

  // Makes both texts null.
  void initEmpty();
  // Shares both texts of the other pair; assigning a pair to itself does nothing.
  StringPair& assign(const StringPair& other);
};

struct StringTriple {
  CharString first;
  CharString second;
  CharString third;

  StringTriple() = default;
  StringTriple(const char* a, const char* b, const char* c) : first(a), second(b), third(c) {}
};

struct StringIntPair {
  CharString text;
  int value = 0;

  // Null text and 0.
  StringIntPair() = default;
  StringIntPair(const char* t, int v) : text(t), value(v) {}
  StringIntPair(const CharString& t, int v) : text(t), value(v) {}

  // Shares the other's text and copies its value.
  StringIntPair& assign(const StringIntPair& other);
};

}  // namespace TUtils

using TUtils::StringIntPair;
using TUtils::StringPair;
using TUtils::StringTriple;
