/*
 * Looks a root's full name up in a fixed table; short forms such as "HKLM" are not in it and give
 * null, which callers test before opening a key.
 */
#include "engine/RegistryRootByName.h"

#include "tutils/AsciiChars.h"

plat::HKEY registryRootByName(const char* name) {
  if (!name) return nullptr;
  static const struct {
    const char* name;
    plat::HKEY root;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", plat::HKEY_CLASSES_ROOT},
      {"HKEY_CURRENT_USER", plat::HKEY_CURRENT_USER},
      {"HKEY_LOCAL_MACHINE", plat::HKEY_LOCAL_MACHINE},
      {"HKEY_USERS", plat::HKEY_USERS},
  };
  for (const auto& entry : kRoots) {
    if (TUtils::equalsIgnoreCase(name, entry.name)) return entry.root;
  }
  return nullptr;
}
