/*
 * Counts and creates the missing levels of a registry path, so that a caller can know how many
 * keys a change adds. Both functions resolve the root by name, turn the separators into
 * backslashes and walk the path from the top down; they share no state. A result of 0 covers a
 * null argument and an unknown root as well as a path with nothing missing.
 */
#include "actions/wini/CreateRegistryKeyLevels.h"

#include <string>
#include <vector>

#include "actions/RemoveRegistryKeyLevels.h"
#include "engine/RegistryRootByName.h"
#include "engine/ScopedRegistryKey.h"
#include "plat/Registry.h"
#include "plat/Errors.h"
#include "tutils/PathClean.h"
#include "tutils/UnicodeText.h"

namespace {

std::string unified(const char* path) {
  // The extra element copies the terminating zero, which the conversion back to a string relies
  // on.
  std::vector<char> buffer(path, path + std::char_traits<char>::length(path) + 1);
  TUtils::unifySeparators(buffer.data(), '\\');
  return std::string(buffer.data());
}

}  // namespace

int missingRegistryKeyLevels(const char* rootName, const char* keyPath) {
  if (!rootName || !keyPath) return 0;
  plat::HKEY root = registryRootByName(rootName);
  if (!root) return 0;
  const std::string path = unified(keyPath);
  // From the first level that does not open, every level below is missing too.
  int missing = 0;
  for (size_t from = 0;;) {
    const size_t end = path.find('\\', from);
    if (missing > 0) {
      ++missing;
    } else {
      ScopedRegistryKey key;
      // Only "not found" counts as missing: a level that fails to open for another reason is
      // passed over and the next is tried. With only Software present, Software\Tarn\New gives 0,
      // then 1 at Tarn, then 2 at New.
      if (key.open(root, path.substr(0, end).c_str(), plat::KEY_READ) ==
          plat::ERROR_FILE_NOT_FOUND) {
        missing = 1;
      }
    }
    if (end == std::string::npos) return missing;
    from = end + 1;
  }
}

int createRegistryKeyLevels(const char* rootName, const char* keyPath) {
  if (!rootName || !keyPath) return 0;
  plat::HKEY root = registryRootByName(rootName);
  if (!root) return 0;
  const std::string path = unified(keyPath);
  {
    ScopedRegistryKey existing;
    const unsigned rc = existing.open(root, path.c_str(), plat::KEY_WRITE);
    // An existing key, or an error other than "not found", ends the call before anything is
    // created.
    if (rc == 0 || rc != plat::ERROR_FILE_NOT_FOUND) return 0;
  }

  // Every piece between separators is a level, empty ones included.
  std::vector<std::string> levels;
  for (size_t start = 0;;) {
    const size_t end = path.find('\\', start);
    levels.push_back(
        path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }

  // Each level is opened below the previous one, which is closed once the next is open (a root
  // needs no closing).
  int created = 0;
  plat::HKEY current = root;
  std::string done;
  for (size_t i = 0; i < levels.size(); ++i) {
    plat::HKEY next = nullptr;
    uint32_t disposition = 0;
    TUtils::UnicodeText name(levels[i].c_str());
    const unsigned rc =
        plat::regCreateKey(current, name.wide(), plat::KEY_WRITE, &next, &disposition);
    if (current != root) plat::regCloseKey(current);
    current = root;
    if (rc != 0) {
      // Nothing exists below a new key, so the levels created are the last ones in done, and the
      // count with that path identifies them. The level that failed is not in done.
      if (created > 0) removeRegistryKeyLevels(rootName, done.c_str(), created);
      return 0;
    }
    current = next;
    done += (i ? "\\" : "") + levels[i];
    if (disposition == plat::REG_CREATED_NEW_KEY) ++created;
  }
  if (current != root) plat::regCloseKey(current);
  return created;
}
