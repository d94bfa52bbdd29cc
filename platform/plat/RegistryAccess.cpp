/*
 * Decides whether a registry key is refused, by matching its folded path against a list kept in a
 * text file. setRegistryDeniedKeys replaces or removes that file. On each call
 * registryAccessDenied compares the file's path, inode, size and time with those of its cached
 * copy and parses the text again only when they differ. The cache is static, shared by all callers
 * and machine roots, and guarded by one mutex.
 */
#include "plat/RegistryAccess.h"

#include "plat/Paths.h"
#include "plat/RegistryText.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

struct DeniedKey {
  bool writeOnly = false;
  RegistryRoot root = RegistryRoot::LocalMachine;
  std::vector<std::u16string> folds;
};

// The parsed list with the stat values it was read under; a difference in one of them makes the
// keys stale.
struct DeniedList {
  std::string path;
  bool exists = false;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  std::vector<DeniedKey> keys;
};

std::string listPath(const std::string& machineRoot) {
  return machineRoot + "/registry/access-denied.txt";
}

void parseList(const std::string& text, std::vector<DeniedKey>& keys) {
  keys.clear();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == ';') continue;
    std::string_view body(line);
    body.remove_prefix(start);
    DeniedKey key;
    if (body.substr(0, 6) == "write ") {
      key.writeOnly = true;
      body.remove_prefix(6);
      while (!body.empty() && (body.front() == ' ' || body.front() == '\t')) body.remove_prefix(1);
    }
    std::vector<std::string> names;
    // A path that cannot be parsed drops only its own line; the rest of the list still counts.
    if (!parseRegistryKeyPath(body, key.root, names)) continue;
    for (const auto& n : names) key.folds.push_back(registryNameFold(n));
    keys.push_back(std::move(key));
  }
}

}  // namespace

bool setRegistryDeniedKeys(const std::vector<std::string>& lines) {
  std::string folder = machineRoot() + "/registry";
  std::string path = listPath(machineRoot());
  if (lines.empty()) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  ::mkdir(machineRoot().c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  // Readers meet either the old list or the new one, since rename swaps the flushed side file in
  // as a whole.
  std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l << "\n";
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool registryAccessDenied(const std::string& machineRoot, RegistryRoot root,
                          const std::vector<std::string>& path, bool write) {
  static std::mutex lock;
  static DeniedList cache;
  std::lock_guard<std::mutex> guard(lock);
  std::string file = listPath(machineRoot);
  struct stat st;
  bool exists = ::stat(file.c_str(), &st) == 0;
  int64_t mtime = exists ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
  if (cache.path != file || cache.exists != exists ||
      (exists && (cache.ino != st.st_ino || cache.size != st.st_size || cache.mtimeNs != mtime))) {
    cache = DeniedList();
    cache.path = file;
    cache.exists = exists;
    if (exists) {
      cache.ino = st.st_ino;
      cache.size = st.st_size;
      cache.mtimeNs = mtime;
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      parseList(text.str(), cache.keys);
    }
  }
  if (cache.keys.empty()) return false;
  std::vector<std::u16string> folds;
  folds.reserve(path.size());
  for (const auto& n : path) folds.push_back(registryNameFold(n));
  for (const auto& k : cache.keys) {
    // A listed key with more names than the asked path cannot be above it: SOFTWARE\Locked (two
    // names) denies SOFTWARE\Locked\A (three) but not SOFTWARE (one). The length test also keeps
    // the index below inside folds.
    if (k.root != root || (k.writeOnly && !write) || k.folds.size() > folds.size()) continue;
    bool below = true;
    for (size_t i = 0; i < k.folds.size() && below; ++i) below = k.folds[i] == folds[i];
    if (below) return true;
  }
  return false;
}

}  // namespace plat
