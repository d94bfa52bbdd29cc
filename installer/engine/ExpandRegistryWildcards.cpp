/*
 * Replaces wildcard paths in a work list by the paths of existing registry keys, one wildcard at a
 * time. expandRegistryWildcards makes passes over the list; for each entry expandRegistryEntry
 * appends the matches at the end, and the expanded entry is then removed. The `extra` position
 * carries the progress: text before it is settled and is not searched again.
 */
#include "engine/ExpandRegistryWildcards.h"

#include <cstring>
#include <string>

#include "engine/ScopedRegistryKey.h"
#include "engine/TextCut.h"
#include "tutils/UnicodeText.h"

namespace {

// Subkey names are read into buffers of this many UTF-16 units.
constexpr uint32_t kNameBufferUnits = 512;

bool holdsWildcard(const RegistryEntry& entry, char wildcard) {
  if (entry.extra >= RegistryEntry::kNoWildcard) return false;
  const std::string& path = entry.path.str();
  return entry.extra <= path.size() && path.find(wildcard, entry.extra) != std::string::npos;
}

bool anyHoldsWildcard(const PArray<RegistryEntry>& list, char wildcard) {
  for (const RegistryEntry& entry : list) {
    if (holdsWildcard(entry, wildcard)) return true;
  }
  return false;
}

}  // namespace

void expandRegistryEntry(plat::HKEY root, const RegistryEntry& entry, PArray<RegistryEntry>& list,
                         char wildcard, bool view32) {
  const std::string path = entry.path.str();
  size_t at = std::string::npos;
  if (entry.extra < RegistryEntry::kNoWildcard && entry.extra <= path.size()) {
    at = path.find(wildcard, entry.extra);
  }
  // Appending the entry again keeps it in the list, since the caller removes the original whatever
  // comes back.
  if (at == std::string::npos) {
    list.append(RegistryEntry(path.c_str(), static_cast<uint16_t>(path.size()), ""));
    return;
  }

  // The parent key (ending with "\" unless it is the root itself) and the name prefix of the
  // wildcard's segment.
  const std::string suffix = path.substr(at + 1);
  // For "SOFTWARE\Foo*\Bar" with wildcard "*", `at` is 12: parent "SOFTWARE\", prefix "Foo",
  // suffix "\Bar".
  const std::string head = path.substr(0, at);
  const size_t separator = head.rfind('\\');
  const std::string parent =
      separator == std::string::npos ? std::string() : head.substr(0, separator + 1);
  const std::string prefix = separator == std::string::npos ? head : head.substr(separator + 1);

  ScopedRegistryKey key;
  // With nothing appended, the entry simply drops out of the caller's list.
  if (key.open(root, parent.c_str(), registryReadAccess(view32)) != 0) return;
  uint32_t subKeys = 0;
  if (plat::regQueryInfoKey(key.get(), &subKeys, nullptr, nullptr, nullptr, nullptr) != 0) return;

  for (uint32_t index = 0; index < subKeys; ++index) {
    char16_t name[kNameBufferUnits] = {};
    uint32_t nameUnits = kNameBufferUnits;
    if (plat::regEnumKey(key.get(), index, name, &nameUnits) != 0) continue;
    TUtils::UnicodeText unicode(name);
    const char* utf8 = unicode.utf8();
    if (!utf8 || std::strncmp(utf8, prefix.c_str(), prefix.size()) != 0) continue;

    char match[decltype(RegistryEntry::path)::kSize] = {};
    copyCut(match, parent.c_str(), sizeof match);
    appendCut(match, utf8, sizeof match);
    // Measured before the suffix is added: subkey "Foo2" gives 13, so the search resumes at "\Bar"
    // and a wildcard character inside the found name is not expanded.
    const uint16_t nextSearch = static_cast<uint16_t>(std::strlen(match));
    appendCut(match, suffix.c_str(), sizeof match);
    list.append(RegistryEntry(match, nextSearch, ""));
  }
}

PArray<RegistryEntry>& expandRegistryWildcards(plat::HKEY root, PArray<RegistryEntry>& list,
                                               char wildcard, bool view32) {
  while (anyHoldsWildcard(list, wildcard)) {
    const int passCount = list.count();
    // The second bound is needed because entries without matches shrink the list during the pass.
    for (int i = 0; i < passCount && i < list.count(); ++i) {
      const RegistryEntry entry = list.at(i);  // the list may grow under it
      expandRegistryEntry(root, entry, list, wildcard, view32);
      const int last = list.count() - 1;
      // [A*] grows to [A*, A1, A2, A3] and ends as [A3, A1, A2]; an entry moved here waits for the
      // next pass.
      if (i != last) list.at(i) = list.at(last);
      list.resize(last);
    }
  }
  return list;
}
