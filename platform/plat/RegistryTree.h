// The registry's keys and values in memory: one tree per root. Names keep their case and are
// compared by registryNameFold; subkeys are kept in that order, values in the order they were
// first set. A tree is used by one thread at a time (the registry's lock), reads included: they
// may put subkeys added out of order in their places.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

struct RegistryValue {
  std::string name;     // UTF-8, as first set ("" is the key's default value)
  std::u16string fold;  // registryNameFold(name)
  uint32_t type = 0;
  std::vector<uint8_t> data;  // the bytes in the Windows layout
};

class RegistryKey {
 public:
  explicit RegistryKey(std::string name);
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  const std::string& name() const { return name_; }
  const std::u16string& fold() const { return fold_; }

  // Subkeys in enumeration order.
  const std::vector<std::unique_ptr<RegistryKey>>& subkeys() const;
  RegistryKey* findSubkey(std::string_view name) const;
  // The subkey of that name, added when missing; `created` tells which.
  RegistryKey& subkey(std::string_view name, bool* created = nullptr);
  // Removes a subkey with everything below it; false when there is none of that name.
  bool removeSubkey(std::string_view name);

  // Values in the order they were first set.
  const std::vector<RegistryValue>& values() const { return values_; }
  const RegistryValue* findValue(std::string_view name) const;
  // Sets a value; an existing value keeps its place and the case of its name.
  void setValue(std::string_view name, uint32_t type, std::vector<uint8_t> data);
  bool removeValue(std::string_view name);

  // The key at a path of names below this one, or null.
  RegistryKey* find(const std::vector<std::string>& path);

 private:
  // Puts the subkeys added out of order in their places: the added ones are sorted among
  // themselves and merged into the rest (one sort for many additions, no full sort for a few).
  void sortSubkeys() const;
  // The subkey of that fold, or null.
  RegistryKey* subkeyByFold(const std::u16string& fold) const;

  std::string name_;
  std::u16string fold_;
  // The subkeys: the first sortedCount_ in order, those added out of order after them until the
  // order is next asked for. A few subkeys are searched in place, the ordered ones by halving and
  // a few added out of order one by one; byFold_ (keys viewing each subkey's own fold) is built
  // only once many were added out of order, and kept up to date from then on.
  // The indexes are held apart from the key, so that the many keys without one stay small.
  mutable std::vector<std::unique_ptr<RegistryKey>> subkeys_;
  mutable size_t sortedCount_ = 0;
  mutable std::unique_ptr<std::unordered_map<std::u16string_view, RegistryKey*>> byFold_;
  std::vector<RegistryValue> values_;
  // The position of each value by its fold, kept once a key holds many values (null before).
  mutable std::unique_ptr<std::unordered_map<std::u16string, size_t>> valueIndex_;
  // The position of a value by its fold; values_.size() when there is none.
  size_t valuePosition(const std::u16string& fold) const;
};

}  // namespace plat
