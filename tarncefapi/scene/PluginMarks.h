// A set of plugin records by identity in one flat table (no node per record), for the walks of a
// purge that mark every plugin of a large scene. Each record is numbered in the order it was first
// marked (0, 1, 2...), so that a walk keeps what it learns of the marked records in flat lists
// indexed by that number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace TarnCef {

class Plugin;

class PluginMarks {
 public:
  // The answer of positionOf for a record that is not marked.
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Room for about `expected` records before the table grows.
  explicit PluginMarks(size_t expected = 0);

  // Marks the record (never null); .second is false when it was marked already.
  std::pair<Plugin*, bool> insert(Plugin* plugin);
  size_t count(const Plugin* plugin) const;
  // The record's number (the count of records marked before it), or npos.
  size_t positionOf(const Plugin* plugin) const;
  size_t size() const { return size_; }

 private:
  struct Slot {
    const Plugin* plugin = nullptr;
    size_t position = 0;
  };
  size_t slotOf(const Plugin* plugin) const;
  void grow();

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace TarnCef
