// The clean-up log dialogs: "CleanupDetails" lists what the installs clean-up log still names, and
// "InstallationCleanup" removes it: files, then folders (last listed first), then environment
// variables. What cannot be removed stays in the log for the next clean-up; items that need manual
// work stay there too.
//
// The log itself goes only once its items are done, so a clean-up that is cut short leaves it for
// the next one. Its own folder, which the log names as well, is therefore removed after the log.
// Nothing is deleted through a folder that is a symbolic link.
#include <cmath>
#include <string>

#include "engine/CleanupLog.h"
#include "engine/Installer.h"
#include "engine/ReportList.h"
#include "plat/Env.h"
#include "plat/FileOps.h"
#include "plat/SharedFile.h"
#include "tutils/AsciiChars.h"
#include "tutils/FileSystem.h"
#include "engine/InstallerUI.h"

namespace {

constexpr int kFlushEvery = 32;

bool flushAt(int index) { return index % kFlushEvery == kFlushEvery - 1; }

// ceil(k / total * 100), in single precision as the progress always was.
int percentDone(int k, int total) {
  const float share = static_cast<float>(k) / static_cast<float>(total) * 100.0f;
  return static_cast<int>(std::ceil(share));
}

// A folder path without its trailing separators, "/" as "\", ASCII letters in lower case.
std::string folderKey(const char* path) {
  std::string key = path ? path : "";
  for (char& c : key) c = c == '/' ? '\\' : TUtils::asciiLower(c);
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

}  // namespace

void Installer::showCleanupLog(InstallerUI* ui) {
  if (!ui) return;
  CleanupLog log;
  if (log.read() != 0) {
    ui->addLogLine("ERROR: Could not read cleanup log", true);
    return;
  }
  showCleanupGroup(ui, "Files:", log.list(CleanupLog::kFile), CleanupLog::kFile);
  showCleanupGroup(ui, "Directories:", log.list(CleanupLog::kDir), CleanupLog::kDir);
  showCleanupGroup(ui, "Environment variables:", log.list(CleanupLog::kEnv), CleanupLog::kEnv);
  showCleanupGroup(ui, "Unknown items (manual cleanup required):", log.list(CleanupLog::kUnknown),
                   CleanupLog::kUnknown);
}

void Installer::showCleanupGroup(InstallerUI* ui, const char* title,
                                 const PArray<TUtils::CharString>& items, int type) {
  if (!ui || !title) return;
  bool any = false;
  for (int i = 0; i < items.count(); ++i) {
    const char* text = items.at(i).text() ? items.at(i).text() : "";
    bool show = false;
    switch (type) {
      case CleanupLog::kUnknown:
        show = true;
        break;
      case CleanupLog::kFile:
      case CleanupLog::kDir:
        show = TUtils::fileExists(text);
        break;
      case CleanupLog::kEnv:
        show = plat::getEnv(text).has_value();
        break;
      default:
        logDebug("WARNING: Invalid show group type: %d", type);
        break;
    }
    if (!show) continue;
    if (!any) ui->addLogLine(title, true);
    any = true;
    ui->addLogLine(text, flushAt(i));
  }
  if (any) ui->addLogLine("", true);
}

int Installer::processCleanupLog(InstallerUI* ui) {
  cleanupLog.clear();
  if (cleanupLog.read() != 0) return 0;
  const TUtils::CharString logPath = cleanupLogPath();
  const std::string logFile = logPath.text() ? logPath.text() : "";
  const std::string logFolder = folderKey(logFile.substr(0, logFile.find_last_of("\\/")).c_str());

  CleanupLog remaining;
  bool rewrite = false;
  auto show = [ui](const std::string& text, bool flush) {
    if (ui) ui->addLogLine(text.c_str(), flush);
  };
  auto flush = [ui]() {
    if (ui) ui->addLogLine(nullptr, true);
  };
  auto pump = [ui]() {
    if (ui) ui->pumpEventsNow();
  };
  auto report = [this](const std::string& text) {
    if (reportList) reportList->addLine(text.c_str());
  };
  // An entry below a folder that is a symbolic link is never acted on: what the link leads to is
  // not the log's. Such an entry is reported and stays in the log.
  auto throughLink = [&](const char* path) {
    if (!plat::crossesLinkedFolder(path)) return false;
    logDebug("ERROR: Cleanup refused for %s: a folder above it is a symbolic link", path);
    return true;
  };
  constexpr const char* kLinkedFolder = ": a folder above it is a symbolic link";
  // Removes a folder; false when it still exists afterwards (reported and kept in the log).
  auto removeFolder = [&](const char* path) {
    const bool linked = throughLink(path);
    if (!linked && (TUtils::removeDirectory(path) == 0 || !plat::exists(path))) return true;
    report(std::string("FAILED to remove ") + path + (linked ? kLinkedFolder : ""));
    remaining.addDir(path);
    rewrite = true;
    return false;
  };

  const PArray<TUtils::CharString>& unknown = cleanupLog.list(CleanupLog::kUnknown);
  for (int i = 0; i < unknown.count(); ++i) {
    rewrite = true;
    remaining.addUnknown(unknown.at(i).text());
    show(std::string("Unknown action ") + unknown.at(i).text(), flushAt(i));
  }

  const PArray<TUtils::CharString>& files = cleanupLog.list(CleanupLog::kFile);
  const PArray<TUtils::CharString>& folders = cleanupLog.list(CleanupLog::kDir);
  const PArray<TUtils::CharString>& variables = cleanupLog.list(CleanupLog::kEnv);
  const int total = files.count() + folders.count() + variables.count();
  int k = 0;
  auto progress = [&]() {
    ++k;
    if (ui) ui->setOverallProgress(percentDone(k, total));
  };

  for (int i = 0; i < files.count(); ++i) {
    const char* path = files.at(i).text();
    pump();
    std::string line;
    if (throughLink(path)) {
      line = std::string("FAILED to delete ") + path + kLinkedFolder;
      remaining.addFile(path);
      rewrite = true;
      report(line);
    } else if (TUtils::deleteFile(path) == 0) {
      line = std::string("Delete ") + path;
    } else if (plat::exists(path)) {
      line = std::string("FAILED to delete ") + path;
      remaining.addFile(path);
      rewrite = true;
      report(line);
    } else {
      line = std::string("Missing ") + path;
    }
    progress();
    show(line, flushAt(i));
  }
  flush();

  const char* logOwnFolder = nullptr;
  for (int i = folders.count() - 1; i >= 0; --i) {
    const char* path = folders.at(i).text();
    pump();
    if (!logFolder.empty() && folderKey(path) == logFolder) {
      logOwnFolder = path;  // removed after the log
    } else {
      removeFolder(path);
    }
    progress();
  }
  flush();

  for (int i = 0; i < variables.count(); ++i) {
    const char* name = variables.at(i).text();
    pump();
    std::string line;
    if (!applyEnvironmentAction(name, nullptr, 4, nullptr, ui, false)) {
      line = std::string("FAILED to remove ") + name;
      report(line);
      remaining.addEnv(name);
      rewrite = true;
    }
    progress();
    show(line, flushAt(i));
  }
  flush();

  if (!rewrite && TUtils::deleteFile(logFile.c_str()) != 0 && ui) {
    const std::string line = "FAILED to remove cleanup log " + logFile;
    show(line, true);
    report(line);
  }
  if (logOwnFolder) {
    if (rewrite) {
      remaining.addDir(logOwnFolder);  // the log stays in it
    } else {
      removeFolder(logOwnFolder);
    }
  }
  if (rewrite && remaining.write() != 0) {
    logDebug("ERROR: Unable to write cleanup log (%s)", logFile.c_str());
  }
  return 0;
}
