/*
 * Starts a program with its three standard streams on pipes, then feeds and drains them in one
 * poll loop until both outputs close or the deadline passes. Only then is the child reaped and its
 * status turned into an exit code.
 */
#include "plat/testing/HostTool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace plat {
namespace testing {

namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() { closeBoth(); }
  // Close-on-exec keeps the pipe ends themselves out of the child; the copies adddup2 makes as 0,
  // 1 and 2 stay open. Otherwise the tool would hold the write end of its own input and never see
  // its end.
  bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
  void close(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
  void closeBoth() {
    close(0);
    close(1);
  }
};

}  // namespace

HostToolRun runHostTool(const std::vector<std::string>& argv, const std::string& input,
                        int timeoutMs) {
  HostToolRun run;
  if (argv.empty()) return run;
  Pipe in, out, err;
  if (!in.open() || !out.open() || !err.open()) return run;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  run.started = true;
  // The parent drops the child's ends, since an output reaches its end only when no write end is
  // left open.
  in.close(0);
  out.close(1);
  err.close(1);

  // Feed the input and drain both outputs together, so that no pipe fills up and blocks.
  ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  // Closing at once lets a tool that reads its input see the end of it.
  if (input.empty()) in.close(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool timedOut = false;
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    pollfd fds[3];
    int n = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (out.fd[0] >= 0) fds[outIndex = n++] = {out.fd[0], POLLIN, 0};
    if (err.fd[0] >= 0) fds[errIndex = n++] = {err.fd[0], POLLIN, 0};
    if (in.fd[1] >= 0) fds[inIndex = n++] = {in.fd[1], POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    // After a signal the loop starts again with the time left worked out anew, so interruptions do
    // not extend the deadline.
    if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0) continue;
    char buffer[4096];
    // A hang-up can come without POLLIN, so it also leads to a read, whose 0 closes the pipe and
    // lets the loop end.
    auto drain = [&](int index, Pipe& pipe, std::string& to) {
      if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) return;
      const ssize_t got = ::read(pipe.fd[0], buffer, sizeof buffer);
      if (got > 0) {
        to.append(buffer, static_cast<size_t>(got));
      } else {
        pipe.close(0);
      }
    };
    drain(outIndex, out, run.out);
    drain(errIndex, err, run.err);
    if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = ::write(in.fd[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 || written == input.size()) in.close(1);
    }
  }
  in.close(1);
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.exitCode = 128 + WTERMSIG(status);
  // Replaces the 137 (128 + SIGKILL's 9) that the kill above would give.
  if (timedOut) run.exitCode = -1;
  return run;
}

bool hostToolExists(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string paths(path);
  size_t start = 0;
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    // For "/bin:/usr" the end is 4, then 9 (the size); start becomes 10 and the loop stops.
    const std::string file = paths.substr(start, end - start) + "/" + name;
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(file.c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace testing
}  // namespace plat
