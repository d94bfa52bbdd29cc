#include "actions/wini/RegisteredLogDigest.h"

#include <cstdint>

#include "actions/PathKey.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/wini/ReadUninstallString.h"
#include "actions/wini/UninstallKey.h"
#include "actions/wini/Wini.h"
#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"
#include "tutils/FileOpen.h"

bool commandNamesLog(const std::string& command, const std::string& logPath) {
  const std::string text = pathKey(command);
  const std::string log = pathKey(logPath);
  if (log.empty()) return false;
  for (size_t at = text.find(log); at != std::string::npos; at = text.find(log, at + 1)) {
    const size_t end = at + log.size();
    if (end == text.size() || text[end] == '"' || text[end] == ' ') return true;
  }
  return false;
}

std::vector<std::string> productsRegisteringLog(const std::string& logPath) {
  std::vector<std::string> products;
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(kUninstallKeyPath).c_str(),
                       plat::KEY_READ, &key) != 0) {
    return products;
  }
  for (uint32_t index = 0;; ++index) {
    char16_t name[512] = {};
    uint32_t size = sizeof name / sizeof name[0];
    const unsigned rc = plat::regEnumKey(key, index, name, &size);
    if (rc == plat::ERROR_NO_MORE_ITEMS) break;
    if (rc != 0) continue;
    const std::string product = plat::utf8FromUtf16(std::u16string(name, size));
    std::string command;
    if (readUninstallValue(product.c_str(), u"UninstallString", &command, 0) &&
        commandNamesLog(command, logPath)) {
      products.push_back(product);
    }
  }
  plat::regCloseKey(key);
  return products;
}

namespace {

std::string faultFor(const std::string& product, const std::string& logPath) {
  std::string registered;
  if (!readUninstallValue(product.c_str(), plat::utf16FromUtf8(kLogDigestValueName).c_str(),
                          &registered, 0)) {
    return std::string();
  }
  std::string pending;
  if (!readUninstallValue(product.c_str(), plat::utf16FromUtf8(kPendingLogDigestValueName).c_str(),
                          &pending, 0)) {
    pending.clear();
  }
  const std::string whole = wholeLogDigest(logPath);
  if (!whole.empty() && (whole == registered || whole == pending)) return std::string();
  return "ERROR: The action log " + logPath + " is not the one " + product +
         " registered (it was changed or replaced since); nothing was uninstalled and the "
         "product stays installed";
}

}  // namespace

std::string wholeLogDigest(const std::string& logPath) {
  plat::FileHandle file(TUtils::fopenUtf8(logPath.c_str(), "rb"));
  if (!file) return std::string();
  return readActionLogEnding(file.get()).digest;
}

namespace {

// Sets one digest value of the product's registration: true when written.
bool setDigestValue(const char* product, const char* valueName, const std::string& digest) {
  const std::string path = std::string(kUninstallKeyPath) + "\\" + product;
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(path).c_str(), plat::KEY_WRITE,
                       &key) != 0) {
    return false;
  }
  std::u16string text = plat::utf16FromUtf8(digest);
  text.push_back(u'\0');
  const unsigned rc = plat::regSetValue(key, plat::utf16FromUtf8(valueName).c_str(), plat::REG_SZ,
                                        reinterpret_cast<const uint8_t*>(text.data()),
                                        static_cast<uint32_t>(text.size() * sizeof(char16_t)));
  plat::regCloseKey(key);
  return rc == 0;
}

// The registration's value, or false when it has none.
bool registeredValue(const char* product, const char* valueName, std::string* value) {
  return product && readUninstallValue(product, plat::utf16FromUtf8(valueName).c_str(), value, 0);
}

}  // namespace

bool registerPendingLogDigest(const char* product, const std::string& digest) {
  std::string registered, pending;
  if (digest.empty() || !registeredValue(product, kLogDigestValueName, &registered)) return true;
  if (registeredValue(product, kPendingLogDigestValueName, &pending) && pending == digest) {
    return true;
  }
  return setDigestValue(product, kPendingLogDigestValueName, digest);
}

bool updateRegisteredLogDigest(const char* product, const std::string& digest) {
  std::string registered, pending;
  if (digest.empty() || !registeredValue(product, kLogDigestValueName, &registered)) return true;
  // The current digest first: until the pending one goes, both vouch for the same log.
  if (registered != digest && !setDigestValue(product, kLogDigestValueName, digest)) return false;
  if (!registeredValue(product, kPendingLogDigestValueName, &pending)) return true;
  const std::string path = std::string(kUninstallKeyPath) + "\\" + product;
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(path).c_str(), plat::KEY_WRITE,
                       &key) != 0) {
    return false;
  }
  const unsigned rc =
      plat::regDeleteValue(key, plat::utf16FromUtf8(kPendingLogDigestValueName).c_str());
  plat::regCloseKey(key);
  return rc == 0;
}

std::string registeredLogFault(const char* product, const std::string& logPath) {
  if (product && *product) return faultFor(product, logPath);
  for (const std::string& registering : productsRegisteringLog(logPath)) {
    const std::string fault = faultFor(registering, logPath);
    if (!fault.empty()) return fault;
  }
  return std::string();
}

std::string Wini::registeredLogFault(const char* product, const char* logPath) {
  if (!logPath || !*logPath) return std::string();
  const std::string fault = ::registeredLogFault(product, logPath);
  if (!fault.empty()) logDebug("%s", fault.c_str());
  return fault;
}
