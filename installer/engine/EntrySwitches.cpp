/*
 * Turns the parsed command line into settings and writes it to the log. readSwitches works in a
 * fixed order because some switches overwrite the settings of others and a later read wins.
 * logArguments shows a value only for names in kSwitchNames, so a new switch has to be added there
 * as well as read.
 */
#include "engine/EntrySwitches.h"

#include "engine/Installer.h"
#include "plat/Paths.h"
#include "tutils/AsciiChars.h"
#include "tutils/PConsole.h"
#include "tutils/ParamList.h"

namespace {

// The installer's own switches; every other argument is for the install script.
const char* const kSwitchNames[] = {
    "debug", "gui", "ignoreErrors", "backup",    "auto",         "configFile",
    "quiet", "bin", "binaryOffset", "uninstall", "uninstallApp", "uninstallFile",
};

bool isInstallerSwitch(const char* name) {
  for (const char* known : kSwitchNames) {
    if (TUtils::equalsIgnoreCase(name, known)) return true;
  }
  return false;
}

// False leaves *out as it was; a switch given without a value yields true and an empty text, so
// callers can tell presence from content.
bool readText(const TUtils::ParamList& parameters, const char* name, std::string* out) {
  const char* value = nullptr;
  if (!parameters.getValue(name, &value)) return false;
  *out = value ? value : "";
  return true;
}

// A file named on the command line: a host path ("/" and a name; "//" begins a network path)
// enters the system in its Windows form, as every host path does. Anything else stays as written.
bool readPath(const TUtils::ParamList& parameters, const char* name, std::string* out) {
  if (!readText(parameters, name, out)) return false;
  // "/tmp/a.cfg" is converted; a lone "/", "//server/a" and "C:\a" stay as written.
  if (out->size() > 1 && (*out)[0] == '/' && (*out)[1] != '/') *out = plat::toWindowsPath(*out);
  return true;
}

}  // namespace

int readDebugSwitch(const TUtils::ParamList& parameters) {
  int level = 0;
  parameters.getInt("debug", &level);
  return level;
}

void readSwitches(const TUtils::ParamList& parameters, EntrySwitches* s) {
  parameters.getInt("gui", &s->gui);
  parameters.getInt("ignoreErrors", &s->ignoreErrors);
  parameters.getInt("backup", &s->backup);
  // Read after gui, so auto turns the graphical front end off even when -gui=1 was given.
  if (parameters.getValue("auto")) {
    s->autoMode = true;
    s->gui = 0;
  }
  s->hasConfigFile = readPath(parameters, "configFile", &s->configFile);
  if (s->hasConfigFile) {
    s->gui = 0;
    s->quiet = 1;
  }
  // Read after configFile, so an explicit -quiet=0 undoes the 1 set there.
  parameters.getInt("quiet", &s->quiet);
  s->hasBin = readPath(parameters, "bin", &s->bin);
  parameters.getInt("binaryOffset", &s->binaryOffset);
  s->hasUninstall = readPath(parameters, "uninstall", &s->uninstall);
  readText(parameters, "uninstallApp", &s->uninstallApp);
  s->hasUninstallFile = readPath(parameters, "uninstallFile", &s->uninstallFile);

  s->modeFlags = 0;
  // backup starts as 1, so this bit is set unless the switch reads 0; uninstall alone does not set
  // kModeUninstall, only uninstallFile does.
  if (s->backup) s->modeFlags |= kModeBackup;
  if (s->hasUninstallFile) s->modeFlags |= kModeUninstall;
}

void logArguments(PConsole& log, const TUtils::ParamList& parameters) {
  log.logLine("Insatllation was called with arguments:");
  for (int i = 0; i < parameters.count(); ++i) {
    const TUtils::Param* param = parameters.at(i);
    if (param->value.empty()) {
      log.logLine("  [ARG %02d] -%s", i, param->name.c_str());
    } else {
      log.logLine("  [ARG %02d] -%s=\"%s\"", i, param->name.c_str(),
                  isInstallerSwitch(param->name.c_str()) ? param->value.c_str() : "***");
    }
  }
}
