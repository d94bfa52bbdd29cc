// TEMPORARY stand-in for the Windows engine Wini, until the install actions (installer/actions)
// provide it.
//
// It answers the engine's start-up: the registry questions about installed products are answered
// from the machine's registry, a configuration file is kept, and payload entries come from the
// payload that Installer::loadPayload read (the program's own, or the -bin file). Everything that
// changes the machine (files, shortcuts, environment, INI files, programs, firewall) fails and does
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Installer.h"

class StandInWini : public Installer {
 public:
  StandInWini(int debugLevel, int graphical, int ignoreErrors);
  ~StandInWini() override;

  void setConfigFile(const char* path);
  // Installer::closeActionLog: frees the cabinet and closes the action log.
  int closeActionLog();

  int payloadFile(const char* alias, int* size, TUtils::RefBuffer<unsigned char>* buffer,
                  unsigned char* md5) override;
  int getConfigFilePath(char* dest, int size) override;

  bool isAppInstalled(const char* name, int view32) override;
  int findInstalledApps(PArray<TUtils::CharString>* out, const char* nameFilter,
                        const char* publisher, int view32) override;
  int countInstalledProducts() override;
  bool getAppUninstallLog(const char* name, char* dest, int size) override;

  bool isAppRunning(const char* exeName, const char* directory) override;
  bool stopApp(const char* exeName, bool runStop, const char* directory) override;
  bool applyEnvironmentAction(const char* name, const char* value, int kind, char* record,
                              int recordLen, InstallerUI* ui, bool isPath) override;
  bool undoEnvironmentAction(const char* fields, InstallerUI* ui) override;
  bool broadcastEnvironmentChange() override;
  bool writeIniValue(const char* file, const char* section, const char* key, const char* value,
                     int kind, const char* beforeKey) override;
  bool applyIniAction(const char* file, const char* section, const char* key, const char* value,
                      int kind, char* record, int recordLen, InstallerUI* ui, bool isPath,
                      const char* beforeKey) override;
  bool undoIniAction(const char* fields, InstallerUI* ui) override;
  bool createShortcut(int kind, const char* linkPath, const char* target, const char* description,
                      const char* args, const char* workDir, const char* iconPath, char* record,
                      int recordLen, InstallerUI* ui) override;
  bool removeShortcut(const char* fields, InstallerUI* ui) override;
  bool runProgram(const char* program, const char* args, int flags, const char* workDir,
                  InstallerUI* ui, int pollMs, TUtils::CharString* output) override;
  int addFirewallApp(const char* imagePath, const char* name) override;
  int removeFirewallApp(const char* imagePath) override;
  int addFirewallPort(const FirewallPortRecord* rule) override;
  int undoFirewallAction(const char* fields) override;

 private:
  std::string configFile_;
};
