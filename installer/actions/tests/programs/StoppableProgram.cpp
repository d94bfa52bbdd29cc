// A program the tests of stopApp start under unique names. Run without arguments it writes its
// process id to "<its own file>.pid" and then waits (at most 60 s) to be ended. Run with "-stop"
// (as stopApp runs a program it stops) it reads "<its own file>.mode":
//   end   end the running copy (its pid from the .pid file) and exit 0
//   hang  never end by itself (60 s)
//   other exit 0 at once and leave the running copy alone
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string ownFile() {
  char path[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

void waitLong() {
  for (int i = 0; i < 600; ++i) ::usleep(100 * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = ownFile();
  if (argc > 1 && std::strcmp(argv[1], "-stop") == 0) {
    std::string mode;
    std::ifstream(self + ".mode") >> mode;
    if (mode == "hang") {
      waitLong();
    } else if (mode == "end") {
      int pid = 0;
      std::ifstream(self + ".pid") >> pid;
      if (pid > 0) ::kill(pid, SIGTERM);
    }
    return 0;
  }
  {
    std::ofstream pidFile(self + ".pid.part");
    pidFile << ::getpid() << "\n";
  }
  std::rename((self + ".pid.part").c_str(), (self + ".pid").c_str());
  waitLong();
  return 0;
}
