// Whole programs run by a benchmark: elapsed and processor time, exit status and peak memory.
//
// A program is started by a small process of the benchmark's own program (`--child-run`), which
// times it, waits for it and reports. The kernel counts a spawned program's peak memory from the
// process that spawned it on: a program spawned straight from a benchmark that holds a large corpus
// would show at least the benchmark's own peak (some 2 GB for the payload benchmark), and a small
// program (tar, rm) the benchmark's few megabytes.
//
//   int main(int argc, char** argv) {
//     if (isChildRun(argc, argv)) return childRun(argv + 2);
//     ...
//     const ChildRun run = runChild({"tar", "-xf", archive, "-C", folder}, ChildOutput::kNone);
//     if (run.status == 0) use(run.seconds, run.peakKb);
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

struct ChildRun {
  double seconds = -1;  // elapsed, from its start to its end
  long peakKb = 0;      // peak resident memory
  double cpuSeconds = 0;
  int status = -1;  // exit status; -1 when it could not start or did not exit
};

// Where a program's standard streams go: the benchmark's own (kInherit, or standard output into
// the file `outPath` when one is given), or nowhere (kNone: input from /dev/null, output and errors
// into it, or standard output into `outPath` when one is given).
enum class ChildOutput { kInherit, kNone };

// The descriptor on which a `--child-run` process reports.
constexpr int kChildReportFd = 3;

inline bool isChildRun(int argc, char** argv) {
  return argc >= 3 && std::strcmp(argv[1], "--child-run") == 0;
}

// The `--child-run` process: starts the program of the arguments (found on PATH), waits for it and
// writes its exit status (-1 when it did not exit), peak memory in KiB, elapsed and processor
// seconds to the report descriptor. Fails when it cannot start the program or write the report.
inline int childRun(char** args) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    close(kChildReportFd);
    execvp(args[0], args);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return dprintf(kChildReportFd, "%d %ld %.9f %.9f\n", exitStatus, usage.ru_maxrss, seconds, cpu) >
                 0
             ? 0
             : 1;
}

// Runs a program without a shell through a `--child-run` process of this benchmark's own program
// and waits for it.
inline ChildRun runChild(std::vector<std::string> args, ChildOutput output = ChildOutput::kInherit,
                         const std::string& outPath = "") {
  std::vector<std::string> all = {"/proc/self/exe", "--child-run"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The pipe's ends close on exec: only the copy made the report descriptor stays open in the
  // child (the write end never has that number, since the read end was made first, above 0, 1
  // and 2).
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output == ChildOutput::kNone) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!outPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  } else if (output == ChildOutput::kNone) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, report[1], kChildReportFd);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(report[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(report[0]);
  ChildRun run;
  int status = 0;
  const bool reported =
      started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!reported || std::sscanf(text.c_str(), "%d %ld %lf %lf", &run.status, &run.peakKb,
                               &run.seconds, &run.cpuSeconds) != 4) {
    run = ChildRun{};
  }
  return run;
}
