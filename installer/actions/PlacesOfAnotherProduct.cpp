// Before its copy step changes anything, an installation makes sure that the places its script
// gives for its action log, its backup file and the uninstall copy of its script are not another
// installed product's (Wini::placesOfAnotherProduct): the log another product's registration names,
// or the backup file and script copy that log's header names. Two products installed into one
// folder would otherwise share them: the second installation's log and backup file would take the
// first one's places (and its revert would delete them), and the first product could never be
// uninstalled again, nor give back the user's files it had saved.
//
// Places are compared as the file system resolves them (SamePlace.h), not as texts: a folder of the
// second product that is a link to the first one's, or lies below such a link, is the first one's
// folder.
#include <string>
#include <vector>

#include "actions/PathKey.h"
#include "actions/SamePlace.h"
#include "actions/logs/ActionLogFields.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/wini/RegisteredLogDigest.h"
#include "actions/wini/Wini.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;

// The product's places as its registered log names them: the log, then its header's backup file
// and script copy (those that cannot be read are left out).
struct NamedPlace {
  std::string path;
  const char* what;
};

std::vector<NamedPlace> placesOfLog(const std::string& log) {
  std::vector<NamedPlace> places{{log, "action log"}};
  plat::FileHandle file(TUtils::fopenUtf8(log.c_str(), "rb"));
  std::string script, backup;
  if (file && readActionLogLine(file.get(), &script)) {
    trimRight(script);
    if (!script.empty()) places.push_back({script, "uninstall copy of the script"});
    if (readActionLogLine(file.get(), &backup)) {
      trimRight(backup);
      if (!backup.empty()) places.push_back({backup, "backup file"});
    }
  }
  return places;
}

}  // namespace

std::string Wini::placesOfAnotherProduct() {
  char product[kPathBuffer] = {};
  char log[kPathBuffer] = {};
  char backup[kPathBuffer] = {};
  char script[kPathBuffer] = {};
  if (getFullName(product, sizeof product) != 0) product[0] = '\0';
  if (getInstallLogFile(log, sizeof log) != 0) log[0] = '\0';
  if (getInstallBackupFile(backup, sizeof backup) != 0) backup[0] = '\0';
  if (getUninstallXmlFile(script, sizeof script) != 0) script[0] = '\0';
  std::vector<std::string> ours;
  for (const char* place : {log, backup, script}) {
    if (place[0]) ours.push_back(place);
  }
  if (ours.empty()) return std::string();
  for (const std::string& other : registeredProductNames()) {
    if (product[0] && pathKey(other) == pathKey(product)) continue;
    char otherLog[kPathBuffer] = {};
    if (!getAppUninstallLog(other.c_str(), otherLog, sizeof otherLog) || !otherLog[0]) continue;
    for (const NamedPlace& place : placesOfLog(otherLog)) {
      for (const std::string& mine : ours) {
        if (!samePlace(mine, place.path)) continue;
        // A place reached through a link is named with where it leads.
        const std::string named = pathKey(mine) == pathKey(place.path)
                                      ? place.path + " is"
                                      : mine + " leads to " + place.path + ", which is";
        return "ERROR: " + named + " the " + place.what + " of " + other +
               ", which is installed there; installing " + product +
               " over it would leave that product impossible to uninstall. Choose another "
               "folder, or uninstall " +
               other + " first";
      }
    }
  }
  return std::string();
}
