/*
 * Runs a plugin record's lifetime and the changes to its class and value maps. The constructor
 * enlists the record, and the release that takes its count from 1 to 0 deletes it, which retires
 * it. Changes are noted before they are made, and the pending flag keeps the owner from being told
 * again until it is reset.
 */
#include "scene/Plugin.h"

#include "scene/LivePlugins.h"
#include "scene/PluginOwnerLock.h"
#include "scene/ValueText.h"

namespace TarnCef {

std::string& textMapEntry(TextMap& map, const std::string& key) { return map[key]; }

Plugin::Plugin(std::string className, std::string name, std::string type, bool noExport,
               PluginContainer* owner)
    : className_(std::move(className)),
      name_(std::move(name)),
      type_(std::move(type)),
      noExport_(noExport),
      owner_(owner) {
  enlistPlugin(this);
}

Plugin::~Plugin() { retirePlugin(this); }

void Plugin::tellOwnerValuesChanged() {
  referencesPending_ = true;
  if (PluginContainer* owner = this->owner()) owner->pluginValuesChanged(*this);
}

void Plugin::setClassName(const CriticalSectionLock& /*held*/, std::string className) {
  noteValuesChanged();
  // The owner needs the old class to take the record out of its class index before entering it
  // under the new one.
  std::string oldClass = std::move(className_);
  className_ = std::move(className);
  if (PluginContainer* owner = this->owner()) owner->recordClassChanged(*this, oldClass);
}

void Plugin::addRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }

bool Plugin::tryAddRef() {
  // A plain increment could raise 0 to 1 on a record already being deleted. A failed exchange
  // reloads count, so a drop to 0 in between ends the loop with false.
  int32_t count = refCount_.load(std::memory_order_relaxed);
  while (count > 0) {
    if (refCount_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void Plugin::release() {
  if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool Plugin::moveParamToUserData(const std::string& oldKey, const std::string& newKey,
                                 bool invert) {
  PluginOwnerLock guard(*this);
  noteValuesChanged();
  const auto found = params_.find(oldKey);
  if (found == params_.end()) return false;
  if (!invert) {
    userData_[newKey] = found->second;
  } else if (int number = 0; textToInt(found->second, number)) {
    userData_[newKey] = number == 0 ? "1" : "0";
  }
  // The erase comes last because the branches above still read the text through found.
  params_.erase(found);
  return true;
}

void Plugin::removeParam(const std::string& key) {
  PluginOwnerLock guard(*this);
  noteValuesChanged();
  params_.erase(key);
  userData_.erase(key);
}

void assignPluginRef(PluginRef& slot, Plugin* record) { slot = record; }

}  // namespace TarnCef
