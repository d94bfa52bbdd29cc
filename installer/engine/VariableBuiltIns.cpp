// The built-in variable names: facts about the running installer, answered before the table is
// searched. They cannot be stored, changed or reset.
#include <string>

#include "engine/Installer.h"
#include "tutils/PathText.h"
#include "tutils/SystemInfo.h"
#include "tutils/TempFolders.h"

namespace {

// Keep in step with builtInValue: a name added here without a branch of its own there would get
// the value "win".
const char* const kBuiltInNames[] = {
    "GUI_INSTALL", "INSTALLER_DIR", "INSTALLER_FILE_NAME", "INSTALLER_BINARY_NAME",
    "TEMP_DIR",    "WX_PORT",       "OPERATING_SYSTEM",
};

// Folds only A to Z, independent of the locale; other bytes must match exactly. Both texts must be
// non-null.
bool equalsIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

std::string fileNameText(const char* path) {
  TUtils::CharString name = TUtils::fileNameOf(path);
  // A std::string must not be built from a null pointer, so a missing name becomes the empty text.
  return name.text() ? std::string(name.text()) : std::string();
}

}  // namespace

bool Installer::isBuiltInName(const char* name) const {
  for (const char* builtIn : kBuiltInNames) {
    if (equalsIgnoringCase(name, builtIn)) return true;
  }
  return false;
}

// Expects a name that isBuiltInName has accepted, because the last branch answers any other name
// too.
bool Installer::builtInValue(const char* name, std::string* value) const {
  char buffer[PathText::kSize] = {};
  if (equalsIgnoringCase(name, "GUI_INSTALL")) {
    *value = guiFlag ? "1" : "0";
  } else if (equalsIgnoringCase(name, "INSTALLER_DIR")) {
    TUtils::getProcessDirectory(buffer, sizeof buffer);
    *value = buffer;
  } else if (equalsIgnoringCase(name, "INSTALLER_FILE_NAME")) {
    TUtils::getProcessImagePath(buffer, sizeof buffer, 0);
    *value = fileNameText(buffer);
  } else if (equalsIgnoringCase(name, "INSTALLER_BINARY_NAME")) {
    *value = fileNameText(payloadPath.c_str());
  } else if (equalsIgnoringCase(name, "TEMP_DIR")) {
    // The one branch that can fail; *value is then left as the caller passed it.
    if (tempDirectory(buffer, sizeof buffer) != 0) return false;
    *value = buffer;
  } else {
    // WX_PORT and OPERATING_SYSTEM: the installer runs on a Windows machine.
    *value = "win";
  }
  return true;
}
