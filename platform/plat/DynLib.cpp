/*
 * Loads shared libraries by their Windows names on top of dlopen, and finds symbols and module
 * folders. A failed load or lookup leaves two traces for the calling thread: a Windows code in the
 * last error and a text that libraryErrorText returns; a later success clears neither. The library
 * folder is instead shared by all threads behind a fork-safe lock, and loadLibrary works on a copy
 * of it.
 */
#include "plat/DynLib.h"

#include "plat/ForkSafeMutex.h"
#include "plat/Errors.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <unistd.h>

namespace plat {

namespace {

thread_local std::string t_dlError;

struct DllDirectory {
  ForkSafeMutex m;
  std::string folder;
};

DllDirectory& dllDirectoryState() {
  static DllDirectory* state = new DllDirectory;  // never destroyed: used until the process ends
  return *state;
}
// Made as the program loads: its making is then never under way when a thread forks (a forked child
// would wait for it for ever).
[[maybe_unused]] const bool kDllDirectoryMadeAtLoad = (dllDirectoryState(), true);

// dlerror hands out its message once and may reuse the buffer, so the text is copied straight
// after the failure.
void rememberDlError() {
  const char* e = ::dlerror();
  t_dlError = e ? e : "";
}

bool endsWithDll(std::string_view s) {
  if (s.size() < 4) return false;
  std::string_view ext = s.substr(s.size() - 4);
  return ext[0] == '.' && (ext[1] == 'd' || ext[1] == 'D') && (ext[2] == 'l' || ext[2] == 'L') &&
         (ext[3] == 'l' || ext[3] == 'L');
}

// Any backslash counts, so the relative "sub\x.so" is mapped as well as "C:\x.so"; "//srv/x.so"
// counts as UNC, while "/usr/lib/x.so" and "sub/x.so" go to dlopen unchanged.
bool isWindowsRooted(std::string_view p) {
  bool drive = p.size() >= 2 && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')) &&
               p[1] == ':';
  bool unc = p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
  return drive || unc || p.find('\\') != std::string_view::npos;
}

}  // namespace

void* loadLibrary(std::string_view path) {
  std::string file(path.substr(0, path.find('\0')));
  if (file.empty()) {
    t_dlError = "empty library name";
    setLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (endsWithDll(file)) file.replace(file.size() - 4, 4, ".so");
  void* lib = nullptr;
  const bool bare = file.find_first_of("/\\") == std::string::npos;
  // A copy, so the lock is free again before dlopen runs the library's initialisers, which may
  // call setDllDirectory themselves.
  std::string folder = dllDirectory();
  if (bare && !folder.empty()) {
    std::string inFolder = toHostPath(folder) + "/" + file;
    // When the folder lacks the file, the bare name stays and dlopen searches for it; a file that
    // is there but fails to load gets no second search.
    if (::access(inFolder.c_str(), F_OK) == 0) file = inFolder;
  }
  if (isWindowsRooted(file)) file = toHostPath(file);
  lib = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    rememberDlError();
    setLastError(ERROR_MOD_NOT_FOUND);
  }
  return lib;
}

void* getSymbol(void* lib, const char* name) {
  if (!lib || !name) {
    t_dlError = "no library or symbol name";
    setLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ::dlerror();
  void* sym = ::dlsym(lib, name);
  if (!sym) {
    rememberDlError();
    setLastError(ERROR_PROC_NOT_FOUND);
  }
  return sym;
}

void freeLibrary(void* lib) {
  if (lib) ::dlclose(lib);
}

std::string libraryErrorText() { return t_dlError; }

void setDllDirectory(std::string_view folder) {
  DllDirectory& state = dllDirectoryState();
  std::lock_guard<ForkSafeMutex> lock(state.m);
  state.folder.assign(folder.substr(0, folder.find('\0')));
}

std::string dllDirectory() {
  DllDirectory& state = dllDirectoryState();
  std::lock_guard<ForkSafeMutex> lock(state.m);
  return state.folder;
}

std::string moduleFolderOf(const void* addressInModule) {
  Dl_info info;
  struct link_map* map = nullptr;
  if (!::dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP))
    return std::string();
  std::string file;
  if (map && map->l_name && map->l_name[0]) {
    file = map->l_name;
  } else {
    file = readHostLink("/proc/self/exe");  // the main program has no name in the link map
  }
  if (file.empty()) return std::string();
  // Symbolic links are resolved, so the answer is the folder of the real file, not of a link to
  // it.
  if (char* real = ::realpath(file.c_str(), nullptr)) {
    file = real;
    std::free(real);
  } else {
    file = absoluteHostPath(file);
  }
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

}  // namespace plat
