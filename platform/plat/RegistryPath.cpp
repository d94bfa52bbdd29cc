/*
 * Translates between textual key paths and a root plus a list of key names. A full path is cut at
 * its first backslash: the front is looked up in the root name tables, the rest is split and
 * checked name by name. The 32-bit mapping then works on such a split list, not on text.
 */
#include "plat/RegistryPath.h"

#include "plat/Errors.h"
#include "plat/RegistryText.h"

namespace plat {

namespace {

// Both tables are indexed by the value of RegistryRoot, so their order must follow the enum.
const char* const kLongNames[kRegistryRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                    "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
const char* const kShortNames[kRegistryRootCount] = {"HKCR", "HKCU", "HKLM", "HKU"};

}  // namespace

const char* registryRootName(RegistryRoot root) { return kLongNames[int(root)]; }

const char* registryRootShortName(RegistryRoot root) { return kShortNames[int(root)]; }

bool registryRootFromName(std::string_view name, RegistryRoot& root) {
  for (int i = 0; i < kRegistryRootCount; ++i) {
    if (asciiEqualNoCase(name, kLongNames[i]) || asciiEqualNoCase(name, kShortNames[i])) {
      root = RegistryRoot(i);
      return true;
    }
  }
  return false;
}

// On failure names keeps the pieces accepted before the bad one, so callers must check the result
// first.
unsigned splitRegistryPath(std::string_view subKey, std::vector<std::string>& names) {
  names.clear();
  if (subKey.empty()) return ERROR_SUCCESS;
  if (subKey.front() == '\\') return ERROR_BAD_PATHNAME;
  if (subKey.back() == '\\') subKey.remove_suffix(1);
  size_t start = 0;
  // The <= lets an empty last piece be seen: "a\\" loses one backslash above, leaving "a\" with
  // size 2, and the pass at start 2 finds an empty name and refuses it.
  while (start <= subKey.size()) {
    size_t end = subKey.find('\\', start);
    if (end == std::string_view::npos) end = subKey.size();
    std::string_view name = subKey.substr(start, end - start);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      return ERROR_INVALID_NAME;
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so only names over 255 bytes need
    // converting. 200 two-byte letters are 400 bytes but 200 units, and pass.
    if (name.size() > 255 && utf16FromUtf8(name).size() > 255) return ERROR_INVALID_PARAMETER;
    names.emplace_back(name);
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

bool parseRegistryKeyPath(std::string_view fullPath, RegistryRoot& root,
                          std::vector<std::string>& names) {
  size_t sep = fullPath.find('\\');
  std::string_view rootName = fullPath.substr(0, sep);
  if (!registryRootFromName(rootName, root)) return false;
  // "HKLM" and "HKLM\" both leave an empty rest, which names the root itself.
  std::string_view rest =
      sep == std::string_view::npos ? std::string_view() : fullPath.substr(sep + 1);
  return splitRegistryPath(rest, names) == ERROR_SUCCESS && names.size() <= kMaxRegistryKeyDepth;
}

std::string registryKeyPathText(RegistryRoot root, const std::vector<std::string>& names) {
  std::string out = registryRootName(root);
  for (const auto& n : names) {
    out += '\\';
    out += n;
  }
  return out;
}

void mapRegistryPathTo32BitView(RegistryRoot root, std::vector<std::string>& names) {
  if (root != RegistryRoot::LocalMachine) return;
  if (names.empty() || !registryNamesEqual(names[0], "Software")) return;
  // A path already in the 32-bit branch stays as it is, so mapping twice gives the same result as
  // mapping once.
  if (names.size() >= 2 && registryNamesEqual(names[1], "WOW6432Node")) return;
  names.insert(names.begin() + 1, "WOW6432Node");
}

}  // namespace plat
