/*
 * Reads, writes and deletes machine-wide environment variables as values of one registry key, and
 * compares directory texts. Each registry function opens its own EnvironmentKey with just the
 * access it needs, and the destructor closes it on every return path. Names and values are
 * converted from UTF-8 to UTF-16 on the way in, and a value that is read is converted back.
 * Setting and deleting pass their registry errors through failedWith; the two lookups do not.
 */
#include "actions/wini/SystemEnvironment.h"

#include <string>

#include "actions/PathKey.h"
#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"

namespace {

const char16_t kEnvironmentKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// An open key of the environment, closed with the object.
class EnvironmentKey {
 public:
  EnvironmentKey(plat::REGSAM sam, bool create) {
    status_ =
        create ? plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, kEnvironmentKey, sam, &key_, nullptr)
               : plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, kEnvironmentKey, sam, &key_);
  }
  ~EnvironmentKey() {
    // Only a zero status means a key was opened, so after a failure there is nothing to close.
    if (status_ == 0) plat::regCloseKey(key_);
  }
  // A copy would close the same key a second time.
  EnvironmentKey(const EnvironmentKey&) = delete;
  EnvironmentKey& operator=(const EnvironmentKey&) = delete;

  unsigned status() const { return status_; }
  plat::HKEY get() const { return key_; }

 private:
  plat::HKEY key_ = nullptr;
  unsigned status_ = plat::ERROR_FILE_NOT_FOUND;
};

// Leaves the registry's error number as the thread's last error: false.
bool failedWith(unsigned status) {
  plat::setLastError(status);
  return false;
}

}  // namespace

bool getSystemEnvironmentVariable(const char* name, std::string* value, uint32_t* type) {
  // Cleared before the first check, so a false result leaves an empty text; type is written only
  // on success.
  if (value) value->clear();
  if (!name) return false;
  EnvironmentKey key(plat::KEY_QUERY_VALUE, false);
  if (key.status() != 0) return false;
  const std::u16string valueName = plat::utf16FromUtf8(name);
  uint32_t kind = 0;
  uint32_t size = 0;
  // Without a buffer the query gives just the type and the size in bytes, which the second call
  // needs for its buffer.
  if (plat::regQueryValue(key.get(), valueName.c_str(), &kind, nullptr, &size) != 0) return false;
  if (kind != plat::REG_SZ && kind != plat::REG_EXPAND_SZ) return false;
  // Rounded up to whole 16-bit units so that an odd size still fits: 7 bytes get 4 units, and the
  // resize below keeps the 3 complete ones.
  std::u16string data((size + 1) / 2, u'\0');
  if (size > 0 && plat::regQueryValue(key.get(), valueName.c_str(), nullptr,
                                      reinterpret_cast<uint8_t*>(&data[0]), &size) != 0) {
    return false;
  }
  // Registry text may be stored with or without a closing NUL, so the NULs at the end are dropped
  // rather than counted on.
  data.resize(size / 2);
  while (!data.empty() && data.back() == u'\0') data.pop_back();
  if (value) *value = plat::utf8FromUtf16(data);
  if (type) *type = kind;
  return true;
}

bool setSystemEnvironmentVariable(const char* name, const std::string& value, uint32_t type) {
  if (!name) return false;
  EnvironmentKey key(plat::KEY_SET_VALUE, true);
  if (key.status() != 0) return failedWith(key.status());
  const std::u16string data = plat::utf16FromUtf8(value);
  // The size is in bytes and includes the closing NUL: "abc" is written as 8 bytes.
  const unsigned status = plat::regSetValue(key.get(), plat::utf16FromUtf8(name).c_str(), type,
                                            reinterpret_cast<const uint8_t*>(data.c_str()),
                                            static_cast<uint32_t>((data.size() + 1) * 2));
  return status == 0 || failedWith(status);
}

uint32_t newEnvironmentValueType(const std::string& value) {
  return value.find('%') != std::string::npos ? plat::REG_EXPAND_SZ : plat::REG_SZ;
}

bool deleteSystemEnvironmentVariable(const char* name) {
  if (!name) return false;
  EnvironmentKey key(plat::KEY_SET_VALUE, false);
  if (key.status() == plat::ERROR_FILE_NOT_FOUND) return true;
  if (key.status() != 0) return failedWith(key.status());
  const unsigned status = plat::regDeleteValue(key.get(), plat::utf16FromUtf8(name).c_str());
  return status == 0 || status == plat::ERROR_FILE_NOT_FOUND || failedWith(status);
}

bool systemEnvironmentVariableMissing(const char* name) {
  if (!name) return false;
  EnvironmentKey key(plat::KEY_QUERY_VALUE, false);
  if (key.status() == plat::ERROR_FILE_NOT_FOUND) return true;
  // Another error says nothing about whether the variable exists, so it is not reported as
  // missing.
  if (key.status() != 0) return false;
  // No type is asked for, so a value of a type that getSystemEnvironmentVariable refuses still
  // counts as present.
  return plat::regQueryValue(key.get(), plat::utf16FromUtf8(name).c_str(), nullptr, nullptr,
                             nullptr) == plat::ERROR_FILE_NOT_FOUND;
}

bool isSameDirectory(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return false;
  // The same folder without write access gives false here and does not go on to the comparison by
  // spelling.
  if (plat::isSameFolder(a, b)) return plat::canWrite(b);
  // If just one of the two exists they cannot be the same folder, so the spelling counts only when
  // both are absent.
  return !plat::exists(a) && !plat::exists(b) && pathKey(a) == pathKey(b);
}
