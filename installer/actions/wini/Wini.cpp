// The Windows engine's construction and settings, temporary file names, help and payload entries.
#include "actions/wini/Wini.h"

#include <cstring>
#include <string>

#include "engine/TextCut.h"
#include "plat/KnownFolders.h"
#include "plat/Shell.h"
#include "tutils/FileSystem.h"
#include "tutils/ThreadManager.h"

namespace {

// The script's help address is read into this many bytes.
constexpr int kHelpUrlBuffer = 4096;
const char kTempPrefix[] = "tninstall";
const char kTempSuffix[] = ".tmp";

}  // namespace

Wini::Wini(int debugLevel, int graphical, int ignoreErrors)
    : debugLevel_(debugLevel), graphical_(graphical), ignoreErrors_(ignoreErrors) {}

Wini::~Wini() {
  if (runProgramThreads) {
    runProgramThreads->terminateAll(true);
    TUtils::deleteThreadManager(runProgramThreads);
    runProgramThreads = nullptr;
  }
}

void Wini::setConfigFile(const char* path) {
  if (path) configFile_ = cutText(path, kConfigFileMax);
}

int Wini::getConfigFilePath(char* dest, int size) {
  if (dest && size > 0) copyCut(dest, configFile_.c_str(), size);
  return 1;
}

// Every name is a new file made exclusively, so two installers, or an installer and the uninstaller
// copy it started, never share one (a name composed from a counter alone would collide). While the
// run keeps a journal, the name is the journal's, so that the run that takes over a stopped one
// finds every temporary file it made.
int Wini::getTempFileName(char* dest, int size) {
  if (!dest || size < 1) return -1;
  dest[0] = '\0';
  RunJournal& journal = runJournal();
  const std::string path = journal.active()
                               ? journal.newTempFile()
                               : plat::createTempFile(plat::tempFolder(), kTempPrefix, kTempSuffix);
  if (path.empty()) {
    logDebug("ERROR: Could not create a temporary file in \"%s\"", plat::tempFolder().c_str());
    return -1;
  }
  if (static_cast<int>(path.size()) >= size) {
    // A cut name would name another file: give none.
    TUtils::deleteFile(path.c_str());
    return -1;
  }
  std::memcpy(dest, path.c_str(), path.size() + 1);
  return 0;
}

int Wini::showHelp(InstallerUI*) {
  char url[kHelpUrlBuffer] = {};
  if (getInstallHelpUrl(url, sizeof url) != 0 || !url[0]) {
    logDebug("WARNING: No help url is specified in the installation!");
    return 0;
  }
  return plat::shellOpen(url) ? 1 : 0;
}

int Wini::payloadFile(const char* alias, int* size, TUtils::RefBuffer<unsigned char>* buffer,
                      unsigned char* md5) {
  return payloadFileByAlias(alias, size, buffer, md5);
}

int Wini::payloadFileBytes(const char* alias, std::string_view* bytes,
                           TUtils::RefBuffer<unsigned char>* hold, unsigned char* md5) {
  return payloadBytesByAlias(alias, bytes, hold, md5);
}

int Wini::findPayloadEntry(const char* alias) const { return payloadAliasEntry(alias); }
