// Programs and processes: program path, Windows command lines, starting, waiting, listing and
// terminating. Programs are started directly (never through a shell).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Windows path of the running program's file (the one it was started from, also once that file
// has been removed or replaced while the program runs).
std::string programPath();

// The running program's own command line as arguments, the program first; empty when it cannot be
// read.
std::vector<std::string> processArguments();

// Splits a Windows command line into arguments by the Windows runtime's rules. The first argument
// (the program) ends at a blank or tab outside double quotes and its quotes are removed. Later
// arguments: 2n backslashes before a double quote give n backslashes and the quote opens or closes
// a quoted part; 2n+1 backslashes before a quote give n backslashes and a literal quote; other
// backslashes are literal; "" inside a quoted part gives one literal quote; "" alone is an empty
// argument.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

struct SpawnOptions {
  std::string workingFolder;   // Windows path of the child's current folder; empty: the caller's
  bool captureOutput = false;  // collect the child's standard output (see waitProcess)
  bool newSession = false;     // the child leads a session of its own (no controlling terminal)
};

// A started program. Dropping it without waiting leaves the program running; it is reaped later.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  // Standard output collected so far (with SpawnOptions::captureOutput).
  const std::string& output() const { return output_; }

 private:
  friend struct ChildProcessAccess;
  void release();

  int pid_ = -1;
  int outFd_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string output_;
};

// Starts a program with the given arguments (argv[0] names the program: a Windows path, or a bare
// name looked up in the running program's folder and then in PATH). The child gets the current
// environment, default signal handling and no other open files of ours. False with lastError
// (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DIRECTORY for a bad working folder, ...).
bool spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options,
                  ChildProcess& child);

// Starts a program from a Windows command line, split by splitCommandLine.
bool spawnProcess(std::string_view commandLine, const SpawnOptions& options, ChildProcess& child);

// Waits up to timeoutMs milliseconds (INFINITE from Events.h: no limit) for the child to end,
// collecting captured output meanwhile. True when it has ended, with its exit code (the low 8 bits
// of what the program passed to exit, so -1 reads 255; 128 + the signal number when a signal ended
// it); false on time-out (WAIT_TIMEOUT) or for no child.
bool waitProcess(ChildProcess& child, uint32_t timeoutMs, int* exitCode = nullptr);

struct ProcessInfo {
  int pid = 0;
  std::string executable;  // Windows path of the program file
  std::string name;        // its file name ("app.exe")
};

// Processes whose program file can be read (those of other users may be missing), by pid.
std::vector<ProcessInfo> listProcesses();

// Ends a process at once (SIGKILL). False with lastError when it cannot be signalled.
bool terminateProcess(int pid);

// True while the process exists and has not ended.
bool isProcessAlive(int pid);

// The id of this process.
int currentProcessId();

}  // namespace plat
