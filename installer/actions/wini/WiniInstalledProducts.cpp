// Questions about installed products: by name, by publisher, and the action log a product's
// registration names.
#include <cstring>
#include <string>

#include "actions/wini/ReadUninstallString.h"
#include "actions/wini/UninstallKey.h"
#include "actions/wini/Wini.h"
#include "engine/FindRegistrySubkeysByValue.h"
#include "engine/TextCut.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"
#include "tutils/PathText.h"

// Tells whether the product has a key of exactly this name under the uninstall key; no value in it
// is read. A null name asks about the engine's own product.
bool Wini::isAppInstalled(const char* name, int view32) {
  char own[kFullNameBuffer] = {};
  if (!name) {
    if (getFullName(own, sizeof own) != 0) return false;
    name = own;
  }
  const std::string path = std::string(kUninstallKeyPath) + "\\" + name;
  // Only bit 0 of view32 counts: set, it selects the 32-bit registry view; clear, the view is the
  // process's default.
  const plat::REGSAM sam = plat::KEY_READ | ((view32 & 1) ? plat::KEY_WOW64_32KEY : 0);
  plat::HKEY key = nullptr;
  // Any failure to open the key, not just a missing one, reads as not installed.
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(path).c_str(), sam, &key) !=
      0) {
    return false;
  }
  plat::regCloseKey(key);
  return true;
}

// Returns the number of matches even when `out` is null, so it can be used just to count. Matches
// are appended to what `out` already holds, and a null publisher matches nothing.
int Wini::findInstalledApps(PArray<TUtils::CharString>* out, const char* nameFilter,
                            const char* publisher, int view32) {
  if (!publisher) return 0;
  PArray<TUtils::CharString> keys(100);
  findRegistrySubkeysByValue(keys, "HKEY_LOCAL_MACHINE", kUninstallKeyPath, "Publisher", publisher,
                             (view32 & 1) != 0);
  int found = 0;
  for (const TUtils::CharString& key : keys) {
    const TUtils::CharString name = TUtils::fileNameOf(key.text());
    const char* text = name.isNull() ? "" : name.text();
    // A case-sensitive substring test: "Tar" finds "Tarn" but "tar" does not. A null or empty
    // filter lets every name through.
    if (nameFilter && *nameFilter && !std::strstr(text, nameFilter)) continue;
    if (out) out->append(TUtils::CharString(text));
    ++found;
  }
  return found;
}

int Wini::countInstalledProducts() {
  PArray<TUtils::CharString> keys(100);
  // Only the returned count matters here; the list is filled because the search needs one.
  return findRegistrySubkeysByValue(keys, "HKEY_LOCAL_MACHINE", kUninstallKeyPath, "Publisher",
                                    kMakerPublisher, false);
}

// Cuts the log's path out of the uninstall command: the quoted text directly after the switch. A
// command without the switch and its opening quote gives false.
bool Wini::getAppUninstallLog(const char* name, char* dest, int size) {
  if (!name || !dest) return false;
  char command[kUninstallCmdBuffer] = {};
  if (!readUninstallString(name, command, sizeof command, 0)) return false;
  const std::string opening = std::string(kUninstallSwitch) + "\"";
  const char* start = std::strstr(command, opening.c_str());
  if (!start) return false;
  start += opening.size();
  const char* end = std::strchr(start, '"');
  // Without a closing quote the path runs to the end of the command.
  const std::string path(start, end ? end : start + std::strlen(start));
  // With a size of 0 or less `dest` is left untouched, yet the result is still true.
  if (size > 0) copyCut(dest, path.c_str(), size);
  return true;
}
