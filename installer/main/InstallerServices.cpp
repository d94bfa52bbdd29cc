/*
 * Binds the abstract engine and front-end handles of the entry code to this program's concrete
 * classes. Later calls downcast those handles with no runtime check, so they rely on objects of
 * the types created here. The class itself holds no state between calls.
 */
#include "InstallerServices.h"

#include "plat/MessageBox.h"

#include <cstdio>

#include "PayloadOffsetMarker.h"
#include "actions/wini/Wini.h"
#include "ui/GenericUI.h"
#include "ui/console/ConsoleUI.h"
#include "ui/gui/WxGUI.h"

std::unique_ptr<Installer> InstallerServices::createEngine(int debugLevel, int graphical,
                                                           int ignoreErrors) {
  return std::make_unique<Wini>(debugLevel, graphical, ignoreErrors);
}

void InstallerServices::setConfigFile(Installer& engine, const char* path) {
  // Undefined behaviour unless the engine really is a Wini, as createEngine makes it.
  static_cast<Wini&>(engine).setConfigFile(path);
}

int InstallerServices::loadPayload(Installer& engine, const char* path, int64_t offset,
                                   unsigned modeFlags) {
  return engine.loadPayload(path, offset, modeFlags);
}

void InstallerServices::closeActionLog(Installer& engine) {
  static_cast<Wini&>(engine).closeActionLog();
}

// The marker is an unsigned 32-bit value, so the widened result is never negative and stays below
// 4 GiB.
int64_t InstallerServices::payloadOffset() { return payloadOffsetFromMarker(); }

InstallerUI* InstallerServices::createGraphicalFrontEnd(int uninstall, WxGUI** asWxGUI) {
  auto* gui = new WxGUI(uninstall);
  // Both pointers refer to one object, so it must be deleted only once.
  if (asWxGUI) *asWxGUI = gui;
  return gui;
}

InstallerUI* InstallerServices::createConsoleFrontEnd(int uninstall, int ignoreErrors, int quiet) {
  return new ConsoleUI(uninstall, ignoreErrors, quiet);
}

// Every front end the program makes is a GenericUI.
void InstallerServices::setFrontEndEngine(InstallerUI& ui, Installer& engine) {
  static_cast<GenericUI&>(ui).setEngine(&engine);
}

int InstallerServices::createInputProvider(InstallerUI& ui, const char* word, bool* automated) {
  return static_cast<GenericUI&>(ui).createInputProvider(word, automated);
}

void InstallerServices::messageBox(const char* text, const char* caption, unsigned style) {
  plat::messageBox(text ? text : "", caption ? caption : "", style);
}

std::string InstallerServices::buildRevision() { return TARN_SOURCE_REVISION; }

// Date of this file's last compilation; an incremental build that skips it keeps the old one.
std::string InstallerServices::buildDate() { return __DATE__; }

std::string InstallerServices::buildTime() { return __TIME__; }
