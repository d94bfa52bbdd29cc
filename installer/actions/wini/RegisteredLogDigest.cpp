#include "actions/wini/RegisteredLogDigest.h"

#include <cstdint>

#include "actions/KeptRuns.h"
#include "actions/PathKey.h"
#include "actions/SetAsideRunOf.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/wini/ReadUninstallString.h"
#include "actions/wini/UninstallKey.h"
#include "actions/wini/Wini.h"
#include "engine/RelaunchCopies.h"
#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"
#include "tutils/FileOpen.h"
#include "tutils/ProgramPath.h"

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

namespace {

// The registered products (native view) that have an UninstallString: all of them, or those whose
// UninstallString names logPath when it is given. With `anyKey`, every product key instead, also
// one that lost its UninstallString (its digest may still vouch for its log).
std::vector<std::string> registeredProducts(const std::string* logPath, bool anyKey = false) {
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
    if (anyKey || (readUninstallValue(product.c_str(), u"UninstallString", &command, 0) &&
                   (!logPath || commandNamesLog(command, *logPath)))) {
      products.push_back(product);
    }
  }
  plat::regCloseKey(key);
  return products;
}

// The registration's value, or false when it has none.
bool registeredValue(const char* product, const char* valueName, std::string* value) {
  return product && readUninstallValue(product, plat::utf16FromUtf8(valueName).c_str(), value, 0);
}

// The refusal of a log that no registration vouches for ("" for a log that is not there, which
// whoever opens it reports).
std::string unregisteredFault(const std::string& logPath) {
  if (!plat::exists(logPath)) return std::string();
  // A file of a stopped run that could not be recovered: installing the product again would take
  // what that run made for files that were there before, and its uninstallation would leave them.
  const SetAsideRun setAside = setAsideRunOf(logPath);
  if (!setAside.journal.empty()) {
    // Its saved copies are given back by the command that names its journal, where this account
    // may act on it.
    const std::string giveBack = keptJournalFault(setAside.journal).empty()
                                     ? "To give back the files it replaced, run \"" +
                                           std::string(programPath()) + "\" -uninstallFile=\"" +
                                           setAside.journal + "\"; what"
                                     : "What";
    return "ERROR: The action log " + logPath +
           " belongs to a stopped run that could not be recovered (its journal is kept as " +
           setAside.journal + "), so nothing was uninstalled. " + giveBack +
           " that run made stays until you " +
           (setAside.log.empty() ? std::string("remove it")
                                 : "remove it: the FILE and DIR lines of " + setAside.log +
                                       " name its files and folders");
  }
  return "ERROR: No installed product is registered with the action log " + logPath +
         ", so nothing was uninstalled. Uninstall a product by the command of its registration; "
         "to remove what this log names, install its product again, then uninstall it";
}

// The refusal of a log whose digest is not the one the product's registration keeps: a log that is
// gone is told as such, not as one changed since.
std::string notTheRegisteredLog(const std::string& product, const std::string& logPath) {
  if (!plat::exists(logPath)) {
    return "ERROR: The action log " + logPath + " of " + product +
           " is not there any more; nothing was uninstalled and the product stays registered";
  }
  return "ERROR: The action log " + logPath + " is not the one " + product +
         " registered (it was changed or replaced since); nothing was uninstalled and the "
         "product stays installed";
}

std::string faultFor(const std::string& product, const std::string& logPath) {
  std::string command;
  std::string registered;
  const bool digestKept = registeredValue(product.c_str(), kLogDigestValueName, &registered);
  if (!readUninstallValue(product.c_str(), u"UninstallString", &command, 0)) {
    // A registration that lost its UninstallString still vouches for its log by digest.
    if (digestKept) {
      if (registrationVouchesFor(product.c_str(), wholeLogDigest(logPath))) return std::string();
      return notTheRegisteredLog(product, logPath);
    }
    // Registered without a command or a digest: nothing tells which log is the product's, and
    // installing it again would meet the same refusal.
    std::string shown;
    if (plat::exists(logPath) && readUninstallValue(product.c_str(), u"DisplayName", &shown, 0)) {
      return "ERROR: The registration of " + product +
             " names no action log and keeps no digest of one, so nothing was uninstalled from " +
             logPath + "; the product stays registered";
    }
    return unregisteredFault(logPath);
  }
  if (!digestKept) {
    // Registered before logs were vouched for by their digest: the log its command names, or the
    // copy a relaunch made of it, unless its end record tells it was changed since (before the
    // script's actions run with its values). A log of the format whose writer registers its
    // digest was never vouched for by a registration without one: it is refused as a log no
    // registration names is.
    if (!commandNamesLog(command, logPath) && !isRelaunchLogCopy(logPath)) {
      return "ERROR: The action log " + logPath + " is not the one " + product +
             " registered; nothing was uninstalled and the product stays installed";
    }
    plat::FileHandle file(TUtils::fopenUtf8(logPath.c_str(), "rb"));
    const ActionLogEnding ending = file ? readActionLogEnding(file.get()) : ActionLogEnding();
    if (ending.formatVersion >= kFirstFormatWithRegisteredDigest) {
      return "ERROR: The registration of " + product + " does not vouch for the action log " +
             logPath + " (a log of format " + std::to_string(ending.formatVersion) +
             " is vouched for by the digest its registration keeps, and it keeps none), so "
             "nothing was uninstalled and the product stays installed";
    }
    if (ending.damaged) {
      return "ERROR: The action log " + logPath + " of " + product +
             " was changed since it was written (its records do not match its end record); "
             "nothing was uninstalled and the product stays installed";
    }
    return std::string();
  }
  if (registrationVouchesFor(product.c_str(), wholeLogDigest(logPath))) return std::string();
  return notTheRegisteredLog(product, logPath);
}

}  // namespace

std::vector<std::string> productsRegisteringLog(const std::string& logPath) {
  return registeredProducts(&logPath);
}

std::vector<std::string> registeredProductNames() { return registeredProducts(nullptr); }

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

bool registrationVouchesFor(const char* product, const std::string& digest) {
  std::string registered, pending;
  if (!registeredValue(product, kLogDigestValueName, &registered)) return true;
  if (!registeredValue(product, kPendingLogDigestValueName, &pending)) pending.clear();
  return !digest.empty() && (digest == registered || digest == pending);
}

std::string registeredLogFault(const char* product, const std::string& logPath) {
  if (product && *product) return faultFor(product, logPath);
  const std::vector<std::string> registering = registeredProducts(&logPath);
  for (const std::string& name : registering) {
    const std::string fault = faultFor(name, logPath);
    if (!fault.empty()) return fault;
  }
  if (!registering.empty()) return std::string();
  // A log no command names (a copy of one, or the log of a registration that lost its command) is
  // vouched for by a registration that keeps its digest.
  const std::string whole = wholeLogDigest(logPath);
  std::string mute;  // a registration that names no log and keeps no digest
  for (const std::string& name : registeredProducts(nullptr, true)) {
    std::string registered, command;
    if (!whole.empty() && registeredValue(name.c_str(), kLogDigestValueName, &registered) &&
        registrationVouchesFor(name.c_str(), whole)) {
      return std::string();
    }
    if (mute.empty() && !registeredValue(name.c_str(), kLogDigestValueName, &registered) &&
        !readUninstallValue(name.c_str(), u"UninstallString", &command, 0)) {
      mute = name;
    }
  }
  // Installing the product again meets the same refusal when its registration vouches for no log:
  // that road is not advised then.
  if (!mute.empty() && plat::exists(logPath)) {
    return "ERROR: No installed product is registered with the action log " + logPath +
           ", so nothing was uninstalled; the registration of " + mute +
           " names no action log and keeps no digest of one";
  }
  return unregisteredFault(logPath);
}

std::string productRegisteredWithLog(const std::string& logPath) {
  const std::vector<std::string> naming = registeredProducts(&logPath);
  for (const std::string& name : naming) {
    if (faultFor(name, logPath).empty()) return name;
  }
  if (!naming.empty()) return naming.front();
  const std::string whole = wholeLogDigest(logPath);
  if (whole.empty()) return std::string();
  for (const std::string& name : registeredProducts(nullptr, true)) {
    std::string registered;
    if (registeredValue(name.c_str(), kLogDigestValueName, &registered) &&
        registrationVouchesFor(name.c_str(), whole)) {
      return name;
    }
  }
  return std::string();
}

std::string Wini::productRegisteredWithLog(const char* logPath) {
  return logPath && *logPath ? ::productRegisteredWithLog(logPath) : std::string();
}

std::string Wini::registeredLogFault(const char* product, const char* logPath) {
  if (!logPath || !*logPath) return std::string();
  const std::string fault = ::registeredLogFault(product, logPath);
  if (!fault.empty()) logDebug("%s", fault.c_str());
  return fault;
}
