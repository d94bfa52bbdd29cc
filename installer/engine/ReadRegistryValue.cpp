/*
 * Both readers share one route: the root name is resolved to a root key, the key path is unified,
 * the key is opened, and queryAndConvert puts the value into dest as text. The wildcard reader
 * puts a work list in front of it, lets expandRegistryWildcards turn that into the matching keys,
 * and stops at the first that yields 0.
 */
#include "engine/ReadRegistryValue.h"

#include <string>
#include <vector>

#include "engine/ConvertRegistryValue.h"
#include "engine/ExpandRegistryWildcards.h"
#include "engine/RegistryRootByName.h"
#include "engine/ScopedRegistryKey.h"
#include "plat/Errors.h"
#include "tutils/PathClean.h"
#include "tutils/UnicodeText.h"

namespace {

// The key path with every separator a "\" and doubled separators after the first character dropped.
std::string unifiedKeyPath(const char* keyPath) {
  std::string text = keyPath ? keyPath : "";
  std::vector<char> buffer(text.begin(), text.end());
  // The separator pass works on a C string, so the NUL must be there even for an empty path; the
  // return then takes the text only up to the first NUL.
  buffer.push_back('\0');
  TUtils::unifySeparators(buffer.data(), 0);
  return buffer.data();
}

// Queries the value into a buffer of twice the destination's size and converts it.
int queryAndConvert(plat::HKEY key, const char* valueName, char* dest, int size) {
  if (!dest || size < 1) return -1;
  // A size of 256 gives 256 two-byte units, or 512 bytes. The check above keeps a negative size
  // from becoming a huge count here.
  std::vector<char16_t> data(static_cast<size_t>(size), u'\0');  // 2 * size bytes
  uint32_t type = 0;
  // Goes in as the buffer's capacity in bytes and comes back as the length of the data.
  uint32_t dataSize = static_cast<uint32_t>(data.size() * sizeof(char16_t));
  TUtils::UnicodeText name(valueName);
  unsigned rc = plat::regQueryValue(key, name.wide(), &type,
                                    reinterpret_cast<uint8_t*>(data.data()), &dataSize);
  if (rc != 0) return static_cast<int>(rc);
  return convertRegistryValue(dest, size, data.data(), static_cast<int>(dataSize), type);
}

}  // namespace

int readRegistryValue(const char* rootName, const char* keyPath, const char* valueName, char* dest,
                      int size, bool view32) {
  plat::HKEY root = registryRootByName(rootName);
  if (!root) return -1;
  ScopedRegistryKey key;
  unsigned rc = key.open(root, unifiedKeyPath(keyPath).c_str(), registryReadAccess(view32));
  if (rc != 0) return static_cast<int>(rc);
  return queryAndConvert(key.get(), valueName, dest, size);
}

int readRegistryValueWildcard(const char* rootName, const char* keyPath, const char* valueName,
                              char* dest, int size, const char* preferredKey, char wildcard,
                              bool view32) {
  if (!rootName || !keyPath || !valueName) return -1;
  // Whatever error the preferred key gives is dropped, and the search goes on.
  if (preferredKey && *preferredKey &&
      readRegistryValue(rootName, preferredKey, valueName, dest, size, false) == 0) {
    return 0;
  }
  PArray<RegistryEntry> list;
  list.append(RegistryEntry(unifiedKeyPath(keyPath).c_str(), 0, ""));
  plat::HKEY root = registryRootByName(rootName);
  if (!root) return -1;
  expandRegistryWildcards(root, list, wildcard, view32);

  // Stands only if the list is empty; otherwise each failure replaces the one before, so an open
  // error on the first key gives way to a missing value on the second.
  int result = static_cast<int>(plat::ERROR_FILE_NOT_FOUND);
  for (const RegistryEntry& entry : list) {
    ScopedRegistryKey key;
    unsigned rc = key.open(root, entry.path, registryReadAccess(view32));
    if (rc != 0) {
      result = static_cast<int>(rc);
      continue;
    }
    result = queryAndConvert(key.get(), valueName, dest, size);
    if (result == 0) return 0;
  }
  return result;
}
