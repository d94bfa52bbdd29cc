/*
 * Stands in for the services the program entry calls, writing most requests to `calls` as text so
 * that a test can compare them in order. Engines it creates are FakeOsInstaller objects, which the
 * later calls rely on when they cast the engine they are given. Test hooks adjust each new engine
 * or front end before the entry receives it, and a front end leaves its transcript behind when it
 * is deleted.
 */
#include "engine/testing/FakeEntryServices.h"

#include <cstdio>
#include <string>

#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"
#include "tutils/WholeFile.h"

namespace {

// A recording front end that hands its transcript to the services when the entry deletes it.
class EntryFrontEnd : public RecordingUI {
 public:
  explicit EntryFrontEnd(std::vector<std::string>* transcripts) : transcripts_(transcripts) {}
  // The transcript is taken while the recording base still exists. The list belongs to the
  // services, which must therefore outlive each front end.
  ~EntryFrontEnd() override { transcripts_->push_back(transcript()); }

 private:
  std::vector<std::string>* transcripts_;
};

}  // namespace

std::unique_ptr<Installer> FakeEntryServices::createEngine(int debugLevel, int graphical,
                                                           int ignoreErrors) {
  calls.push_back("createEngine(" + std::to_string(debugLevel) + ", " + std::to_string(graphical) +
                  ", " + std::to_string(ignoreErrors) + ")");
  auto engine = std::make_unique<FakeOsInstaller>();
  // Runs before the engine is returned, so a test can prepare its state or keep a pointer to it;
  // the entry owns the engine afterwards.
  if (onEngine) onEngine(*engine);
  return engine;
}

void FakeEntryServices::setConfigFile(Installer& engine, const char* path) {
  calls.push_back("setConfigFile(" + quotedOrNull(path) + ")");
  // A null path is stored as empty, though the recorded call still tells the two apart.
  static_cast<FakeOsInstaller&>(engine).configFilePath = path ? path : "";
}

int FakeEntryServices::loadPayload(Installer& base, const char* path, int64_t offset,
                                   unsigned modeFlags) {
  calls.push_back("loadPayload(" + quotedOrNull(path) + ", " + std::to_string(offset) + ", " +
                  std::to_string(modeFlags) + ")");
  FakeOsInstaller& engine = static_cast<FakeOsInstaller&>(base);
  engine.modeFlags = modeFlags;
  // For an uninstall the path names the action log, which stays open in the engine; the offset is
  // recorded but not used.
  if (modeFlags & kModeUninstall) {
    engine.actionLog.reset(path ? TUtils::fopenUtf8(path, "rb") : nullptr);
    return engine.actionLog ? 0 : -1;
  }
  int size = 0;
  TUtils::RefBuffer<char> bytes;
  if (!path || readFile(path, &size, bytes) != 0) return -2;
  // An offset equal to the size is accepted and gives an empty script. With 100 bytes and offset
  // 40, the last 60 become install.xml.
  if (offset < 0 || offset > size) return -3;
  engine.payload["install.xml"] =
      std::string(bytes.data + offset, static_cast<size_t>(size - offset));
  return 0;
}

void FakeEntryServices::closeActionLog(Installer& base) {
  calls.push_back("closeActionLog()");
  FakeOsInstaller& engine = static_cast<FakeOsInstaller&>(base);
  engine.actionLog.reset();
}

InstallerUI* FakeEntryServices::makeFrontEnd(int graphical) {
  // Both callers record their call before this check, so a failed creation still shows up in
  // `calls`.
  if (frontEndFails) return nullptr;
  auto* ui = new EntryFrontEnd(&frontEndTranscripts);
  ui->graphical = graphical;
  if (onFrontEnd) onFrontEnd(*ui);
  // The caller takes ownership through a plain pointer, and the transcript appears only once it
  // deletes the front end.
  return ui;
}

InstallerUI* FakeEntryServices::createGraphicalFrontEnd(int uninstall, WxGUI** asWxGUI) {
  calls.push_back("createGraphicalFrontEnd(" + std::to_string(uninstall) + ")");
  // The front end made here is no WxGUI, so the caller's pointer is cleared rather than left
  // unset.
  if (asWxGUI) *asWxGUI = nullptr;
  return makeFrontEnd(1);
}

InstallerUI* FakeEntryServices::createConsoleFrontEnd(int uninstall, int ignoreErrors, int quiet) {
  calls.push_back("createConsoleFrontEnd(" + std::to_string(uninstall) + ", " +
                  std::to_string(ignoreErrors) + ", " + std::to_string(quiet) + ")");
  return makeFrontEnd(0);
}

void FakeEntryServices::setFrontEndEngine(InstallerUI&, Installer&) {
  calls.push_back("setFrontEndEngine()");
}

int FakeEntryServices::createInputProvider(InstallerUI&, const char* word, bool* automated) {
  calls.push_back("createInputProvider(" + quotedOrNull(word) + ")");
  // Any non-empty word counts as automated, whatever result the test has chosen to return.
  if (automated) *automated = word && *word;
  return inputProviderResult;
}

void FakeEntryServices::messageBox(const char* text, const char* caption, unsigned style) {
  calls.push_back("messageBox(" + quotedOrNull(text) + ", " + quotedOrNull(caption) + ", " +
                  std::to_string(style) + ")");
}

std::string FakeEntryServices::moduleFileName() {
  return module.empty() ? EntryServices::moduleFileName() : module;
}

std::vector<std::string> FakeEntryServices::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  }
  return out;
}
