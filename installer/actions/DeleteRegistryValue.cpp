/*
 * Opens the key for writing, deletes one value and returns the first error met, turning the UTF-8
 * names into UTF-16 for the registry calls.
 */
#include "actions/DeleteRegistryValue.h"

#include "actions/UnifiedKeyPath.h"
#include "engine/RegistryRootByName.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"

int deleteRegistryValue(const char* rootName, const char* keyPath, const char* valueName) {
  if (!rootName || !keyPath || !valueName) return -1;
  plat::HKEY root = registryRootByName(rootName);
  if (!root) return -1;
  plat::HKEY key = nullptr;
  unsigned rc = plat::regOpenKey(root, plat::utf16FromUtf8(unifiedKeyPath(keyPath)).c_str(),
                                 plat::KEY_WRITE, &key);
  if (rc != 0) return static_cast<int>(rc);
  rc = plat::regDeleteValue(key, plat::utf16FromUtf8(valueName).c_str());
  // The key is closed whether or not the delete worked, and rc still holds the delete's result.
  plat::regCloseKey(key);
  return static_cast<int>(rc);
}
