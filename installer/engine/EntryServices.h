// What the program entry takes from the parts of the installer built on the engine: the Windows
// engine (Wini) with its payload and action-log operations, the two front ends, the user's message
// boxes, and the program's own file and build. The installer program supplies the real ones; tests
// supply doubles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Installer;
class InstallerUI;
class WxGUI;

// Message-box styles.
constexpr unsigned kMessageIconError = 0x10;
constexpr unsigned kMessageIconWarning = 0x30;
constexpr unsigned kMessageIconInformation = 0x40;

class EntryServices {
 public:
  EntryServices() = default;
  EntryServices(const EntryServices&) = delete;
  EntryServices& operator=(const EntryServices&) = delete;
  virtual ~EntryServices();

  // The Windows engine from (debug level, graphical flag, ignore-errors flag); null on failure.
  virtual std::unique_ptr<Installer> createEngine(int debugLevel, int graphical,
                                                  int ignoreErrors) = 0;
  // Wini::setConfigFile.
  virtual void setConfigFile(Installer& engine, const char* path) = 0;
  // Installer::loadPayload: the payload of a file from an offset, or (mode bit kModeUninstall) the
  // action log to uninstall from. 0 or a negative code.
  virtual int loadPayload(Installer& engine, const char* path, int64_t offset,
                          unsigned modeFlags) = 0;
  // Installer::closeActionLog.
  virtual void closeActionLog(Installer& engine) = 0;
  // The payload offset the packing tool stored in the program.
  virtual int64_t payloadOffset() = 0;

  // The graphical front end (WxGUI) for an install (0) or uninstall (1), also as a WxGUI when it is
  // one; null when it cannot be made.
  virtual InstallerUI* createGraphicalFrontEnd(int uninstall, WxGUI** asWxGUI) = 0;
  // The console front end (ConsoleUI); null when it cannot be made.
  virtual InstallerUI* createConsoleFrontEnd(int uninstall, int ignoreErrors, int quiet) = 0;
  // The front end's engine reference (GenericUI).
  virtual void setFrontEndEngine(InstallerUI& ui, Installer& engine) = 0;
  // GenericUI::createInputProvider: 0 when an input provider is ready.
  virtual int createInputProvider(InstallerUI& ui, const char* word, bool* automated) = 0;

  // A message box without owner window.
  virtual void messageBox(const char* text, const char* caption, unsigned style) = 0;

  // Windows path of the running program (plat::programPath()); empty when it cannot be had.
  virtual std::string moduleFileName();
  // The build's source revision (12 hexadecimal digits), date ("Oct 26 2016") and time
  // ("14:10:47").
  virtual std::string buildRevision();
  virtual std::string buildDate();
  virtual std::string buildTime();
};
