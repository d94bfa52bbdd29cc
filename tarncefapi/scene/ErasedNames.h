// The names a deletion removed, asked for every reference value of the plugins that remain: one
// flat table of positions in a list of views (no node per name, no copy of the names), so that the
// many lookups of a large deletion touch few cache lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TarnCef {

class ErasedNames {
 public:
  // Views of the names: their texts must outlive this object and stay unchanged.
  explicit ErasedNames(std::vector<std::string_view> names);
  explicit ErasedNames(const std::vector<std::string>& names);
  // The same with each name's std::hash at hand (hashes[i] of names[i]).
  ErasedNames(std::vector<std::string_view> names, const std::vector<size_t>& hashes);

  bool contains(std::string_view name) const;
  // True when the value is an erased name or lies below one ("/a/b" below "/a").
  bool coversValue(std::string_view value) const;

 private:
  // Fills the table; hashes, when given, are the names' std::hash.
  void build(const std::vector<size_t>* hashes);

  std::vector<std::string_view> names_;
  // The name's position + 1 (0 for an empty slot) beside the top bits of its hash: a probe reads
  // one cache line and compares a name only when the bits agree.
  struct Slot {
    uint32_t position = 0;
    uint32_t tag = 0;
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace TarnCef
