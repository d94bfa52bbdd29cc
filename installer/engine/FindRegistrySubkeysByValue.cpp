/*
 * Lists the subkeys of a registry key by wildcard expansion, then opens each one and compares one
 * string value with the wanted text. Name and text are converted to UTF-16 once, before the loop,
 * and compared in that form. A subkey that cannot be opened or read, or whose value has another
 * type, is skipped without ending the search.
 */
#include "engine/FindRegistrySubkeysByValue.h"

#include <string>
#include <vector>

#include "engine/ExpandRegistryWildcards.h"
#include "engine/RegistryRootByName.h"
#include "engine/ScopedRegistryKey.h"
#include "tutils/PathClean.h"
#include "tutils/UnicodeText.h"

int findRegistrySubkeysByValue(PArray<TUtils::CharString>& out, const char* rootName,
                               const char* keyPath, const char* valueName, const char* text,
                               bool view32) {
  if (!rootName || !keyPath || !valueName || !text) return 0;
  plat::HKEY root = registryRootByName(rootName);
  if (!root) return 0;

  // The key path, cleaned, followed by a wildcard that stands for every subkey.
  std::vector<char> path(keyPath, keyPath + std::char_traits<char>::length(keyPath));
  path.push_back('\0');
  // Works in place, hence the writable, NUL-terminated vector instead of the caller's constant
  // text.
  TUtils::cleanPath(path.data());
  std::string pattern = std::string(path.data()) + "\\*";
  path.assign(pattern.begin(), pattern.end());
  path.push_back('\0');
  TUtils::unifySeparators(path.data(), 0);

  PArray<RegistryEntry> subkeys;
  expandRegistryEntry(root, RegistryEntry(path.data(), 0, ""), subkeys, '*', view32);

  const std::u16string wanted = TUtils::UnicodeText(text).wide();
  TUtils::UnicodeText name(valueName);
  std::vector<char16_t> data;
  int found = 0;
  for (const RegistryEntry& entry : subkeys) {
    ScopedRegistryKey key;
    if (key.open(root, entry.path, registryReadAccess(view32)) != 0) continue;
    uint32_t type = 0;
    uint32_t size = 0;
    // With no buffer, this call only asks for the type and the size in bytes.
    if (plat::regQueryValue(key.get(), name.wide(), &type, nullptr, &size) != 0) continue;
    if (type != plat::REG_SZ || size == 0) continue;
    // One buffer for all keys, grown to the largest value met.
    const size_t units = (size + 1) / sizeof(char16_t);
    // Sizes are bytes and an odd one rounds up: 7 bytes give (7 + 1) / 2 = 4 units.
    if (data.size() < units) data.resize(units);
    // Set anew for each key, because the query replaces the capacity passed in with the bytes it
    // stored.
    uint32_t dataSize = static_cast<uint32_t>(data.size() * sizeof(char16_t));
    if (plat::regQueryValue(key.get(), name.wide(), &type, reinterpret_cast<uint8_t*>(data.data()),
                            &dataSize) != 0) {
      continue;
    }
    // The string ends at its first NUL or at the end of its data.
    size_t length = 0;
    // Counts only what this query stored, since the shared buffer may still hold the tail of a
    // longer earlier value.
    const size_t dataUnits = dataSize / sizeof(char16_t);
    while (length < dataUnits && data[length] != u'\0') ++length;
    if (std::u16string(data.data(), length) != wanted) continue;
    out.append(TUtils::CharString(entry.path.c_str()));
    ++found;
  }
  return found;
}
