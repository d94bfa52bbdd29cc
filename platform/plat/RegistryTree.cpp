#include "plat/RegistryTree.h"

#include "plat/RegistryText.h"

#include <algorithm>

namespace plat {

RegistryKey::RegistryKey(std::string name)
    : name_(std::move(name)), fold_(registryNameFold(name_)) {}

size_t RegistryKey::lowerBound(const std::u16string& fold) const {
  auto it = std::lower_bound(
      subkeys_.begin(), subkeys_.end(), fold,
      [](const std::unique_ptr<RegistryKey>& k, const std::u16string& f) { return k->fold_ < f; });
  return size_t(it - subkeys_.begin());
}

RegistryKey* RegistryKey::findSubkey(std::string_view name) const {
  std::u16string fold = registryNameFold(name);
  size_t i = lowerBound(fold);
  return i < subkeys_.size() && subkeys_[i]->fold_ == fold ? subkeys_[i].get() : nullptr;
}

RegistryKey& RegistryKey::subkey(std::string_view name, bool* created) {
  std::u16string fold = registryNameFold(name);
  // Files list subkeys in order, so a new one usually goes last.
  size_t i = subkeys_.empty() || subkeys_.back()->fold_ < fold ? subkeys_.size() : lowerBound(fold);
  if (i < subkeys_.size() && subkeys_[i]->fold_ == fold) {
    if (created) *created = false;
    return *subkeys_[i];
  }
  auto it = subkeys_.insert(subkeys_.begin() + std::ptrdiff_t(i),
                            std::make_unique<RegistryKey>(std::string(name)));
  if (created) *created = true;
  return **it;
}

bool RegistryKey::removeSubkey(std::string_view name) {
  std::u16string fold = registryNameFold(name);
  size_t i = lowerBound(fold);
  if (i >= subkeys_.size() || subkeys_[i]->fold_ != fold) return false;
  subkeys_.erase(subkeys_.begin() + std::ptrdiff_t(i));
  return true;
}

const RegistryValue* RegistryKey::findValue(std::string_view name) const {
  std::u16string fold = registryNameFold(name);
  for (const auto& v : values_)
    if (v.fold == fold) return &v;
  return nullptr;
}

void RegistryKey::setValue(std::string_view name, uint32_t type, std::vector<uint8_t> data) {
  std::u16string fold = registryNameFold(name);
  for (auto& v : values_) {
    if (v.fold == fold) {
      v.type = type;
      v.data = std::move(data);
      return;
    }
  }
  values_.push_back(RegistryValue{std::string(name), std::move(fold), type, std::move(data)});
}

bool RegistryKey::removeValue(std::string_view name) {
  std::u16string fold = registryNameFold(name);
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    if (it->fold == fold) {
      values_.erase(it);
      return true;
    }
  }
  return false;
}

RegistryKey* RegistryKey::find(const std::vector<std::string>& path) {
  RegistryKey* k = this;
  for (const auto& part : path) {
    k = k->findSubkey(part);
    if (!k) return nullptr;
  }
  return k;
}

}  // namespace plat
