// Program-entry services for tests: fake OS engines, recording front ends, a payload that is a
// plain install script, message boxes and input providers recorded as calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/testing/FakeOsInstaller.h"
#include "engine/testing/RecordingUI.h"
#include "engine/EntryServices.h"

class FakeEntryServices : public EntryServices {
 public:
  // Calls in order, each as "name(arguments)".
  std::vector<std::string> calls;
  // Transcripts of the front ends the entry has deleted, in order.
  std::vector<std::string> frontEndTranscripts;

  // Scripted answers.
  std::string module;           // moduleFileName; empty: the running program
  int inputProviderResult = 0;  // createInputProvider
  bool frontEndFails = false;   // the front-end factories return null
  // Called with each engine and front end as it is made.
  std::function<void(FakeOsInstaller&)> onEngine;
  std::function<void(RecordingUI&)> onFrontEnd;

  std::unique_ptr<Installer> createEngine(int debugLevel, int graphical, int ignoreErrors) override;
  void setConfigFile(Installer& engine, const char* path) override;
  // The uninstall mode opens the action log ("rb"); otherwise the file from the offset on is the
  // payload's "install.xml" (-2 when it cannot be read, -3 for an offset beyond it).
  int loadPayload(Installer& engine, const char* path, int64_t offset, unsigned modeFlags) override;
  void closeActionLog(Installer& engine) override;
  int64_t payloadOffset() override { return 0; }
  InstallerUI* createGraphicalFrontEnd(int uninstall, WxGUI** asWxGUI) override;
  InstallerUI* createConsoleFrontEnd(int uninstall, int ignoreErrors, int quiet) override;
  void setFrontEndEngine(InstallerUI& ui, Installer& engine) override;
  int createInputProvider(InstallerUI& ui, const char* word, bool* automated) override;
  void messageBox(const char* text, const char* caption, unsigned style) override;
  std::string moduleFileName() override;
  std::string buildRevision() override { return "0123456789ab"; }
  std::string buildDate() override { return "Oct 26 2016"; }
  std::string buildTime() override { return "14:10:47"; }

  // The calls whose line starts with the prefix.
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;

 private:
  InstallerUI* makeFrontEnd(int graphical);
};
