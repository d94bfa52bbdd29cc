// Roots and key paths of the registry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class RegistryRoot { ClassesRoot = 0, CurrentUser = 1, LocalMachine = 2, Users = 3 };
constexpr int kRegistryRootCount = 4;

// The deepest a key may lie below its root (its number of names), as on Windows.
constexpr size_t kMaxRegistryKeyDepth = 512;

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS".
const char* registryRootName(RegistryRoot root);
// "HKCR", "HKCU", "HKLM", "HKU"; also the stem of the root's file.
const char* registryRootShortName(RegistryRoot root);
// A root by its long or short name, ignoring ASCII case.
bool registryRootFromName(std::string_view name, RegistryRoot& root);

// Splits a subkey text at '\' into key names. A trailing '\' is allowed; a leading one or an empty
// name inside gives ERROR_BAD_PATHNAME, a name longer than 255 UTF-16 units
// ERROR_INVALID_PARAMETER, a name holding a line break or NUL ERROR_INVALID_NAME (it could not be
// stored). 0 on success.
unsigned splitRegistryPath(std::string_view subKey, std::vector<std::string>& names);

// Splits "ROOT\a\b" (root by long or short name) into root and key names; false when the root is
// unknown, the names are not valid or there are more than kMaxRegistryKeyDepth of them.
bool parseRegistryKeyPath(std::string_view fullPath, RegistryRoot& root,
                          std::vector<std::string>& names);

// "ROOT\a\b" with the long root name.
std::string registryKeyPathText(RegistryRoot root, const std::vector<std::string>& names);

// The 32-bit view: below HKEY_LOCAL_MACHINE, "Software\X" stands for "Software\WOW6432Node\X" (and
// "Software" itself for "Software\WOW6432Node"). The other roots, the user's included, are shared.
void mapRegistryPathTo32BitView(RegistryRoot root, std::vector<std::string>& names);

}  // namespace plat
