// An open registry key that is closed when the holder goes out of scope.
#pragma once

#include "plat/Registry.h"
#include "tutils/UnicodeText.h"

class ScopedRegistryKey {
 public:
  ScopedRegistryKey() = default;
  ScopedRegistryKey(const ScopedRegistryKey&) = delete;
  ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;
  ~ScopedRegistryKey() { close(); }

  // Opens a key below a root or an open key (path as UTF-8); 0 or the Windows error.
  unsigned open(plat::HKEY parent, const char* path, plat::REGSAM access) {
    close();
    TUtils::UnicodeText wide(path ? path : "");
    return plat::regOpenKey(parent, wide.wide(), access, &key_);
  }
  void close() {
    if (key_) plat::regCloseKey(key_);
    key_ = nullptr;
  }
  plat::HKEY get() const { return key_; }
  plat::HKEY* out() {
    close();
    return &key_;
  }

 private:
  plat::HKEY key_ = nullptr;
};

// KEY_READ, with KEY_WOW64_32KEY for the 32-bit view.
inline plat::REGSAM registryReadAccess(bool view32) {
  return plat::KEY_READ | (view32 ? plat::KEY_WOW64_32KEY : 0);
}
