#include "tutils/SystemInfo.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/Process.h"
#include "tutils/AsciiChars.h"
#include "tutils/BoundedText.h"
#include "plat/Threads.h"
#include "tutils/Utf8Convert.h"

#if __has_include("plat/Registry.h")
#include "plat/Registry.h"
#define TUTILS_HAVE_REGISTRY 1
#endif

namespace TUtils {

namespace {

// Converts a path through its UTF-16 form into size bytes, as a wide system call would hand it on.
// The conversion gets one byte less than the buffer, so that it ends before a character that would
// not fit together with the terminator, rather than leaving part of that character behind.
void copyThroughWide(const std::string& path, char* buffer, int size) {
  std::vector<char16_t> wide(static_cast<size_t>(size) + 1);
  utf8ToWide(path.c_str(), wide.data(), size);
  wide[static_cast<size_t>(size)] = 0;
  int n = wideToUtf8(wide.data(), buffer, size - 1);
  buffer[n] = '\0';
}

}  // namespace

int getProcessImagePath(char* buffer, int size, int processId) {
  if (!buffer || size < 1) return 0;
  buffer[0] = '\0';
  std::string path;
  if (processId == 0) {
    path = plat::programPath();
  } else {
    for (const plat::ProcessInfo& p : plat::listProcesses()) {
      if (p.pid == processId) {
        path = p.executable;
        break;
      }
    }
  }
  if (path.empty()) return 0;
  copyThroughWide(path, buffer, size);
  return 1;
}

int getProcessDirectory(char* buffer, int size) {
  if (!buffer || size < 1) return 1;
  getProcessImagePath(buffer, size, 0);
  int len = static_cast<int>(std::strlen(buffer));
  int i = len - 1;
  while (i >= 1 && buffer[i] != '/' && buffer[i] != '\\') --i;
  if (len > 0) buffer[i >= 1 ? i + 1 : 1] = '\0';
  return 1;
}

int currentProcessId() { return plat::currentProcessId(); }

const char* commandLine() {
  static std::once_flag once;
  static std::string line;
  std::call_once(once, [] {
    std::string raw;
    {
      plat::FileHandle f(plat::openFile("Z:\\proc\\self\\cmdline", "rb"));
      if (!f) return;
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) raw.append(buf, n);
    }
    size_t pos = 0;
    while (pos < raw.size()) {
      size_t end = raw.find('\0', pos);
      if (end == std::string::npos) end = raw.size();
      std::string arg = raw.substr(pos, end - pos);
      pos = end + 1;
      const bool program = line.empty();
      if (!program) line += ' ';
      if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        line += arg;
        continue;
      }
      if (program) {
        // The program name takes backslashes literally (only quotes group it), so it is quoted
        // as it stands. A name cannot hold a quote on Windows; one here is left as it is.
        line += '"' + arg + '"';
        continue;
      }
      // Quoted so that the Windows rules split it back into the same argument.
      line += '"';
      size_t backslashes = 0;
      for (char c : arg) {
        if (c == '\\') {
          ++backslashes;
          continue;
        }
        if (c == '"')
          line.append(backslashes * 2 + 1, '\\');
        else
          line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
      }
      line.append(backslashes * 2, '\\');
      line += '"';
    }
  });
  return line.c_str();
}

void osVersionText(char* buffer) {
  if (!buffer) return;
  // There is no Windows version to report on this platform.
  std::strcpy(buffer, "Generic Microsoft(tm) Windows(tm)");
}

const char* osVersionTextCached() {
  static char text[512];
  static std::once_flag once;
  std::call_once(once, [] { osVersionText(text); });
  return text;
}

int computerName(char* buffer, int* size) {
  if (!buffer || !size || *size < 1) {
    if (size) *size = 0;
    return -1;
  }
#ifdef TUTILS_HAVE_REGISTRY
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE,
                       u"SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                       plat::KEY_READ, &key) == 0) {
    uint32_t type = 0, bytes = 0;
    unsigned rc = plat::regQueryValue(key, u"ComputerName", &type, nullptr, &bytes);
    std::vector<char16_t> wide(bytes / 2 + 1, 0);
    if (rc == 0 && (type == plat::REG_SZ || type == plat::REG_EXPAND_SZ))
      rc = plat::regQueryValue(key, u"ComputerName", &type, reinterpret_cast<uint8_t*>(wide.data()),
                               &bytes);
    plat::regCloseKey(key);
    if (rc == 0 && (type == plat::REG_SZ || type == plat::REG_EXPAND_SZ)) {
      std::vector<char> utf8(static_cast<size_t>(wide.size()) * 4 + 1);
      wideToUtf8(wide.data(), utf8.data(), static_cast<int>(utf8.size()));
      int len = static_cast<int>(std::strlen(utf8.data()));
      if (len + 1 <= *size) {
        for (int i = 0; i <= len; ++i) buffer[i] = asciiLower(utf8[static_cast<size_t>(i)]);
        *size = len + 1;
        return 0;
      }
    }
  }
#endif
  *size = 0;
  return -1;
}

namespace {

struct BegunThread {
  ThreadStartRoutine routine;
  void* argument;
  uint64_t handle = 0;
  std::atomic<long long> result{-1};
};

void* begunThreadMain(void* arg) {
  auto* t = static_cast<BegunThread*>(arg);
  t->result.store(static_cast<long long>(t->routine(t->argument)));
  return nullptr;
}

}  // namespace

uintptr_t beginThread(void*, unsigned stackSize, ThreadStartRoutine routine, void* argument,
                      unsigned, unsigned* threadId) {
  if (!routine) return 0;
  auto* t = new BegunThread{routine, argument};
  int error = 0;
  if (!plat::startThread(begunThreadMain, t, stackSize, &t->handle, &error)) {
    delete t;
    return 0;
  }
  if (threadId) *threadId = static_cast<unsigned>(t->handle);
  return reinterpret_cast<uintptr_t>(t);
}

long long waitThread(uintptr_t handle) {
  if (!handle) return -1;
  auto* t = reinterpret_cast<BegunThread*>(handle);
  plat::joinThread(t->handle);
  long long r = t->result.load();
  delete t;
  return r;
}

void platformStub() {}

}  // namespace TUtils
