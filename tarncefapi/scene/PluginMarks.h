// A set of plugin records by identity in one flat table (no node per record), for the walks of a
// purge that mark every plugin of a large scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace TarnCef {

class Plugin;

class PluginMarks {
 public:
  // Room for about `expected` records before the table grows.
  explicit PluginMarks(size_t expected = 0);

  // Marks the record (never null); .second is false when it was marked already.
  std::pair<Plugin*, bool> insert(Plugin* plugin);
  size_t count(const Plugin* plugin) const;
  size_t size() const { return size_; }

 private:
  size_t slotOf(const Plugin* plugin) const;
  void grow();

  std::vector<const Plugin*> slots_;
  size_t size_ = 0;
};

}  // namespace TarnCef
