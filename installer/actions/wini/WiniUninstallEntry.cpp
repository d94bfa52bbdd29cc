// The product's uninstall registration: composing the uninstall command, writing its values (the
// key and its values in one step, the installation's commit) and removing the registration. The
// registration keeps the digest of the action log it names (RegisteredLogDigest.h): the registered
// uninstallation replays no other log.
#include <string>
#include <vector>

#include "actions/wini/RegisteredLogDigest.h"
#include "actions/wini/UninstallKey.h"
#include "actions/wini/Wini.h"
#include "engine/SystemErrorText.h"
#include "engine/TextCut.h"
#include "plat/DiskSync.h"
#include "plat/Registry.h"
#include "plat/RegistryText.h"
#include "tutils/PathText.h"

namespace {

constexpr int kInstallLogBuffer = TUtils::kPathBufferSize;
constexpr int kProductTextBuffer = 512;

// An open registry key, closed when the owner goes.
struct KeyHolder {
  plat::HKEY key = nullptr;
  ~KeyHolder() {
    if (key) plat::regCloseKey(key);
  }
};

}  // namespace

bool Wini::getUninstallCommand(char* cmd, int cmdSize, char* args, int argsSize, bool quote) {
  char program[kUninstallCmdBuffer] = {};
  if (getUninstallCmd(program, sizeof program) != 0) {
    logDebug("ERROR: Could not obtain uninstall cmd! (check <UninstallCmd> tag)");
    registrationFault = "the installer's script names no uninstall command (UninstallCmd)";
    return false;
  }
  char log[kInstallLogBuffer] = {};
  if (getInstallLogFile(log, sizeof log) != 0) {
    logDebug("ERROR: Could not obtain insatll log file location! (check <InstallLogFile> tag)");
    registrationFault = "the installer's script names no action log (InstallLogFile)";
    return false;
  }
  char name[kFullNameBuffer] = {};
  if (getFullName(name, sizeof name) != 0) {
    logDebug("ERROR: Could not obtain application name!");
    registrationFault = "the installer's script gives the product no name (Fullname)";
    return false;
  }
  const std::string command = quote ? "\"" + std::string(program) + "\"" : std::string(program);
  const std::string arguments =
      std::string(kUninstallSwitch) + "\"" + log + "\" " + kUninstallAppSwitch + "\"" + name + "\"";
  if (cmd && cmdSize > 0) copyCut(cmd, command.c_str(), cmdSize);
  if (args && argsSize > 0) copyCut(args, arguments.c_str(), argsSize);
  return true;
}

bool Wini::registerUninstallEntry() {
  char command[kUninstallCmdBuffer] = {};
  char arguments[kUninstallCmdBuffer] = {};
  if (!getUninstallCommand(command, sizeof command, arguments, sizeof arguments, true)) {
    return false;
  }
  char name[kFullNameBuffer] = {};
  if (getFullName(name, sizeof name) != 0) {
    logDebug("ERROR: Could not obtain application name!");
    registrationFault = "the installer's script gives the product no name (Fullname)";
    return false;
  }
  char version[kProductTextBuffer] = {};
  if (getVersionText(version, sizeof version) != 0) {
    logDebug(
        "ERROR: Could not obtain application full version description! (check <ProductDesc> tag)");
    registrationFault = "the installer's script gives the product no version (ProductDesc)";
    return false;
  }
  char website[kProductTextBuffer] = {};
  if (getWebsite(website, sizeof website) != 0) {
    logDebug("ERROR: Could not obtain application web site! (check <ProductDesc> tag)");
    registrationFault = "the installer's script gives the product no web site (ProductDesc)";
    return false;
  }
  const std::string uninstallString =
      cutText(std::string(command) + " " + arguments, kUninstallCmdBuffer - 1);

  // The registration is the installation's commit: the journal names it before it is written, so
  // that the run that takes over a stopped one tells a made registration from a missing one.
  // Everything the run made or replaced reaches the disk before the registration commits it: the
  // copy step's files and folders are synced already, the moves of its log and backup file (and
  // any other name the run changed since) are synced here, their folders only.
  if (!plat::syncChangedFolders()) {
    registrationFault =
        "what the installation wrote could not be forced to disk: " + lastSystemErrorText();
    logDebug("ERROR: What the installation wrote could not be forced to disk");
    return false;
  }
  if (!noteInJournal({RunJournal::kRegister, version, uninstallString})) {
    registrationFault = journalFault_;
    return false;
  }

  struct Value {
    const char* name;
    std::string text;
  };
  std::vector<Value> values = {
      {"DisplayIcon", command},       {"DisplayName", name},
      {"DisplayVersion", version},    {"HelpLink", website},
      {"Publisher", kMakerPublisher}, {"UninstallString", uninstallString},
  };
  // The log is whole at its place by now, its end record written last.
  char logPath[kInstallLogBuffer] = {};
  const std::string digest =
      getInstallLogFile(logPath, sizeof logPath) == 0 ? wholeLogDigest(logPath) : std::string();
  if (!digest.empty()) values.push_back({kLogDigestValueName, digest});
  // The key and its values are written in one step: a registration is there whole, or not.
  std::vector<std::u16string> names;
  std::vector<std::u16string> texts;
  for (const auto& value : values) {
    names.push_back(plat::utf16FromUtf8(value.name));
    texts.push_back(plat::utf16FromUtf8(value.text));
    texts.back().push_back(u'\0');
  }
  std::vector<plat::RegistryValueWrite> writes;
  for (size_t i = 0; i < names.size(); ++i) {
    writes.push_back({names[i].c_str(), plat::REG_SZ,
                      reinterpret_cast<const uint8_t*>(texts[i].data()),
                      static_cast<uint32_t>(texts[i].size() * sizeof(char16_t))});
  }
  KeyHolder uninstallKey;
  unsigned rc =
      plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(kUninstallKeyPath).c_str(),
                       plat::KEY_CREATE_SUB_KEY, &uninstallKey.key);
  if (rc == 0) {
    rc = plat::regCreateKeyWithValues(uninstallKey.key, plat::utf16FromUtf8(name).c_str(),
                                      plat::KEY_WRITE, writes.data(), writes.size(), nullptr);
  }
  if (rc != 0) {
    logDebug("ERROR: Could not write the uninstall registration of \"%s\" (error %u)", name, rc);
    registrationFault = "the registry refused the key HKEY_LOCAL_MACHINE\\" +
                        std::string(kUninstallKeyPath) + "\\" + name + ": " + systemErrorText(rc);
    return false;
  }
  // A pending digest left by an append to an earlier log that was stopped vouches for no log now.
  if (!digest.empty() && !updateRegisteredLogDigest(name, digest)) {
    logDebug("WARNING: The registration of \"%s\" keeps an earlier pending log digest", name);
  }
  return true;
}

bool Wini::removeUninstallEntry(const char* name) {
  if (!name) return false;
  KeyHolder uninstallKey;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(kUninstallKeyPath).c_str(),
                       plat::KEY_WRITE, &uninstallKey.key) != 0) {
    return false;
  }
  return plat::regDeleteKey(uninstallKey.key, plat::utf16FromUtf8(name).c_str()) == 0;
}
