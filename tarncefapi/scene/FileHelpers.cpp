/*
 * Wraps the platform layer's file calls and the standard library's current-directory calls,
 * reporting failure by return value or leaving it unreported. The current directory belongs to the
 * whole process, so pushCurrentDirectory and popCurrentDirectory affect the relative paths of
 * every thread.
 */
#include "scene/FileHelpers.h"

#include "scene/Environment.h"
#include "scene/ModuleFolder.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/TextRead.h"

#include <filesystem>
#include <system_error>

namespace TarnCef {

bool canOpenForReading(const std::string& path) {
  return static_cast<bool>(plat::FileHandle(plat::openFile(path, "rb")));
}

bool readWholeFile(const std::string& path, bool textMode, std::string& out) {
  if (textMode) return plat::readTextFile(path, out);
  plat::FileHandle file(plat::openFile(path, "rb"));
  if (!file) return false;
  // The size only serves to reserve room; the loop below reads to the end whether or not the file
  // can be measured.
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0) out.reserve(out.size() + static_cast<size_t>(size));
    std::fseek(file.get(), 0, SEEK_SET);
  }
  char buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) out.append(buffer, count);
  // fread gives 0 both at the end and on an error, so the error flag decides.
  return !std::ferror(file.get());
}

bool createDirectoryPath(const std::string& path) {
  // A host path ("/x", not a network "//server") keeps its slashes: with a backslash it would be
  // rooted without a drive, which names the current drive.
  const bool host = !path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/');
  const char separator = host ? '/' : '\\';
  std::string folder = path;
  for (char& c : folder) {
    if (c == '/') c = separator;
  }
  const bool full = (folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\') ||
                    (!folder.empty() && folder[0] == separator);
  // An empty text stops here too, so folder[0] below exists.
  if (!full) return false;
  // Each level from the root down: an existing folder is passed, a missing one made.
  for (size_t end = folder.find(separator, folder[0] == separator ? 2 : 3);;
       end = folder.find(separator, end + 1)) {
    // "C:/a/b" gives the levels "C:\a" and "C:\a\b". The search starts behind the root, and a
    // level that ends in a separator, as after a doubled or trailing one, is skipped below.
    const std::string level = folder.substr(0, end);
    // The folder is tested again after a failed creation because another thread or process may
    // have made it in between.
    if (!level.empty() && level.back() != separator && !plat::isDirectory(level) &&
        !plat::createDirectory(level) && !plat::isDirectory(level))
      return false;
    if (end == std::string::npos) break;
  }
  return plat::isDirectory(folder);
}

bool copyFileOver(const std::string& source, const std::string& target) {
  return plat::copyFile(source, target);
}

bool tempFolder(std::string& out) {
  // A variable set to nothing counts as unset, so the next name is tried.
  for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
    if (envVariable(name, out)) return true;
  }
  out = plat::tempFolder();
  return true;
}

std::string currentDirectory() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  if (error) return std::string();
  return path.string();
}

std::string pushCurrentDirectory(const std::string& folder) {
  // Read before the change, which would otherwise lose it.
  std::string previous = currentDirectory();
  const std::string host = plat::toHostPath(folder);
  if (!host.empty()) {
    std::error_code error;
    std::filesystem::current_path(host, error);
  }
  return previous;
}

void popCurrentDirectory(std::string saved) {
  const std::string host = plat::toHostPath(saved);
  if (!host.empty()) {
    std::error_code error;
    std::filesystem::current_path(host, error);
  }
}

std::string fileNameOfPath(std::string_view path) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') start = 2;
  const auto separator = path.find_last_of("/\\");
  // "C:a.txt" has no separator and starts behind the drive, "C:\d\a.txt" starts behind the last
  // separator, and "d\" gives an empty name.
  if (separator != std::string_view::npos && separator + 1 > start) start = separator + 1;
  return std::string(path.substr(start));
}

}  // namespace TarnCef
