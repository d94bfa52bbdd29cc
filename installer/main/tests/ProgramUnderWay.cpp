/*
 * Starts a program with its standard streams on three pipes and follows it from the test's own
 * thread. Output is read only inside collect, which the waiting methods call in short looks until
 * their condition holds, the program ends or time runs out. The end is noticed through the
 * outputs: once both are closed the process is reaped and its exit code kept. From then on the
 * process id is neither signalled nor waited for again.
 */
#include "ProgramUnderWay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace {

// How long one look at the outputs waits for something to read; the condition a test waits for
// is tested again after each.
constexpr int kLookMs = 50;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ProgramUnderWay::ProgramUnderWay(const std::vector<std::string>& argv) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // Close-on-exec keeps the program from inheriting the test's end of its own input, which would
  // stop it from ever seeing that input end; the duplicates made as 0, 1 and 2 stay open.
  if (argv.empty() || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) closeFd(fd);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the test held a write end of the outputs, reading them would never report their end.
  closeFd(in[0]);
  closeFd(out[1]);
  closeFd(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (rc != 0) {
    pid_ = -1;
    closeFd(in_);
    closeFd(out_);
    closeFd(err_);
    return;
  }
  run_.started = true;
}

ProgramUnderWay::~ProgramUnderWay() {
  if (started() && !ended_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  closeFd(in_);
  closeFd(out_);
  closeFd(err_);
}

void ProgramUnderWay::collect(int waitMs) {
  if (ended_) return;
  pollfd fds[2];
  int n = 0;
  int* open[2];
  std::string* to[2];
  // Open outputs are packed to the front: with standard output closed, standard error takes index
  // 0.
  if (out_ >= 0) {
    open[n] = &out_;
    to[n] = &run_.out;
    fds[n++] = {out_, POLLIN, 0};
  }
  if (err_ >= 0) {
    open[n] = &err_;
    to[n] = &run_.err;
    fds[n++] = {err_, POLLIN, 0};
  }
  if (n > 0 && ::poll(fds, static_cast<nfds_t>(n), waitMs) > 0) {
    char buffer[4096];
    for (int i = 0; i < n; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = ::read(*open[i], buffer, sizeof buffer);
      if (got > 0) {
        to[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // An interrupted read leaves the output open for the next look.
        closeFd(*open[i]);
      }
    }
  }
  if (out_ >= 0 || err_ >= 0) return;
  // Both outputs closed: the program has ended (or closed them and ends now).
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  if (WIFEXITED(status)) run_.exitCode = WEXITSTATUS(status);
  // As shells report it: SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) run_.exitCode = 128 + WTERMSIG(status);
}

bool ProgramUnderWay::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (started() && !ended_ && !done() && std::chrono::steady_clock::now() < deadline) {
    collect(kLookMs);
  }
  // Asked again, since the last look may have brought the awaited text together with the program's
  // end.
  return done();
}

bool ProgramUnderWay::waitForOutput(const std::string& text, int timeoutMs) {
  return waitUntil([&] { return run_.out.find(text) != std::string::npos; }, timeoutMs);
}

bool ProgramUnderWay::signal(int number) {
  return started() && !ended_ && ::kill(pid_, number) == 0;
}

plat::testing::HostToolRun ProgramUnderWay::finish(int timeoutMs) {
  // Closed before waiting, so that a program reading its input meets the end instead of waiting
  // on.
  closeFd(in_);
  waitUntil([this] { return ended_; }, timeoutMs);
  if (started() && !ended_) {
    // Hung: ended here, its output as far as it came.
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    run_.exitCode = -1;
  }
  return run_;
}
