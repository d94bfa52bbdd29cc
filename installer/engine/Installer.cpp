/*
 * Supplies the engine's construction, debug logging, run-state accessors and dialog searches, plus
 * fallback bodies for operations that a derived engine overrides. Payload reads funnel through the
 * virtual payloadFile, so overriding that one method serves both readPayloadFile and
 * payloadFileBytes; the body here makes both fail with empty results. runPreUninstallOnce likewise
 * reaches the script through the virtual runActions.
 */
#include "engine/Installer.h"

#include <cstdarg>

#include "engine/FormatText.h"
#include "engine/ReportList.h"
#include "engine/TextCut.h"
#include "tutils/PConsole.h"
#include "tutils/SystemInfo.h"

// reportList takes its pointer from ownedReportList, which works because the header declares
// ownedReportList first and members are initialised in declaration order.
Installer::Installer()
    : fileSets(kBlankFileSets, FileSetRecord(), -1),
      files(kBlankFiles, InstallFileRecord(), -1),
      ownedReportList(std::make_unique<ReportList>()),
      reportList(ownedReportList.get()),
      conditionBuffer(kConditionBufferStep, '\0') {}

// Defined here because the header only forward-declares ReportList, and unique_ptr needs the
// complete type to delete it.
Installer::~Installer() = default;

void Installer::logDebug(const char* format, ...) const {
  if (!debugLog) return;
  va_list args;
  va_start(args, format);
  std::string line = formatToString(format, args);
  va_end(args);
  // The finished line goes through "%s" so that a percent sign in it is not read as a format
  // again.
  debugLog->logLine("%s", line.c_str());
}

// --- Run state and plain operations ---

int Installer::setInstallerDir(const char* path) {
  if (!path) return 1;
  installerDir = path;
  return 0;
}

int Installer::getInstallerDir(char* dest, int size) {
  if (!dest || size < 1) return 1;
  // An empty path counts as unset, so setInstallerDir("") brings back the process directory.
  if (!installerDir.empty()) {
    copyCut(dest, installerDir.c_str(), size);
  } else {
    char folder[PathText::kSize] = {};
    TUtils::getProcessDirectory(folder, sizeof folder);
    copyCut(dest, folder, size);
  }
  return 0;
}

int Installer::setRunState(int state) {
  runState = state;
  return 0;
}

int Installer::firstRegularDialog() const {
  for (int i = 0; i < dialogs.count(); ++i) {
    if (!(dialogs.at(i).flags & kDialogBadFinish)) return i;
  }
  return -1;
}

// With flags {0, 0, kDialogBadFinish}, this gives 1 and firstRegularDialog gives 0.
int Installer::lastRegularDialog() const {
  for (int i = dialogs.count() - 1; i >= 0; --i) {
    if (!(dialogs.at(i).flags & kDialogBadFinish)) return i;
  }
  return -1;
}

int Installer::lastRegularSubDialog() const {
  int last = lastRegularDialog();
  if (last < 0) return -1;
  const DialogSpec& dialog = dialogs.at(last);
  if (!dialog.hasSubDialogs()) return -1;
  for (int i = dialog.subDialogs.count() - 1; i >= 0; --i) {
    if (!(dialog.subDialogs.at(i).flags & kDialogBadFinish)) return i;
  }
  return -1;
}

int Installer::runPreUninstallOnce(InstallerUI* ui) {
  if (!preUninstallDone) {
    // Set before the actions run, so a nested call, or a later one after an exception, does not
    // run them again.
    preUninstallDone = 1;
    runActions(ui, "PreUninstall");
  }
  return 0;
}

// --- Payload ---

TUtils::RefBuffer<unsigned char> Installer::readPayloadFile(const char* alias, int* size) {
  TUtils::RefBuffer<unsigned char> buffer;
  int length = 0;
  // A failed read may have left something in the buffer; releasing it makes the size below 0.
  if (payloadFile(alias, &length, &buffer, nullptr) != 0) buffer.release();
  if (size) *size = buffer.data ? length : 0;
  return buffer;
}

int Installer::payloadFile(const char*, int* size, TUtils::RefBuffer<unsigned char>*,
                           unsigned char*) {
  if (size) *size = 0;
  return -1;
}

int Installer::payloadFileBytes(const char* alias, std::string_view* bytes,
                                TUtils::RefBuffer<unsigned char>* hold, unsigned char* md5) {
  int length = 0;
  if (bytes) *bytes = {};
  if (!hold || payloadFile(alias, &length, hold, md5) != 0) return -1;
  // The view points into hold's buffer, so hold must outlive it.
  if (bytes) *bytes = {reinterpret_cast<const char*>(hold->data), static_cast<size_t>(length)};
  return 0;
}

int Installer::runActions(InstallerUI*, const char* tag) { return tag ? 0 : -1; }

// --- Operating-system operations: what an engine without the Windows part answers ---

int Installer::uninstallOtherProduct(InstallerUI*, const char*, const char*, bool) { return -1; }

bool Installer::isAppInstalled(const char*, int) { return false; }

int Installer::findInstalledApps(PArray<TUtils::CharString>*, const char*, const char*, int) {
  return 0;
}

bool Installer::runAppUninstaller(const char*, int, InstallerUI*, const char*) { return true; }

bool Installer::registerUninstallEntry() { return true; }

bool Installer::removeUninstallEntry(const char*) { return true; }

void Installer::onFileInstalled(const char*, const InstallFileRecord&) {}

bool Installer::getAppUninstallLog(const char*, char*, int) { return false; }
