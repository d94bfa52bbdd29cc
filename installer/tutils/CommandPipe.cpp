#include "tutils/CommandPipe.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "plat/Errors.h"
#include "plat/Events.h"
#include "plat/FileHandle.h"
#include "plat/Process.h"

namespace {

struct PipeCookie {
  plat::ChildProcess child;
  size_t consumed = 0;  // bytes of the collected output handed to the reader
  bool ended = false;   // the program has ended and its output is complete
  int exitCode = -1;
  bool closedByCaller = false;  // closeCommandPipe owns the cookie after the stream is closed
};

std::mutex g_pipesLock;
std::map<FILE*, PipeCookie*> g_pipes;

// Waits up to ms for the program to end, collecting its output meanwhile.
void poll(PipeCookie* c, uint32_t ms) {
  if (c->ended) return;
  int code = -1;
  if (plat::waitProcess(c->child, ms, &code)) {
    c->ended = true;
    c->exitCode = code;
  } else if (plat::lastError() != plat::WAIT_TIMEOUT) {
    c->ended = true;  // the program can no longer be waited for
  }
}

ssize_t pipeRead(void* cookie, char* out, size_t size) {
  auto* c = static_cast<PipeCookie*>(cookie);
  for (;;) {
    const std::string& got = c->child.output();
    if (got.size() > c->consumed) {
      size_t n = std::min(size, got.size() - c->consumed);
      std::memcpy(out, got.data() + c->consumed, n);
      c->consumed += n;
      return static_cast<ssize_t>(n);
    }
    if (c->ended) return 0;
    poll(c, 20);
  }
}

int pipeClose(void* cookie) {
  auto* c = static_cast<PipeCookie*>(cookie);
  poll(c, plat::INFINITE);
  if (!c->closedByCaller) {  // closed as a plain stream: forget it here
    std::lock_guard<std::mutex> g(g_pipesLock);
    for (auto it = g_pipes.begin(); it != g_pipes.end(); ++it) {
      if (it->second == c) {
        g_pipes.erase(it);
        break;
      }
    }
    delete c;
  }
  return 0;
}

FILE* openPipe(std::vector<std::string> argv, const char* mode) {
  if (!mode || mode[0] != 'r' || argv.empty() || argv[0].empty()) {
    errno = EINVAL;
    return nullptr;
  }
  auto* c = new PipeCookie;
  plat::SpawnOptions options;
  options.captureOutput = true;
  if (!plat::spawnProcess(argv, options, c->child)) {
    delete c;
    errno = ENOENT;
    return nullptr;
  }
  cookie_io_functions_t io{pipeRead, nullptr, nullptr, pipeClose};
  FILE* f = ::fopencookie(c, "r", io);
  if (!f) {
    poll(c, plat::INFINITE);
    delete c;
    return nullptr;
  }
  std::lock_guard<std::mutex> g(g_pipesLock);
  g_pipes[f] = c;
  return f;
}

}  // namespace

FILE* openCommandPipe(const char* commandLine, const char* mode) {
  if (!commandLine) {
    errno = EINVAL;
    return nullptr;
  }
  return openPipe(plat::splitCommandLine(commandLine), mode);
}

FILE* openCommandPipe(const std::vector<std::string>& argv, const char* mode) {
  return openPipe(argv, mode);
}

int closeCommandPipe(FILE* stream) {
  PipeCookie* c = nullptr;
  {
    std::lock_guard<std::mutex> g(g_pipesLock);
    auto it = g_pipes.find(stream);
    if (it == g_pipes.end()) return -1;
    c = it->second;
    g_pipes.erase(it);
  }
  c->closedByCaller = true;
  plat::closeFile(stream);
  int code = c->ended ? c->exitCode : -1;
  delete c;
  return code;
}
