#include "scene/PluginMarks.h"

namespace TarnCef {

PluginMarks::PluginMarks(size_t expected) {
  size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;
  slots_.assign(capacity, nullptr);
}

size_t PluginMarks::slotOf(const Plugin* plugin) const {
  // Records are at least 16-byte aligned: the bits above spread over the table.
  const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(plugin)) >> 4;
  return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
}

std::pair<Plugin*, bool> PluginMarks::insert(Plugin* plugin) {
  if ((size_ + 1) * 2 > slots_.size()) grow();
  size_t slot = slotOf(plugin);
  for (; slots_[slot] != nullptr; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot] == plugin) return {plugin, false};
  }
  slots_[slot] = plugin;
  ++size_;
  return {plugin, true};
}

size_t PluginMarks::count(const Plugin* plugin) const {
  for (size_t slot = slotOf(plugin); slots_[slot] != nullptr;
       slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot] == plugin) return 1;
  }
  return 0;
}

void PluginMarks::grow() {
  std::vector<const Plugin*> old(slots_.size() * 2, nullptr);
  old.swap(slots_);
  for (const Plugin* plugin : old) {
    if (!plugin) continue;
    size_t slot = slotOf(plugin);
    while (slots_[slot] != nullptr) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = plugin;
  }
}

}  // namespace TarnCef
