#include "scene/Plugin.h"

namespace TarnCef {

std::string& textMapEntry(TextMap& map, const std::string& key) { return map[key]; }

Plugin::Plugin(std::string className, std::string name, std::string type, bool noExport,
               PluginContainer* owner)
    : className_(std::move(className)),
      name_(std::move(name)),
      type_(std::move(type)),
      noExport_(noExport),
      owner_(owner) {}

Plugin::~Plugin() = default;

void Plugin::addRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }

void Plugin::release() {
  if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void assignPluginRef(PluginRef& slot, Plugin* record) { slot = record; }

}  // namespace TarnCef
