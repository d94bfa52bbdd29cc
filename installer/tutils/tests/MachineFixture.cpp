/*
 * Gives tests byte-exact access to files on a temporary machine root. The helpers turn a Windows
 * path into a host path through host() and then use plain POSIX calls, so a test can check results
 * without the code under test.
 */
#include "MachineFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "plat/FileOps.h"
#include "plat/Paths.h"

namespace tutils_test {

void MachineTest::put(const std::string& windowsPath, const std::string& bytes) const {
  std::ofstream f(host(windowsPath), std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MachineTest::get(const std::string& windowsPath) const {
  std::ifstream f(host(windowsPath), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void MachineTest::makeFolder(const std::string& windowsPath) const {
  std::string h = host(windowsPath);
  // Every prefix that ends before a slash is created in turn: /a/b makes /a, then /a/b. The mkdir
  // results are ignored, so folders that already exist do no harm.
  for (size_t i = 1; i <= h.size(); ++i) {
    if (i == h.size() || h[i] == '/') ::mkdir(h.substr(0, i).c_str(), 0755);
  }
}

bool MachineTest::hostExists(const std::string& windowsPath) const {
  struct stat st;
  // lstat does not follow links, so a dangling link still counts as existing.
  return ::lstat(host(windowsPath).c_str(), &st) == 0;
}

unsigned MachineTest::modeOf(const std::string& windowsPath) const {
  struct stat st;
  if (::stat(host(windowsPath).c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

int MachineTest::leftovers(const std::string& windowsFolder) {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(windowsFolder, "*.tmp", entries);
  return static_cast<int>(entries.size());
}

std::string windowsPathOf(const std::string& hostPath) { return plat::toWindowsPath(hostPath); }

std::string testProgram(const std::string& name) {
  char cwd[4096];
  // Test programs are looked up in the current directory, so the tests must run from the folder
  // that holds them.
  std::string dir = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  return dir + "/tutils_" + name;
}

}  // namespace tutils_test
