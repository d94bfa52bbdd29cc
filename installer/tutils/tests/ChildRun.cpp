/*
 * Runs parts of tests in a forked child, whose exit code carries the result back, and lets that
 * child drop from root to uid 65534. Such a test calls shareTreeWithUnprivileged while it is still
 * root, then becomeUnprivileged inside the body it hands to runInChild, because the drop cannot be
 * undone within the process.
 */
#include "ChildRun.h"

#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace tutils_test {

namespace {

const uid_t kNobody = 65534;

int giveToNobody(const char* path, const struct stat*, int, struct FTW*) {
  // A failed change is printed but not returned, as a result other than 0 would end the nftw walk
  // early.
  if (::lchown(path, kNobody, kNobody) != 0) std::perror(path);
  return 0;
}

}  // namespace

int runInChild(const std::function<int()>& body) {
  // Empties the stdio buffers before the fork; the child would otherwise inherit pending text and
  // print it a second time.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int code = body();
    // _exit does not flush stdio, so output of the body would be lost without this call.
    std::fflush(nullptr);
    ::_exit(code & 0xFF);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool becomeUnprivileged() {
  if (::geteuid() != 0) return false;
  // Groups and gid change before the uid: after setuid the process no longer has the right to
  // change them.
  if (::setgroups(0, nullptr) != 0) return false;
  if (::setgid(kNobody) != 0) return false;
  return ::setuid(kNobody) == 0;
}

bool runningAsRoot() { return ::geteuid() == 0; }

void shareTreeWithUnprivileged(const std::string& hostPath) {
  // Every folder on the way must let the user pass.
  for (size_t i = 1; i <= hostPath.size(); ++i) {
    // Cuts the path before each later '/' and at its end: "/tmp/a" gives "/tmp" and then "/tmp/a".
    if (i != hostPath.size() && hostPath[i] != '/') continue;
    std::string part = hostPath.substr(0, i);
    struct stat st;
    if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0011) != 0011)
      ::chmod(part.c_str(), (st.st_mode & 07777) | 0011);
  }
  ::nftw(hostPath.c_str(), giveToNobody, 16, FTW_PHYS);
}

std::string fixturePath(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/fixtures/" + name;
}

}  // namespace tutils_test
