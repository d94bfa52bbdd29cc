#include "scene/ModuleFolder.h"

#include "plat/DynLib.h"

namespace TarnCef {

namespace {

std::string findModuleFolder() {
  static const char anchor = 0;
  std::string folder = plat::moduleFolderOf(&anchor);
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// Never destroyed: threads of the host may still ask while the process exits.
const std::string& folderFoundAtLoad() {
  static const std::string* const folder = new std::string(findModuleFolder());
  return *folder;
}

// Found as the library loads: a later call reads none of the loader's state, which another thread
// may be holding when a thread forks (a forked child would wait for it for ever).
[[maybe_unused]] const bool kFolderFoundAtLoad = (folderFoundAtLoad(), true);

}  // namespace

std::string moduleFolder() { return folderFoundAtLoad(); }

std::string directoryOfPath(std::string_view path) {
  std::string drive;
  if (path.size() >= 2 && path[1] == ':') {
    drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  const auto separator = path.find_last_of("/\\");
  std::string folder = separator == std::string_view::npos
                           ? std::string()
                           : std::string(path.substr(0, separator + 1));
  std::string result = drive + folder;
  if (!result.empty() && (result.back() == '/' || result.back() == '\\')) result.pop_back();
  return result;
}

}  // namespace TarnCef
