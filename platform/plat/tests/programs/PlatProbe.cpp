// A small program the platform tests start. Options, in any order before the other arguments:
//   --echo            print every remaining argument as "[arg]" on its own line
//   --cwd             print the current folder (host path)
//   --env=NAME        print the value of an environment variable ("<unset>" when missing)
//   --set-event=NAME  open the named event and set it
//   --ctrl=true|false register a console-control handler that prints "ctrl <type>" and returns
//                     the given value; then print "ready" and wait for up to 30 s
//   --hup-while-exiting  register a console-control handler, send SIGHUP to this process again and
//                     again from another thread, and return from main once the handler has
//                     taken one: the process ends while signals keep arriving
//   --remove-self     remove its own program file, then print programPath()
//   --sleep=MS        sleep before exiting
//   --exit=N          exit code
//   --record=FILE     write the arguments after the options to FILE (a host path), one a line,
//                     at once (before the options that follow it act)
//   --changes         make one change of each kind the platform layer counts, in the machine
//                     root (C:\Work\big.bin must exist): see ChangePointsTest
//   --syncs           write, sync and rename files in C:\Work, sync its folder and its file
//                     system: see ChangePointsTest
// With PLAT_PROBE_RECORD=<file> in the environment it only appends its arguments to that file, one
// per line, and exits 0 (it then stands for a document opener). PLAT_PROBE_EXIT=<n> in the
// environment sets the exit code of a run without --exit.
// per line, and exits 0 (it then stands for a document opener).
#include "plat/Broadcast.h"
#include "plat/ConsoleCtrl.h"
#include "plat/DiskSync.h"
#include "plat/Env.h"
#include "plat/Events.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/Firewall.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/RegistryIo.h"
#include "plat/StreamFile.h"
#include "plat/Time.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {
bool startsWith(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// One change of each kind, in a fixed order; false when one fails.
bool makeChanges() {
  if (!plat::createDirectory("C:\\Work\\Sub")) return false;
  {
    plat::FileHandle out(plat::openFile("C:\\Work\\a.bin", "wb"));
    if (!out || std::fwrite("first ", 1, 6, out.get()) != 6 || std::fflush(out.get()) != 0 ||
        std::fwrite("second", 1, 6, out.get()) != 6 || !out.close())
      return false;
  }
  if (!plat::copyFile("C:\\Work\\big.bin", "C:\\Work\\copy.bin")) return false;
  if (!plat::renameFile("C:\\Work\\a.bin", "C:\\Work\\b.bin")) return false;
  {
    plat::FileHandle cut(plat::openFile("C:\\Work\\b.bin", "r+b"));
    if (!cut || std::fseek(cut.get(), 6, SEEK_SET) != 0 || !plat::truncateFileHere(cut.get()))
      return false;
  }
  if (!plat::broadcastSettingChange("Environment")) return false;
  if (plat::firewallAddPort(5000, plat::kFirewallProtocolTcp, "Probe", nullptr) != plat::FW_S_OK)
    return false;
  if (plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Probe]\r\n\"V\"=\"1\"\r\n") != 0)
    return false;
  return plat::removeFile("C:\\Work\\b.bin") && plat::removeDirectory("C:\\Work\\Sub");
}
// Writes "abc" to s.bin and syncs it, adds "def" unsynced, renames it to t.bin and syncs the
// folder, writes "xyz" to u.bin unsynced, then syncs the file system.
bool makeSyncs() {
  {
    plat::FileHandle out(plat::openFile("C:\\Work\\s.bin", "wb"));
    if (!out || std::fwrite("abc", 1, 3, out.get()) != 3 || !plat::syncFile(out.get()) ||
        std::fwrite("def", 1, 3, out.get()) != 3 || !out.close())
      return false;
  }
  if (!plat::renameFile("C:\\Work\\s.bin", "C:\\Work\\t.bin") ||
      !plat::syncFolderOf("C:\\Work\\t.bin"))
    return false;
  {
    plat::FileHandle out(plat::openFile("C:\\Work\\u.bin", "wb"));
    if (!out || std::fwrite("xyz", 1, 3, out.get()) != 3 || !out.close()) return false;
  }
  return plat::syncFileSystemsOf({"C:\\Work", "C:\\Work\\t.bin", "C:\\Missing"});
}
}  // namespace

int main(int argc, char** argv) {
  struct rlimit noCore {
    0, 0
  };
  ::setrlimit(RLIMIT_CORE, &noCore);

  if (auto record = plat::getEnv("PLAT_PROBE_RECORD")) {
    std::string tmp = *record + ".part";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return 1;
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return std::rename(tmp.c_str(), record->c_str()) == 0 ? 0 : 1;
  }

  // PLAT_PROBE_EXIT=<n> in the environment: the exit code unless --exit gives one.
  int exitCode = 0;
  if (auto code = plat::getEnv("PLAT_PROBE_EXIT"); code && !code->empty()) {
    exitCode = std::atoi(code->c_str());
  }
  unsigned sleepMs = 0;
  bool echo = false;
  int i = 1;
  for (; i < argc && startsWith(argv[i], "--"); ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--") == 0) {
      ++i;
      break;
    } else if (std::strcmp(a, "--echo") == 0) {
      echo = true;
    } else if (std::strcmp(a, "--cwd") == 0) {
      char buf[4096];
      std::printf("%s\n", ::getcwd(buf, sizeof buf) ? buf : "?");
    } else if (startsWith(a, "--env=")) {
      auto v = plat::getEnv(a + 6);
      std::printf("%s\n", v ? v->c_str() : "<unset>");
    } else if (startsWith(a, "--set-event=")) {
      plat::NamedEvent ev;
      if (!ev.open(a + 12) || !ev.set()) return 3;
    } else if (startsWith(a, "--ctrl=")) {
      bool result = std::strcmp(a + 7, "true") == 0;
      plat::setConsoleCtrlHandler([result](unsigned type) {
        std::printf("ctrl %u\n", type);
        std::fflush(stdout);
        return result;
      });
      std::printf("ready\n");
      std::fflush(stdout);
      plat::sleepMs(30000);
    } else if (std::strcmp(a, "--hup-while-exiting") == 0) {
      static std::atomic<int> taken{0};
      plat::setConsoleCtrlHandler([](unsigned) {
        ++taken;
        return true;
      });
      std::thread([] {
        for (;;) {
          ::kill(::getpid(), SIGHUP);
          std::this_thread::yield();
        }
      }).detach();
      for (int wait = 0; wait < 30000 && taken.load() == 0; ++wait) plat::sleepMs(1);
      std::printf("exiting\n");
      std::fflush(stdout);
      return 0;
    } else if (std::strcmp(a, "--remove-self") == 0) {
      if (::unlink(plat::toHostPath(plat::programPath()).c_str()) != 0) return 4;
      std::printf("%s\n", plat::programPath().c_str());
    } else if (std::strcmp(a, "--changes") == 0) {
      if (!makeChanges()) return 5;
    } else if (std::strcmp(a, "--syncs") == 0) {
      if (!makeSyncs()) return 5;
    } else if (startsWith(a, "--sleep=")) {
      sleepMs = unsigned(std::atoi(a + 8));
    } else if (startsWith(a, "--exit=")) {
      exitCode = std::atoi(a + 7);
    } else if (startsWith(a, "--record=")) {
      int first = i + 1;
      while (first < argc && startsWith(argv[first], "--") && std::strcmp(argv[first], "--") != 0)
        ++first;
      if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
      FILE* f = std::fopen(a + 9, "w");
      if (!f) return 1;
      for (int k = first; k < argc; ++k) std::fprintf(f, "%s\n", argv[k]);
      std::fclose(f);
    } else {
      std::fprintf(stderr, "plat_probe: unknown option %s\n", a);
      return 2;
    }
    std::fflush(stdout);
  }
  if (echo)
    for (; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  std::fflush(stdout);
  if (sleepMs) plat::sleepMs(sleepMs);
  return exitCode;
}
