/*
 * Answers the engine's questions about installed products from the machine's uninstall keys, and
 * refuses the operations that would change the machine. One lookup opens a product's key directly,
 * two search the subkeys by their Publisher value, and one cuts the action log's path out of a
 * registered uninstall command. The object also keeps the configuration file's path, and releases
 * the payload and closes the action log when destroyed.
 */
#include "StandInWini.h"

#include <cstdio>
#include <cstring>

#include "engine/FindRegistrySubkeysByValue.h"
#include "engine/ReadRegistryValue.h"
#include "engine/TextCut.h"
#include "plat/FileHandle.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"
#include "tutils/PathText.h"

namespace {

// Has no root and no backslash at either end: regOpenKey takes the root as a handle, the other
// helpers take it as text, and a product's name is joined on with its own backslash.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kMaker[] = "Quill Software Ltd";

}  // namespace

// The Windows engine keeps the debug level and the two flags for the uninstallation of other
// products, which the stand-in cannot do.
StandInWini::StandInWini(int, int, int) {}

StandInWini::~StandInWini() { closeActionLog(); }

void StandInWini::setConfigFile(const char* path) {
  if (path) configFile_ = cutText(path, TUtils::kPathBufferSize - 1);
}

// The destructor calls this too, so after an explicit call both steps run a second time and must
// bear it.
int StandInWini::closeActionLog() {
  releasePayload();
  plat::closeFile(actionLog);
  return 0;
}

int StandInWini::payloadFile(const char* alias, int* size, TUtils::RefBuffer<unsigned char>* buffer,
                             unsigned char* md5) {
  return payloadFileByAlias(alias, size, buffer, md5);
}

int StandInWini::getConfigFilePath(char* dest, int size) {
  copyCut(dest, configFile_.c_str(), size);
  return 1;
}

// A null name asks about the engine's own full name. The key's existence is the whole test: no
// value is read, and whatever stops the key from opening, refused access included, counts as not
// installed.
bool StandInWini::isAppInstalled(const char* name, int view32) {
  char own[512] = {};
  if (!name) {
    if (getFullName(own, sizeof own) != 0) return false;
    name = own;
  }
  const std::string path = std::string(kUninstallKey) + "\\" + name;
  plat::HKEY key = nullptr;
  // Bit 0 of the product flags asks for the 32-bit view; the other bits say nothing about it.
  const plat::REGSAM sam = plat::KEY_READ | ((view32 & 1) ? plat::KEY_WOW64_32KEY : 0);
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(path).c_str(), sam, &key) !=
      0) {
    return false;
  }
  plat::regCloseKey(key);
  return true;
}

// Matches are counted even when out is null; otherwise their names are appended to what it already
// holds.
int StandInWini::findInstalledApps(PArray<TUtils::CharString>* out, const char* nameFilter,
                                   const char* publisher, int view32) {
  if (!publisher) return 0;
  PArray<TUtils::CharString> keys(100);
  findRegistrySubkeysByValue(keys, "HKEY_LOCAL_MACHINE", kUninstallKey, "Publisher", publisher,
                             (view32 & 1) != 0);
  int found = 0;
  for (const TUtils::CharString& key : keys) {
    const char* path = key.text();
    // Keeps what follows the last backslash: a path ending in \Uninstall\Tarn gives Tarn. The
    // filter is then matched, case-sensitively, anywhere in that key name.
    const char* slash = path ? std::strrchr(path, '\\') : nullptr;
    const char* name = slash ? slash + 1 : (path ? path : "");
    if (nameFilter && *nameFilter && !std::strstr(name, nameFilter)) continue;
    if (out) out->append(TUtils::CharString(name));
    ++found;
  }
  return found;
}

int StandInWini::countInstalledProducts() {
  PArray<TUtils::CharString> keys(100);
  return findRegistrySubkeysByValue(keys, "HKEY_LOCAL_MACHINE", kUninstallKey, "Publisher", kMaker,
                                    false);
}

bool StandInWini::getAppUninstallLog(const char* name, char* dest, int size) {
  if (!name || !dest) return false;
  char command[4096] = {};
  const std::string path = std::string(kUninstallKey) + "\\" + name;
  if (readRegistryValue("HKEY_LOCAL_MACHINE", path.c_str(), "UninstallString", command,
                        sizeof command, false) != 0) {
    return false;
  }
  // A command holding -uninstall="C:\App\install.log" gives C:\App\install.log. The opening quote
  // is part of the search text, so an unquoted path gives false; without a closing quote the rest
  // of the command is taken.
  const char* start = std::strstr(command, "-uninstall=\"");
  if (!start) return false;
  start += std::strlen("-uninstall=\"");
  const char* end = std::strchr(start, '"');
  copyCut(dest, std::string(start, end ? end : start + std::strlen(start)).c_str(), size);
  return true;
}

// Operations that change the machine: not available in the stand-in.

bool StandInWini::isAppRunning(const char*, const char*) { return false; }
bool StandInWini::stopApp(const char*, bool, const char*) { return false; }
// The record buffer is left untouched, here and in the calls below, so after false it holds
// nothing new to read.
bool StandInWini::applyEnvironmentAction(const char*, const char*, int, char*, int, InstallerUI*,
                                         bool) {
  return false;
}
bool StandInWini::undoEnvironmentAction(const char*, InstallerUI*) { return false; }
bool StandInWini::broadcastEnvironmentChange() { return false; }
bool StandInWini::writeIniValue(const char*, const char*, const char*, const char*, int,
                                const char*) {
  return false;
}
bool StandInWini::applyIniAction(const char*, const char*, const char*, const char*, int, char*,
                                 int, InstallerUI*, bool, const char*) {
  return false;
}
bool StandInWini::undoIniAction(const char*, InstallerUI*) { return false; }
bool StandInWini::createShortcut(int, const char*, const char*, const char*, const char*,
                                 const char*, const char*, char*, int, InstallerUI*) {
  return false;
}
bool StandInWini::removeShortcut(const char*, InstallerUI*) { return false; }
bool StandInWini::runProgram(const char*, const char*, int, const char*, InstallerUI*, int,
                             TUtils::CharString*) {
  return false;
}
int StandInWini::addFirewallApp(const char*, const char*) { return 2; }
int StandInWini::removeFirewallApp(const char*) { return 2; }
int StandInWini::addFirewallPort(const FirewallPortRecord*) { return 2; }
int StandInWini::undoFirewallAction(const char*) { return 2; }
