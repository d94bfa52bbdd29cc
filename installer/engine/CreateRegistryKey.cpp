/*
 * Resolves the root name, opens the existing parent, then creates the subkey beneath it. The
 * parent's ScopedRegistryKey has to outlive the create call, which works on its handle; the new
 * key's handle is not passed on.
 */
#include "engine/CreateRegistryKey.h"

#include "engine/RegistryRootByName.h"
#include "engine/ScopedRegistryKey.h"
#include "tutils/UnicodeText.h"

int createRegistryKey(const char* rootName, const char* parentPath, const char* newKey) {
  if (!rootName || !parentPath || !newKey) return -1;
  plat::HKEY root = registryRootByName(rootName);
  if (!root) return -1;
  ScopedRegistryKey parent;
  unsigned rc = parent.open(root, parentPath, plat::KEY_CREATE_SUB_KEY);
  if (rc != 0) return static_cast<int>(rc);
  ScopedRegistryKey created;
  TUtils::UnicodeText name(newKey);
  rc = plat::regCreateKey(parent.get(), name.wide(), plat::KEY_WRITE, created.out(), nullptr);
  return static_cast<int>(rc);
}
