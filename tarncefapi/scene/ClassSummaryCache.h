// The summary of a plugin class for a walk over many plugins: the plugins of a scene come in runs
// of one class, or alternate between the few classes that refer to one another (a material and its
// texture), so the last few classes' summaries are kept and the registry asked only for a class
// not among them.
#pragma once

#include "scene/PluginMeta.h"

#include <array>
#include <cstddef>
#include <string>

namespace TarnCef {

class ClassSummaryCache {
 public:
  // The summary of the class, or null for a class without described keys.
  const ClassSummary* of(const std::string& className) {
    if (entries_[last_].known && entries_[last_].className == className)
      return entries_[last_].summary;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].known && entries_[i].className == className) {
        last_ = i;
        return entries_[i].summary;
      }
    }
    // The oldest entry makes room.
    last_ = next_;
    next_ = (next_ + 1) % entries_.size();
    Entry& entry = entries_[last_];
    entry.className = className;
    entry.summary = getClassSummary(className);
    entry.known = true;
    return entry.summary;
  }

 private:
  static constexpr size_t kClasses = 4;
  struct Entry {
    std::string className;
    const ClassSummary* summary = nullptr;
    bool known = false;
  };
  std::array<Entry, kClasses> entries_;
  size_t last_ = 0;
  size_t next_ = 0;
};

}  // namespace TarnCef
