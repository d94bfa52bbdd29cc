// The folder where the UI program and the UI cache keep their files for one host application.
#pragma once

#include <string>

namespace TarnCef {

// The user's roaming application data folder (the variable APPDATA, or the platform's known
// folder when it is not set, the same folder the extension module uses), then "/Quill Group/",
// the host application name and "/cache", joined as they are.
std::string hostCacheFolder(const std::string& hostAppName);

}  // namespace TarnCef
