// An engine for the navigation and special-dialog tests: the test engine with a recording front
// end, its dialogs, control variables and default values read from a script as the start-up reads
// them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/RecordingUI.h"
#include "engine/testing/TestEngine.h"

struct ScriptedEngine : TestEngine {
  RecordingUI ui;

  // The whole script around the dialogs: a product, the control variables INSTALL_ERROR,
  // UNINSTALL_ERROR, DLG_CONDITION and SHOULD_UNINSTALL, the default values given, and the dialogs.
  static std::string script(const std::string& dialogs, const std::string& defValues = "",
                            const std::string& more = "") {
    return "<QuillGroupInstallation><Desc><ProductDesc><Fullname>Tarn</Fullname></ProductDesc></"
           "Desc>"
           "<InstallerControlVariables><InstallError>INSTALL_ERROR</InstallError>"
           "<UninstallError>UNINSTALL_ERROR</UninstallError><DlgCondition>DLG_CONDITION</"
           "DlgCondition>"
           "<ShouldUninstall>SHOULD_UNINSTALL</ShouldUninstall></InstallerControlVariables>"
           "<DefValues>" +
           defValues + "</DefValues>" + more + "<Dialogs>" + dialogs +
           "</Dialogs></QuillGroupInstallation>";
  }

  // Parses the script and reads what navigation needs; dialog 0 becomes current (not entered).
  // loadUninstall reads the UninstallDialogs.
  int load(const std::string& xml) { return loadDialogs(xml, false); }
  int loadUninstall(const std::string& xml) { return loadDialogs(xml, true); }
  int loadDialogs(const std::string& xml, bool uninstall) {
    engine.script.parse(xml.c_str());
    const int dialogs = engine.readDialogs(uninstall);
    engine.readControlVariables();
    engine.readExcludedVariables();
    engine.loadDefaultValues(&ui);
    engine.currentDialog = 0;
    engine.currentSubDialog = -1;
    ui.calls.clear();
    engine.osCalls.clear();
    return dialogs;
  }

  // The front end's calls since the last call of this function (or of load).
  std::vector<std::string> newCalls() {
    std::vector<std::string> fresh(ui.calls.begin() + static_cast<long>(seen_), ui.calls.end());
    seen_ = ui.calls.size();
    return fresh;
  }
  void forgetCalls() {
    ui.calls.clear();
    seen_ = 0;
  }
  bool called(const std::string& call) const {
    for (const std::string& c : ui.calls) {
      if (c == call) return true;
    }
    return false;
  }
  bool osCalled(const std::string& call) const {
    for (const std::string& c : engine.osCalls) {
      if (c == call) return true;
    }
    return false;
  }

  // Files of the machine by Windows path.
  void writeFile(const std::string& windowsPath, const std::string& bytes) {
    std::ofstream out(root.hostPath(windowsPath), std::ios::binary);
    out << bytes;
  }
  std::string readFile(const std::string& windowsPath) const {
    std::ifstream in(root.hostPath(windowsPath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  size_t seen_ = 0;
};
