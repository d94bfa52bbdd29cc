#include "plat/RegistryTree.h"

#include "plat/RegistryText.h"

#include <algorithm>

namespace plat {

RegistryKey::RegistryKey(std::string name)
    : name_(std::move(name)), fold_(registryNameFold(name_)) {}

namespace {

// Keys with at most this many values are searched in place; above it an index is kept.
const size_t kIndexedValues = 16;
// Keys with at most this many subkeys are searched in place.
const size_t kSearchedSubkeys = 16;

bool foldBefore(const std::unique_ptr<RegistryKey>& a, const std::unique_ptr<RegistryKey>& b) {
  return a->fold() < b->fold();
}

// A subkey while many are sorted: the first code units of its fold packed in order beside it, so
// that most comparisons read no key; folds that share the packed part are compared whole.
struct FoldSortEntry {
  static constexpr size_t kUnits = 12;
  uint64_t packed[3];
  RegistryKey* key;

  explicit FoldSortEntry(RegistryKey* k) : packed{0, 0, 0}, key(k) {
    const std::u16string& fold = k->fold();
    const size_t n = std::min(fold.size(), kUnits);
    // Code units past the end count as 0, below every unit: a fold that ends first stays first
    // or ties, and ties are settled by the whole folds.
    for (size_t i = 0; i < n; ++i) packed[i / 4] |= uint64_t(fold[i]) << (48 - 16 * (i % 4));
  }
};

bool entryBefore(const FoldSortEntry& a, const FoldSortEntry& b) {
  if (a.packed[0] != b.packed[0]) return a.packed[0] < b.packed[0];
  if (a.packed[1] != b.packed[1]) return a.packed[1] < b.packed[1];
  if (a.packed[2] != b.packed[2]) return a.packed[2] < b.packed[2];
  return a.key->fold() < b.key->fold();
}

}  // namespace

void RegistryKey::sortSubkeys() const {
  if (sortedCount_ == subkeys_.size()) return;
  if (subkeys_.size() - sortedCount_ <= kSearchedSubkeys) {
    const auto middle = subkeys_.begin() + std::ptrdiff_t(sortedCount_);
    std::sort(middle, subkeys_.end(), foldBefore);
    std::inplace_merge(subkeys_.begin(), middle, subkeys_.end(), foldBefore);
    sortedCount_ = subkeys_.size();
    return;
  }
  // Many added out of order: sorted through entries that carry their keys' first code units.
  std::vector<FoldSortEntry> entries;
  entries.reserve(subkeys_.size());
  for (const auto& k : subkeys_) entries.emplace_back(k.get());
  const auto middle = entries.begin() + std::ptrdiff_t(sortedCount_);
  std::sort(middle, entries.end(), entryBefore);
  std::inplace_merge(entries.begin(), middle, entries.end(), entryBefore);
  // Nothing above throws once the entries exist: the keys change places without changing owner.
  for (auto& k : subkeys_) static_cast<void>(k.release());
  for (size_t i = 0; i < entries.size(); ++i) subkeys_[i].reset(entries[i].key);
  sortedCount_ = subkeys_.size();
}

const std::vector<std::unique_ptr<RegistryKey>>& RegistryKey::subkeys() const {
  sortSubkeys();
  return subkeys_;
}

RegistryKey* RegistryKey::subkeyByFold(const std::u16string& fold) const {
  if (subkeys_.size() <= kSearchedSubkeys) {
    for (const auto& k : subkeys_)
      if (k->fold_ == fold) return k.get();
    return nullptr;
  }
  if (!byFold_ || byFold_->empty()) {
    const auto middle = subkeys_.begin() + std::ptrdiff_t(sortedCount_);
    auto it = std::lower_bound(subkeys_.begin(), middle, fold,
                               [](const std::unique_ptr<RegistryKey>& k, const std::u16string& f) {
                                 return k->fold_ < f;
                               });
    if (it != middle && (*it)->fold_ == fold) return it->get();
    if (subkeys_.size() - sortedCount_ <= kSearchedSubkeys) {
      for (auto k = middle; k != subkeys_.end(); ++k)
        if ((*k)->fold_ == fold) return k->get();
      return nullptr;
    }
    if (!byFold_)
      byFold_ = std::make_unique<std::unordered_map<std::u16string_view, RegistryKey*>>();
    byFold_->reserve(subkeys_.size() * 2);
    for (const auto& k : subkeys_) byFold_->emplace(k->fold_, k.get());
  }
  auto it = byFold_->find(fold);
  return it == byFold_->end() ? nullptr : it->second;
}

RegistryKey* RegistryKey::findSubkey(std::string_view name) const {
  return subkeyByFold(registryNameFold(name));
}

RegistryKey& RegistryKey::subkey(std::string_view name, bool* created) {
  std::u16string fold = registryNameFold(name);
  const bool sorted = sortedCount_ == subkeys_.size();
  // Files list subkeys in order, so a new one usually goes last: one comparison tells it is new.
  const bool last = sorted && (subkeys_.empty() || subkeys_.back()->fold_ < fold);
  if (!last) {
    if (RegistryKey* found = subkeyByFold(fold)) {
      if (created) *created = false;
      return *found;
    }
  }
  subkeys_.push_back(std::make_unique<RegistryKey>(std::string(name)));
  RegistryKey& added = *subkeys_.back();
  if (last) ++sortedCount_;
  if (byFold_ && !byFold_->empty()) byFold_->emplace(added.fold_, &added);
  if (created) *created = true;
  return added;
}

bool RegistryKey::removeSubkey(std::string_view name) {
  const RegistryKey* doomed = findSubkey(name);
  if (!doomed) return false;
  if (byFold_) byFold_->erase(doomed->fold_);
  const auto at =
      std::find_if(subkeys_.begin(), subkeys_.end(),
                   [doomed](const std::unique_ptr<RegistryKey>& k) { return k.get() == doomed; });
  if (at - subkeys_.begin() < std::ptrdiff_t(sortedCount_)) --sortedCount_;
  subkeys_.erase(at);
  return true;
}

size_t RegistryKey::valuePosition(const std::u16string& fold) const {
  if (values_.size() <= kIndexedValues) {
    for (size_t i = 0; i < values_.size(); ++i)
      if (values_[i].fold == fold) return i;
    return values_.size();
  }
  if (!valueIndex_) valueIndex_ = std::make_unique<std::unordered_map<std::u16string, size_t>>();
  if (valueIndex_->size() != values_.size()) {
    valueIndex_->clear();
    for (size_t i = 0; i < values_.size(); ++i) valueIndex_->emplace(values_[i].fold, i);
  }
  auto it = valueIndex_->find(fold);
  return it == valueIndex_->end() ? values_.size() : it->second;
}

const RegistryValue* RegistryKey::findValue(std::string_view name) const {
  const size_t i = valuePosition(registryNameFold(name));
  return i < values_.size() ? &values_[i] : nullptr;
}

void RegistryKey::setValue(std::string_view name, uint32_t type, std::vector<uint8_t> data) {
  std::u16string fold = registryNameFold(name);
  const size_t i = valuePosition(fold);
  if (i < values_.size()) {
    values_[i].type = type;
    values_[i].data = std::move(data);
    return;
  }
  if (valueIndex_ && !valueIndex_->empty()) valueIndex_->emplace(fold, values_.size());
  values_.push_back(RegistryValue{std::string(name), std::move(fold), type, std::move(data)});
}

bool RegistryKey::removeValue(std::string_view name) {
  const size_t i = valuePosition(registryNameFold(name));
  if (i >= values_.size()) return false;
  values_.erase(values_.begin() + std::ptrdiff_t(i));
  valueIndex_.reset();  // positions behind it moved: built again when next needed
  return true;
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
