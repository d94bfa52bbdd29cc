/*
 * Makes a uniquely named folder on construction and deletes its tree on destruction, through a
 * removal that first gives the owner access to the folders inside.
 */
#include "plat/testing/ScopedTempFolder.h"

#include "plat/Env.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace plat {
namespace testing {

namespace fs = std::filesystem;

ScopedTempFolder::ScopedTempFolder(std::string_view prefix) {
  std::string base = getEnv("TMPDIR").value_or("");
  if (base.empty()) base = "/tmp";
  std::string templ = base + "/" + std::string(prefix) + "-XXXXXX";
  // mkdtemp replaces the X's in place, so templ then holds the real path.
  if (!::mkdtemp(&templ[0]))
    throw std::runtime_error("cannot create a temporary folder under " + base);
  path_ = templ;
}

ScopedTempFolder::~ScopedTempFolder() { removeTree(path_); }

std::string ScopedTempFolder::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void removeTree(const std::string& hostPath) {
  if (hostPath.empty() || hostPath == "/") return;
  std::error_code ec;
  // Folders are opened up before they are read: the top one here, each subfolder before
  // increment() enters it.
  fs::permissions(hostPath, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(
           hostPath, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    // permissions() follows a symlink and would change its target outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(hostPath, ec);
}

}  // namespace testing
}  // namespace plat
