// The names of a dialog's Retain attribute: the elements the front end keeps on screen when the
// dialog is left.
//
// The names are held in one text, each followed by its NUL, so that a dialog's list costs no heap
// block of its own per name (none at all for a short list). Empty names between separators are
// names like any other. Copies are copies.
#pragma once

#include <cstring>
#include <string>

class RetainNames {
 public:
  // The names in order, as NUL-terminated texts.
  class Iterator {
   public:
    Iterator(const char* name, int left) : name_(name), left_(left) {}
    const char* operator*() const { return name_; }
    Iterator& operator++() {
      name_ += std::strlen(name_) + 1;
      --left_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return left_ != other.left_; }

   private:
    const char* name_;
    int left_;
  };

  // The names of a list separated by `separator`, in place of those held; a null or empty list
  // keeps the names held (as an absent attribute adds none).
  void assign(const char* list, char separator) {
    if (!list || !*list) return;
    names_.assign(list);
    count_ = 1;
    for (char& c : names_) {
      if (c == separator) {
        c = '\0';
        ++count_;
      }
    }
  }
  // Adds a name (null: the empty name) at the end.
  void append(const char* name) {
    if (count_ > 0) names_.push_back('\0');
    if (name) names_.append(name);
    ++count_;
  }

  int count() const { return count_; }
  // The name at `index`, found by passing over the names before it; the caller keeps 0 <= index <
  // count(). Walk the list with begin() and end() instead.
  const char* at(int index) const {
    const char* name = names_.c_str();
    for (int i = 0; i < index; ++i) name += std::strlen(name) + 1;
    return name;
  }
  Iterator begin() const { return Iterator(names_.c_str(), count_); }
  Iterator end() const { return Iterator(nullptr, 0); }

 private:
  std::string names_;  // each name followed by a NUL, the last by the string's own
  int count_ = 0;
};
