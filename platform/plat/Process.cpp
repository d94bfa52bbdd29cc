/*
 * Starts host programs with posix_spawn, gathers their output through a non-blocking pipe, polls
 * them until they end, and reads /proc to describe processes. A start resolves the program file,
 * spawns it and hands the pid and the pipe's read end to a ChildProcess; a wait then drains the
 * pipe, reaps the child and keeps its exit code. A ChildProcess dropped too early passes its pid
 * to a shared, locked list, which later starts, listings, kills and liveness checks sweep so that
 * ended children do not stay behind as zombies. Failed starts and waits return false with
 * lastError set.
 */
#include "plat/Process.h"

#include "plat/ForkSafeMutex.h"
#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/Events.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"
#include "plat/Time.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat {

namespace {

// Children dropped before they ended; reaped whenever this module next gets the chance.
ForkSafeMutex g_orphanLock;
std::vector<int> g_orphans;

// Makes one pass without blocking. WNOHANG gives 0 for a child that still runs, and that pid stays
// listed. ECHILD drops a pid that is not ours to collect, as in a forked copy of this process,
// whose list still names the parent's children.
void reapOrphans() {
  std::lock_guard<ForkSafeMutex> g(g_orphanLock);
  g_orphans.erase(std::remove_if(g_orphans.begin(), g_orphans.end(),
                                 [](int pid) {
                                   int st;
                                   pid_t r = ::waitpid(pid, &st, WNOHANG);
                                   return r == pid || (r < 0 && errno == ECHILD);
                                 }),
                  g_orphans.end());
}

// The regular-file test is needed because folders usually carry the execute permission too and
// would pass access alone.
bool isExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Tells a path from a bare name: "tools\app.exe", "/bin/ls" and "C:app.exe" count as paths, while
// "app.exe" is searched for.
bool hasDriveOrSeparator(std::string_view p) {
  return p.find_first_of("/\\") != std::string_view::npos ||
         (p.size() >= 2 && p[1] == ':' &&
          ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')));
}

// Host file of the program argv[0] names; "" with lastError set when there is none.
std::string resolveProgram(const std::string& program) {
  if (program.empty()) {
    setLastError(ERROR_FILE_NOT_FOUND);
    return std::string();
  }
  std::string file;
  if (hasDriveOrSeparator(program)) {
    // Made absolute because the child changes to its working folder before the file is opened, so
    // a relative path would be looked up from the wrong place.
    file = absoluteHostPath(toHostPath(program));
  } else {
    std::vector<std::string> folders;
    // Our own folder comes before PATH. If the link cannot be read, no slash is found and PATH
    // alone is searched.
    std::string self = readHostLink("/proc/self/exe");
    if (size_t slash = self.rfind('/'); slash != std::string::npos)
      folders.push_back(self.substr(0, slash));
    std::string path = getEnv("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    // Splits PATH at the colons: "/a::b:/c" adds /a and /c. The last piece has no colon after it,
    // so the loop ends once that piece is handled.
    for (size_t start = 0;;) {
      size_t colon = path.find(':', start);
      std::string dir =
          path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (!dir.empty() && dir[0] == '/') folders.push_back(dir);  // no search in the current folder
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    for (const std::string& dir : folders) {
      std::string candidate = dir + "/" + program;
      // A file of this name that cannot be executed is passed over and the search goes on.
      // ERROR_ACCESS_DENIED is given just for a program named by path.
      if (isExecutableFile(candidate)) return candidate;
    }
    setLastError(ERROR_FILE_NOT_FOUND);
    return std::string();
  }
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    setLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : winErrorFromErrno(errno));
    if (errno == ENOTDIR) setLastError(ERROR_PATH_NOT_FOUND);
    return std::string();
  }
  if (!S_ISREG(st.st_mode) || ::access(file.c_str(), X_OK) != 0) {
    setLastError(ERROR_ACCESS_DENIED);
    return std::string();
  }
  return file;
}

// The pointers lead into the caller's strings, so those must stay alive and unchanged while the
// result is used. The closing null ends the array, as exec expects.
std::vector<char*> cStrings(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (std::string& t : texts) out.push_back(&t[0]);
  out.push_back(nullptr);
  return out;
}

// The file of a running program as /proc shows it, without the mark the system adds once that
// file has been removed or replaced ("/a/app.exe (deleted)").
std::string programFileOf(const std::string& procExeLink) {
  static const std::string kDeleted = " (deleted)";
  std::string exe = readHostLink(procExeLink);
  // "/a/app.exe (deleted)" has 20 characters and the mark 10, so the first 10, "/a/app.exe",
  // remain.
  if (exe.size() > kDeleted.size() &&
      exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    exe.resize(exe.size() - kDeleted.size());
  return exe;
}

// An exit with 3 gives 3, and a kill by signal 9 gives 128 + 9 = 137. A program that itself exits
// with 137 reads the same.
int decodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

struct ChildProcessAccess {
  // Relies on the read end being non-blocking. EAGAIN means the pipe is empty for now and stays
  // open; a read of 0 means no writer is left, so the descriptor is closed and set to -1. Does
  // nothing when no output is captured.
  static void readAvailable(ChildProcess& c) {
    char buf[16384];
    while (c.outFd_ >= 0) {
      ssize_t n = ::read(c.outFd_, buf, sizeof buf);
      if (n > 0) {
        c.output_.append(buf, size_t(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno != EAGAIN) {  // end of output (or a broken pipe)
        ::close(c.outFd_);
        c.outFd_ = -1;
      }
      break;
    }
  }

  static bool spawn(std::vector<std::string> argv, const SpawnOptions& options,
                    ChildProcess& child) {
    reapOrphans();
    // A reused object lets go of its earlier program and output first, so after a failed start it
    // reads as not started.
    child.release();
    if (argv.empty()) {
      setLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    std::string file = resolveProgram(argv[0]);
    if (file.empty()) return false;

    std::string workDir;
    if (!options.workingFolder.empty()) {
      workDir = toHostPath(options.workingFolder);
      struct stat st;
      // Checked here because posix_spawn reports a failed folder change through the same result as
      // a missing program, and the two could not be told apart.
      if (::stat(workDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        setLastError(ERROR_DIRECTORY);
        return false;
      }
    }

    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of children started at the same moment by other threads; a
    // stray write end there would hold back the end of output. The duplicate made for the child's
    // standard output does not carry the flag.
    if (options.captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
      setLastErrorFromErrno(errno);
      return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    if (!workDir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    if (options.captureOutput)
      ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // The child starts with no blocked signals and default handling of the console signals,
    // whatever this process has set up for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Exec resets caught signals by itself but leaves ignored ones ignored, so the defaults have
    // to be asked for.
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE, SIGCHLD}) sigaddset(&defaults, sig);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    short spawnFlags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.newSession) spawnFlags |= POSIX_SPAWN_SETSID;
    ::posix_spawnattr_setflags(&attr, spawnFlags);

    // Both string lists must outlive the spawn call, since argvC and envC only point into them.
    std::vector<std::string> env = environmentBlock();
    std::vector<char*> argvC = cStrings(argv);
    std::vector<char*> envC = cStrings(env);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, file.c_str(), &actions, &attr, argvC.data(), envC.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    // Our copy of the write end must go, or reading would never reach the end of output after the
    // child has ended.
    if (options.captureOutput) ::close(pipeFds[1]);
    if (rc != 0) {
      if (options.captureOutput) ::close(pipeFds[0]);
      // posix_spawn returns the error number as its result, so errno is not consulted.
      setLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : winErrorFromErrno(rc));
      return false;
    }
    child.pid_ = pid;
    if (options.captureOutput) {
      // From here the object owns the read end. Only this end becomes non-blocking; the child
      // writes to an ordinary blocking pipe.
      child.outFd_ = pipeFds[0];
      ::fcntl(child.outFd_, F_SETFL, ::fcntl(child.outFd_, F_GETFL) | O_NONBLOCK);
    }
    return true;
  }

  // Looks at the child, then pauses 1, 2, 4, 8 and from then on 10 ms between looks. The pause is
  // cut to the time left: with a limit of 5 ms the pauses are about 1, 2 and 2. A limit of 0 looks
  // once. After the end has been seen, further calls skip the loop and return the kept exit code.
  static bool wait(ChildProcess& c, uint32_t timeoutMs, int* exitCode) {
    if (c.pid_ <= 0) {
      setLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    uint64_t start = tickCount();
    int step = 1;
    while (!c.exited_) {
      int status = 0;
      pid_t r = ::waitpid(c.pid_, &status, WNOHANG);
      if (r == c.pid_) {
        // Once reaped, the pid may be given to another process, so this flag stops later waits and
        // release() from using it again.
        c.exited_ = true;
        c.exitCode_ = decodeStatus(status);
        readAvailable(c);  // what the child wrote before it ended
        // A program started by the child may still hold the write end. Its later output is not
        // collected, and the wait does not hang on it.
        if (c.outFd_ >= 0) {
          ::close(c.outFd_);
          c.outFd_ = -1;
        }
        break;
      }
      if (r < 0 && errno != EINTR) {
        setLastErrorFromErrno(errno);
        return false;
      }
      uint64_t elapsed = tickCount() - start;
      if (timeoutMs != INFINITE && elapsed >= timeoutMs) {
        readAvailable(c);
        setLastError(WAIT_TIMEOUT);
        return false;
      }
      int pause = step;
      if (timeoutMs != INFINITE)
        pause = int(std::min<uint64_t>(uint64_t(step), timeoutMs - elapsed));
      if (c.outFd_ >= 0) {
        struct pollfd pfd {
          c.outFd_, POLLIN, 0
        };
        // Output wakes the wait early, and draining it keeps the child from blocking on a full
        // pipe. At the end of output the descriptor becomes -1 and later rounds sleep, as poll
        // would otherwise return at once each time.
        if (::poll(&pfd, 1, pause) > 0) readAvailable(c);
      } else {
        sleepMs(uint32_t(pause));
      }
      step = std::min(step * 2, 10);
    }
    if (exitCode) *exitCode = c.exitCode_;
    return true;
  }
};

ChildProcess::~ChildProcess() { release(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = other.pid_;
    outFd_ = other.outFd_;
    exited_ = other.exited_;
    exitCode_ = other.exitCode_;
    output_ = std::move(other.output_);
    // The source must forget the pid and descriptor, or its destructor would close the pipe and
    // list the child as an orphan.
    other.pid_ = -1;
    other.outFd_ = -1;
    other.exited_ = false;
    other.exitCode_ = -1;
    other.output_.clear();
  }
  return *this;
}

// Never blocks. A result of 0 from waitpid means the child still runs, so its pid goes to the
// orphan list; otherwise it has just been reaped or cannot be waited for.
void ChildProcess::release() {
  if (outFd_ >= 0) ::close(outFd_);
  outFd_ = -1;
  if (pid_ > 0 && !exited_) {
    int st;
    if (::waitpid(pid_, &st, WNOHANG) == 0) {
      std::lock_guard<ForkSafeMutex> g(g_orphanLock);
      g_orphans.push_back(pid_);
    }
  }
  pid_ = -1;
  exited_ = false;
  exitCode_ = -1;
  output_.clear();
}

std::string programPath() { return toWindowsPath(programFileOf("/proc/self/exe")); }

std::vector<std::string> processArguments() {
  // The system ends each argument with a NUL, so empty arguments are kept and the last one leaves
  // no extra entry.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

bool spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options,
                  ChildProcess& child) {
  return ChildProcessAccess::spawn(argv, options, child);
}

bool spawnProcess(std::string_view commandLine, const SpawnOptions& options, ChildProcess& child) {
  return ChildProcessAccess::spawn(splitCommandLine(commandLine), options, child);
}

bool waitProcess(ChildProcess& child, uint32_t timeoutMs, int* exitCode) {
  return ChildProcessAccess::wait(child, timeoutMs, exitCode);
}

std::vector<ProcessInfo> listProcesses() {
  reapOrphans();
  std::vector<ProcessInfo> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) {
    setLastErrorFromErrno(errno);
    return out;
  }
  while (struct dirent* e = ::readdir(proc)) {
    const char* name = e->d_name;
    if (*name < '1' || *name > '9') continue;
    char* end = nullptr;
    long pid = std::strtol(name, &end, 10);
    // The whole name has to be a number that fits an int.
    if (*end || pid <= 0 || pid > INT_MAX) continue;
    const std::string exe = programFileOf(std::string("/proc/") + name + "/exe");
    if (exe.empty()) continue;  // gone, a kernel thread, or not ours to read
    ProcessInfo info;
    info.pid = int(pid);
    info.name = exe.substr(exe.rfind('/') + 1);
    info.executable = toWindowsPath(exe);
    out.push_back(std::move(info));
  }
  ::closedir(proc);
  std::sort(out.begin(), out.end(),
            [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return out;
}

bool terminateProcess(int pid) {
  // Zero and negative numbers make kill address process groups, or everything we may signal, so
  // they are refused.
  if (pid <= 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (::kill(pid, SIGKILL) != 0) {
    setLastErrorFromErrno(errno);
    return false;
  }
  // The killed process may not have ended yet, in which case a later sweep collects it. A child
  // still held by a ChildProcess is left for waitProcess.
  reapOrphans();
  return true;
}

bool isProcessAlive(int pid) {
  if (pid <= 0) return false;
  // Sweeping first removes the /proc entries of dropped children that have ended.
  reapOrphans();
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t paren = line.rfind(')');  // the name may hold blanks and parentheses
  if (paren == std::string::npos || paren + 2 >= line.size()) return false;
  // In "7 (a) b) S 1" the last parenthesis is followed by a blank and then the state S. State Z is
  // an ended process not yet reaped, so it counts as not alive.
  char state = line[paren + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

int currentProcessId() { return static_cast<int>(::getpid()); }

}  // namespace plat
