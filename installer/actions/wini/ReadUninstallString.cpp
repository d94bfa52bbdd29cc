/*
 * Opens a product's key under the uninstall path and reads one REG_SZ value as UTF-8; the
 * UninstallString reader builds on that and fills a caller's fixed-size buffer.
 */
#include "actions/wini/ReadUninstallString.h"

#include <string>
#include <vector>

#include "actions/wini/UninstallKey.h"
#include "engine/TextCut.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"

bool readUninstallValue(const char* name, const char16_t* valueName, std::string* out, int view32) {
  if (!name || !valueName || !out) return false;
  out->clear();
  const std::string path = std::string(kUninstallKeyPath) + "\\" + name;
  const plat::REGSAM sam = plat::KEY_READ | ((view32 & 1) ? plat::KEY_WOW64_32KEY : 0);
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(path).c_str(), sam, &key) !=
      0) {
    return false;
  }
  uint32_t type = 0;
  uint32_t bytes = 0;
  unsigned rc = plat::regQueryValue(key, valueName, &type, nullptr, &bytes);
  // The first query gave only type and size; 6 bytes make 4 units here, one more than the data
  // needs.
  std::vector<char16_t> data(bytes / sizeof(char16_t) + 1, u'\0');
  if (rc == 0 && type == plat::REG_SZ) {
    rc =
        plat::regQueryValue(key, valueName, &type, reinterpret_cast<uint8_t*>(data.data()), &bytes);
  }
  plat::regCloseKey(key);
  if (rc != 0 || type != plat::REG_SZ) return false;
  std::u16string text(data.data(), bytes / sizeof(char16_t));
  // The stored size may count a terminating NUL, which must not end up inside the std::string.
  const size_t nul = text.find(u'\0');
  if (nul != std::u16string::npos) text.resize(nul);
  *out = plat::utf8FromUtf16(text);
  return true;
}

bool readUninstallString(const char* name, char* dest, int size, int view32) {
  if (!name || !dest || size < 1) return false;
  // From here on, a failed read leaves dest an empty string.
  dest[0] = '\0';
  std::string text;
  if (!readUninstallValue(name, u"UninstallString", &text, view32)) return false;
  copyCut(dest, text.c_str(), size);
  return true;
}
