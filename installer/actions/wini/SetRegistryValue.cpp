/*
 * Turns the texts of one value into registry bytes and writes them under a key, which is created
 * first when it is absent. setRegistryValue checks its arguments and opens the key before
 * valueData picks the type and lays out the bytes, so nothing is converted for a key that cannot
 * be opened.
 */
#include "actions/wini/SetRegistryValue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actions/wini/CreateRegistryKeyLevels.h"
#include "engine/RegistryRootByName.h"
#include "engine/ScopedRegistryKey.h"
#include "plat/Errors.h"
#include "plat/Registry.h"
#include "tutils/AsciiChars.h"
#include "tutils/HexText.h"
#include "tutils/PathClean.h"
#include "tutils/UnicodeText.h"

namespace {

// The value's type and bytes in the registry's layout.
void valueData(const char* type, const char* data, uint32_t* kind, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (type && TUtils::equalsIgnoreCase(type, "REG_DWORD")) {
    *kind = plat::REG_DWORD;
    // Base 16 also accepts a 0x prefix: "1F" and "0x1F" both give 31, and a text that does not
    // start with a number gives 0.
    const uint32_t number = static_cast<uint32_t>(std::strtoul(data, nullptr, 16));
    // Lowest byte first, as a REG_DWORD is stored: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(number >> (8 * i)));
    return;
  }
  if (type && TUtils::equalsIgnoreCase(type, "REG_BINARY")) {
    *kind = plat::REG_BINARY;
    // The division drops an odd last digit: "ABC" gives one byte. An empty text or a single digit
    // gives no bytes, and the decoding is skipped.
    bytes->assign(std::strlen(data) / 2, 0);
    if (!bytes->empty()) {
      TUtils::hexDecode(bytes->data(), static_cast<int>(bytes->size()), data);
    }
    return;
  }
  // REG_SZ: the UTF-16 text with its NUL; an unknown type stores the empty text.
  *kind = plat::REG_SZ;
  const bool text = !type || TUtils::equalsIgnoreCase(type, "REG_SZ");
  TUtils::UnicodeText wide(text ? data : "");
  const char16_t* chars = wide.wide();
  // The added one is the closing NUL, so even an empty text stores two bytes.
  const size_t count = std::char_traits<char16_t>::length(chars) + 1;
  for (size_t i = 0; i < count; ++i) {
    bytes->push_back(static_cast<uint8_t>(chars[i] & 0xFF));
    bytes->push_back(static_cast<uint8_t>(chars[i] >> 8));
  }
}

}  // namespace

int setRegistryValue(const char* rootName, const char* keyPath, const char* type,
                     const char* valueName, const char* data, int* levelsCreated) {
  if (levelsCreated) *levelsCreated = 0;
  if (!rootName || !keyPath || !valueName || !data) return -1;
  plat::HKEY root = registryRootByName(rootName);
  if (!root) return -1;
  // A writable copy with its NUL, because the separators are changed in place.
  std::vector<char> path(keyPath, keyPath + std::strlen(keyPath) + 1);
  TUtils::unifySeparators(path.data(), '\\');

  ScopedRegistryKey key;
  unsigned rc = key.open(root, path.data(), plat::KEY_WRITE);
  // Only a missing key leads to creation; another error, such as denied access, is returned as it
  // is. After creation the second open decides whether to go on, not the number of levels made.
  if (rc == plat::ERROR_FILE_NOT_FOUND) {
    const int created = createRegistryKeyLevels(rootName, path.data());
    if (levelsCreated) *levelsCreated = created;
    rc = key.open(root, path.data(), plat::KEY_WRITE);
  }
  if (rc != 0) return static_cast<int>(rc);

  uint32_t kind = plat::REG_SZ;
  std::vector<uint8_t> bytes;
  valueData(type, data, &kind, &bytes);
  TUtils::UnicodeText name(valueName);
  rc = plat::regSetValue(key.get(), name.wide(), kind, bytes.data(),
                         static_cast<uint32_t>(bytes.size()));
  return static_cast<int>(rc);
}
