// The services the installer program gives its entry. The payload is read by the engine's payload
// reader (Installer::loadPayload) from the offset the packing tool stored in the program
// (PayloadOffsetMarker.h). The front end is the graphical one (WxGUI) unless the switches ask for
// the console (ConsoleUI). The engine is the Windows engine Wini of the install actions. Message
// boxes go to standard error.
#pragma once

#include "engine/EntryServices.h"

class InstallerServices : public EntryServices {
 public:
  std::unique_ptr<Installer> createEngine(int debugLevel, int graphical, int ignoreErrors) override;
  void setConfigFile(Installer& engine, const char* path) override;
  int loadPayload(Installer& engine, const char* path, int64_t offset, unsigned modeFlags) override;
  void closeActionLog(Installer& engine) override;
  int64_t payloadOffset() override;
  InstallerUI* createGraphicalFrontEnd(int uninstall, WxGUI** asWxGUI) override;
  InstallerUI* createConsoleFrontEnd(int uninstall, int ignoreErrors, int quiet) override;
  void setFrontEndEngine(InstallerUI& ui, Installer& engine) override;
  int createInputProvider(InstallerUI& ui, const char* word, bool* automated) override;
  void messageBox(const char* text, const char* caption, unsigned style) override;
  std::string buildRevision() override;
  std::string buildDate() override;
  std::string buildTime() override;
};
