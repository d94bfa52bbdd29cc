// A cursor over a ";"-separated list, yielding its non-empty items without copying the list.
#pragma once

#include <string>

namespace TUtils {

class ListTokenizer {
 public:
  static const int kMaxItem = 1023;     // longer items are cut
  static const int kMaxLength = 51200;  // the rest of a longer list is not read

  // Stores the list (borrowed: the caller keeps it alive) and rewinds; returns its length.
  int start(const char* list);
  // start, then next.
  const char* first(const char* list);
  // The next non-empty item, valid until the next call; null at the end or for a null list.
  const char* next();

 private:
  const char* text_ = nullptr;
  std::string token_;
  int cursor_ = 0;
  int length_ = 0;
};

}  // namespace TUtils
