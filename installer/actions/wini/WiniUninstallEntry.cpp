// The product's uninstall registration: composing the uninstall command, writing the six values
// and removing the registration.
#include <string>

#include "actions/wini/UninstallKey.h"
#include "actions/wini/Wini.h"
#include "engine/TextCut.h"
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

// A REG_SZ value with its UTF-16 NUL: 0 or the Windows error.
unsigned setStringValue(plat::HKEY key, const char* name, const std::string& text) {
  std::u16string wide = plat::utf16FromUtf8(text);
  wide.push_back(u'\0');
  return plat::regSetValue(key, plat::utf16FromUtf8(name).c_str(), plat::REG_SZ,
                           reinterpret_cast<const uint8_t*>(wide.data()),
                           static_cast<uint32_t>(wide.size() * sizeof(char16_t)));
}

}  // namespace

bool Wini::getUninstallCommand(char* cmd, int cmdSize, char* args, int argsSize, bool quote) {
  char program[kUninstallCmdBuffer] = {};
  if (getUninstallCmd(program, sizeof program) != 0) {
    logDebug("ERROR: Could not obtain uninstall cmd! (check <UninstallCmd> tag)");
    return false;
  }
  char log[kInstallLogBuffer] = {};
  if (getInstallLogFile(log, sizeof log) != 0) {
    logDebug("ERROR: Could not obtain insatll log file location! (check <InstallLogFile> tag)");
    return false;
  }
  char name[kFullNameBuffer] = {};
  if (getFullName(name, sizeof name) != 0) {
    logDebug("ERROR: Could not obtain application name!");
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
    return false;
  }
  char version[kProductTextBuffer] = {};
  if (getVersionText(version, sizeof version) != 0) {
    logDebug(
        "ERROR: Could not obtain application full version description! (check <ProductDesc> tag)");
    return false;
  }
  char website[kProductTextBuffer] = {};
  if (getWebsite(website, sizeof website) != 0) {
    logDebug("ERROR: Could not obtain application web site! (check <ProductDesc> tag)");
    return false;
  }
  const std::string uninstallString =
      cutText(std::string(command) + " " + arguments, kUninstallCmdBuffer - 1);

  KeyHolder uninstallKey;
  KeyHolder productKey;
  uint32_t disposition = 0;
  unsigned rc =
      plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(kUninstallKeyPath).c_str(),
                       plat::KEY_CREATE_SUB_KEY, &uninstallKey.key);
  if (rc == 0) {
    rc = plat::regCreateKey(uninstallKey.key, plat::utf16FromUtf8(name).c_str(), plat::KEY_WRITE,
                            &productKey.key, &disposition);
  }
  if (rc != 0) {
    logDebug("ERROR: Could not create the uninstall registry key of \"%s\" (error %u)", name, rc);
    return false;
  }

  const struct {
    const char* name;
    std::string text;
  } values[] = {
      {"DisplayIcon", command},       {"DisplayName", name},
      {"DisplayVersion", version},    {"HelpLink", website},
      {"Publisher", kMakerPublisher}, {"UninstallString", uninstallString},
  };
  for (const auto& value : values) {
    rc = setStringValue(productKey.key, value.name, value.text);
    if (rc == 0) continue;
    // A registration without all its values would be found by name but not by publisher, and an
    // uninstaller could not be started from it: report the failure, and take back a key that this
    // call created.
    logDebug("ERROR: Could not write the uninstall registry value %s of \"%s\" (error %u)",
             value.name, name, rc);
    if (disposition == plat::REG_CREATED_NEW_KEY) {
      plat::regCloseKey(productKey.key);
      productKey.key = nullptr;
      plat::regDeleteKey(uninstallKey.key, plat::utf16FromUtf8(name).c_str());
    }
    return false;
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
