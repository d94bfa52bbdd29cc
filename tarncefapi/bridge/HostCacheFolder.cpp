/*
 * Builds the cache path of one host application as text, so "Demo" ends in "/Quill
 * Group/Demo/cache"; no folder is created here.
 */
#include "bridge/HostCacheFolder.h"

#include "plat/KnownFolders.h"
#include "scene/Environment.h"

namespace TarnCef {

std::string hostCacheFolder(const std::string& hostAppName) {
  std::string appData;
  if (!envVariable("APPDATA", appData))
    appData = plat::knownFolder(plat::KnownFolder::RoamingAppData);
  return appData + "/Quill Group/" + hostAppName + "/cache";
}

}  // namespace TarnCef
