#include "actions/JournalCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "actions/PathKey.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/ReadUninstallString.h"
#include "actions/wini/RegisteredLogDigest.h"
#include "engine/RunJournal.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/MadeTime.h"
#include "plat/SharedFile.h"
#include "tutils/PXML.h"

namespace {

const char kRunFilePrefix[] = "tninstall-run-";
const char kRunFileSuffix[] = ".tmp";
// Where an install script names its product (the engine's own path to it).
const char kFullNamePath[] = "QuillGroupInstallation/Desc/ProductDesc/Fullname";
// The largest install script read to find its product's name.
constexpr size_t kScriptReadLimit = 4u << 20;

std::string withBackslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The folder part of a path ("" when it has none).
std::string folderOf(const std::string& path) {
  const std::string unified = withBackslashes(path);
  const size_t sep = unified.find_last_of('\\');
  return sep == std::string::npos ? std::string() : unified.substr(0, sep);
}

// The parts of a path below its drive's root ("C:\a\b" -> a, b).
std::vector<std::string> partsOf(const std::string& path) {
  std::vector<std::string> parts;
  const std::string unified = withBackslashes(path);
  size_t from = 3;
  while (from <= unified.size()) {
    const size_t sep = unified.find('\\', from);
    const size_t end = sep == std::string::npos ? unified.size() : sep;
    if (end > from) parts.push_back(unified.substr(from, end - from));
    if (sep == std::string::npos) break;
    from = sep + 1;
  }
  return parts;
}

bool isActionLog(const std::string& path);

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The fault of a full path of the machine's drives (not necessarily existing).
std::string machinePathFault(const std::string& raw) {
  const std::string path = withBackslashes(raw);
  if (path.empty()) return "an empty path";
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20) return "a control character in \"" + raw + "\"";
  }
  if (path.compare(0, 2, "\\\\") == 0) return "a network path \"" + raw + "\"";
  if (path.size() < 3 || !isLetter(path[0]) || path[1] != ':' || path[2] != '\\') {
    return "not a full path \"" + raw + "\"";
  }
  if (path[0] == 'Z' || path[0] == 'z') return "a path of the host's root \"" + raw + "\"";
  const std::vector<std::string> parts = partsOf(path);
  if (parts.empty()) return "a drive's root \"" + raw + "\"";
  for (const std::string& part : parts) {
    if (part == "." || part == "..") return "a relative part in \"" + raw + "\"";
  }
  if (plat::isKnownFolder(path)) return "a folder of the machine \"" + raw + "\"";
  return std::string();
}

// The fault of a path as one of the run's own temporary files.
std::string ownFileFault(const std::string& path, const RunJournal& journal) {
  const std::string unified = withBackslashes(path);
  const size_t sep = unified.find_last_of('\\');
  if (sep == std::string::npos) return "not a temporary file of the run \"" + path + "\"";
  const std::string name = unified.substr(sep + 1);
  const std::string stem = std::string(kRunFilePrefix) + journal.id() + "-";
  const size_t suffix = sizeof kRunFileSuffix - 1;
  bool named = !journal.id().empty() && pathKey(folderOf(path)) == pathKey(RunJournal::folder()) &&
               name.size() > stem.size() + suffix && name.compare(0, stem.size(), stem) == 0 &&
               name.compare(name.size() - suffix, suffix, kRunFileSuffix) == 0;
  for (size_t i = stem.size(); named && i < name.size() - suffix; ++i) {
    named = name[i] >= '0' && name[i] <= '9';
  }
  if (!named) return "not a temporary file of the run \"" + path + "\"";
  if (plat::isLink(path) || (plat::exists(path) && plat::isDirectory(path))) {
    return "not a plain file \"" + path + "\"";
  }
  return std::string();
}

// The logs the journal names (FINAL, UNINSTALL) and their folders.
void logsOf(const RunJournal& journal, std::vector<std::string>* files,
            std::vector<std::string>* folders) {
  for (const RunJournal::Entry& entry : journal.entries()) {
    if (entry.empty()) continue;
    if (entry[0] == RunJournal::kFinal) {
      // The log and the backup file (the digests after them name no path).
      for (size_t i = 1; i < entry.size() && i <= 2; ++i) {
        if (!entry[i].empty()) files->push_back(entry[i]);
      }
      if (entry.size() > 1 && !entry[1].empty()) folders->push_back(folderOf(entry[1]));
    } else if (entry[0] == RunJournal::kUninstall && entry.size() >= 2) {
      files->push_back(entry[1]);
      folders->push_back(folderOf(entry[1]));
    }
  }
}

// Whether the file is the uninstall copy of an install script: its root element is the
// installation's, within the first bytes.
bool isInstallScript(const std::string& path) {
  static const char kRoot[] = "<QuillGroupInstallation";
  constexpr size_t kLookedAt = 16384;
  plat::FileHandle file(plat::openSharedFileForReading(path.c_str(), nullptr));
  if (!file) return false;
  std::string head(kLookedAt, '\0');
  head.resize(std::fread(&head[0], 1, head.size(), file.get()));
  return head.find(kRoot) != std::string::npos;
}

// A file that holds anything and is a backup file, an action log or an install script: what the
// runs delete beside a log.
bool isFileOfProductKind(const std::string& path) {
  return !plat::exists(path) || plat::fileSize(path) == 0 || isBackupFile(path.c_str()) ||
         isActionLog(path) || isInstallScript(path);
}

std::string removeFault(const std::string& path, const std::vector<std::string>& logs,
                        const std::vector<std::string>& logFolders, const RunJournal& journal) {
  // The run's own temporary files go with it.
  if (ownFileFault(path, journal).empty()) return std::string();
  bool named = false;
  for (const std::string& log : logs) named = named || pathKey(log) == pathKey(path);
  for (const std::string& folder : logFolders) {
    named = named || pathKey(folder) == pathKey(folderOf(path));
  }
  if (!named) return "a file outside the product's log folder \"" + path + "\"";
  // Whatever it is named as, only what the uninstallation deletes last: the log, the backup file
  // and the uninstall copy of the script (or nothing, once deleted).
  if (!isFileOfProductKind(path)) {
    return "a file beside the log that is no file of the product \"" + path + "\"";
  }
  return std::string();
}

std::string removeDirFault(const std::string& levels, const std::string& folder,
                           const std::vector<std::string>& logFolders) {
  std::string fault = machinePathFault(folder);
  if (!fault.empty()) return fault;
  if (plat::isLink(folder) || plat::crossesLinkedFolder(folder.c_str())) {
    return "a folder reached through a link \"" + folder + "\"";
  }
  bool above = false;
  for (const std::string& logFolder : logFolders) above = above || pathIsWithin(logFolder, folder);
  if (!above) return "a folder that holds no log of the product \"" + folder + "\"";
  const size_t depth = partsOf(folder).size();
  if (levels.empty() || levels.size() > 4 ||
      levels.find_first_not_of("0123456789") != std::string::npos ||
      static_cast<size_t>(std::stoi(levels)) > depth) {
    return "a count of folders \"" + levels + "\" that does not fit \"" + folder + "\"";
  }
  return std::string();
}

// The product an install script names (its full name), or "" when the file is none.
std::string scriptProduct(const std::string& path) {
  plat::FileHandle file(plat::openSharedFileForReading(path.c_str(), nullptr));
  if (!file) return std::string();
  const int64_t size = plat::fileSize(path);
  if (size <= 0 || static_cast<uint64_t>(size) > kScriptReadLimit) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  text.resize(std::fread(&text[0], 1, text.size(), file.get()));
  if (text.find('\0') != std::string::npos) return std::string();
  PXML script;
  script.parse(text.c_str());
  const int index = script.findPath(kFullNamePath, -1);
  if (index < 0 || !script.elementAt(index).text) return std::string();
  return script.elementAt(index).text;
}

// The fault of a log as an action log of the journal's product, where it exists: an action log
// (its two header lines, then the format line or the variables block) whose first line names the
// uninstall copy of the script, which, where it holds anything, is the product's; no other
// product's registration names it. The second header line, the backup file's place, goes to
// *backup.
std::string productLogFault(const std::string& log, const std::string& product,
                            std::string* backup) {
  if (!plat::exists(log)) return std::string();
  plat::FileHandle file(plat::openSharedFileForReading(log.c_str(), nullptr));
  std::string script;
  if (!file || !isActionLog(log) || !readActionLogLine(file.get(), &script) ||
      !readActionLogLine(file.get(), backup) || !productPathFault(script).empty()) {
    return "not an action log \"" + log + "\"";
  }
  if (plat::exists(script) && plat::fileSize(script) > 0 && scriptProduct(script) != product) {
    return "an action log of another product \"" + log + "\"";
  }
  for (const std::string& registering : productsRegisteringLog(log)) {
    if (pathKey(registering) != pathKey(product)) {
      return "the action log of " + registering + " \"" + log + "\"";
    }
  }
  return std::string();
}

// The fault of a backup file's place, where it holds anything: a backup file.
std::string backupPlaceFault(const std::string& backup) {
  if (backup.empty() || !plat::exists(backup) || plat::fileSize(backup) == 0 ||
      isBackupFile(backup.c_str())) {
    return std::string();
  }
  return "not a backup file \"" + backup + "\"";
}

// The fault of a "FINAL" entry's files, where they exist: the log an action log of the journal's
// product whose header names that backup file, the backup a backup file.
std::string finalFilesFault(const std::string& log, const std::string& backup,
                            const std::string& product) {
  std::string named;
  std::string fault = log.empty() ? std::string() : productLogFault(log, product, &named);
  if (fault.empty() && plat::exists(log) && named != backup) {
    fault = "not the action log of this run \"" + log + "\"";
  }
  return fault.empty() ? backupPlaceFault(backup) : fault;
}

// The fault of the log an "UNINSTALL" entry names: the log the product's registration names, or,
// once the product is unregistered (the uninstallation's commit), an action log of the product
// where it is still there.
std::string uninstallLogFault(const std::string& log, const std::string& product) {
  std::string command;
  if (readUninstallValue(product.c_str(), u"UninstallString", &command, 0)) {
    if (!commandNamesLog(command, log)) {
      return "a log that the registration of " + product + " does not name \"" + log + "\"";
    }
    return std::string();
  }
  std::string backup;
  return productLogFault(log, product, &backup);
}

// Whether the file begins as an action log does: its two header lines, full paths, then the
// format line or the variables block.
bool isActionLog(const std::string& path) {
  plat::FileHandle file(plat::openSharedFileForReading(path.c_str(), nullptr));
  std::string script, backup, third;
  if (!file || !readActionLogLine(file.get(), &script) || !readActionLogLine(file.get(), &backup) ||
      !readActionLogLine(file.get(), &third)) {
    return false;
  }
  const ActionLogRecordKind kind = parseActionLogRecord(third).kind;
  return machinePathFault(script).empty() && !backup.empty() &&
         (kind == kRecordLogFormat || kind == kRecordNumVars);
}

// The files and links the action logs among the run's own files name (FILE and SHORTCUT records):
// what the earlier installation a run removed had made, which alone its saved files may be.
std::unordered_set<std::string> filesOfRunLogs(const RunJournal& journal) {
  std::unordered_set<std::string> named;
  for (const std::string& path : journal.filesOfRun()) {
    if (!isActionLog(path)) continue;
    plat::FileHandle file(plat::openSharedFileForReading(path.c_str(), nullptr));
    std::string line;
    while (file && readActionLogLine(file.get(), &line)) {
      const ActionLogRecord record = parseActionLogRecord(line);
      if (record.kind == kRecordFile && !record.path.empty()) named.insert(pathKey(record.path));
      if (record.kind == kRecordShortcut) {
        const size_t tab = record.rest.find('\t');
        if (tab != std::string::npos) named.insert(pathKey(record.rest.substr(tab + 1)));
      }
    }
  }
  return named;
}

// The fault of the saved files of a "SAVED" entry: each must be a file the run's logs name, a file
// of the product.
std::string savedFilesFaultOf(const std::string& backupPath, const RunJournal& journal) {
  BackupFile backup;
  if (backup.openRead(backupPath.c_str()) != 0) return std::string();
  const std::vector<std::string> saved = backup.savedPaths();
  backup.close();
  if (saved.empty()) return std::string();
  const std::unordered_set<std::string> named = filesOfRunLogs(journal);
  for (const std::string& path : saved) {
    std::string fault = productPathFault(path);
    if (fault.empty() && named.count(pathKey(path)) == 0) {
      fault = "a saved file that no action log of the run names \"" + path + "\"";
    }
    if (!fault.empty()) return fault;
  }
  return std::string();
}

// The fault of an "ASIDE" entry: what is set aside is an action log or a backup file of the
// product, and so is the file its copy goes back over, where one is there.
std::string asideFault(const std::string& file, const std::string& copy) {
  // An empty file holds nothing to lose (a power cut may leave one where a file was renamed).
  auto logOrBackup = [](const std::string& path) {
    return plat::fileSize(path) == 0 || isActionLog(path) || isBackupFile(path.c_str());
  };
  if (plat::exists(copy) && !logOrBackup(copy)) {
    return "a copy that is neither an action log nor a backup file \"" + copy + "\"";
  }
  if (plat::exists(file) && !logOrBackup(file)) {
    return "a file that is neither an action log nor a backup file \"" + file + "\"";
  }
  return std::string();
}

// An entry of the format before entries noted the digests of their files: what lies at its path
// cannot be told from the file the run meant.
const char kEarlierVersion[] =
    "an entry of an earlier version of the installer, which does not say which file it names";

// The fault of a noted digest that is none: 32 lowercase hexadecimal digits, or empty (nothing was
// there).
std::string digestFieldFault(const std::string& noted) {
  if (noted.empty() ||
      (noted.size() == 32 && noted.find_first_not_of("0123456789abcdef") == std::string::npos)) {
    return std::string();
  }
  return "a digest that is none \"" + noted + "\"";
}

// The fault of the file at a path an entry names with the digest it noted of it, where a file is
// there: another file than the one noted (other bytes: written or put there since), or one where
// the run noted none.
std::string notedFileFault(const std::string& path, const std::string& noted) {
  if (!plat::exists(path)) return std::string();
  if (noted.empty()) return "a file where the run found none \"" + path + "\"";
  if (fileDigestOf(path) != noted)
    return "another file than the one the run noted \"" + path + "\"";
  return std::string();
}

}  // namespace

std::string productPathFault(const std::string& path) {
  std::string fault = machinePathFault(path);
  if (!fault.empty()) return fault;
  if (plat::isLink(path) || plat::crossesLinkedFolder(path.c_str())) {
    return "a path through a symbolic link \"" + path + "\"";
  }
  if (plat::exists(path) && plat::isDirectory(path)) return "a folder \"" + path + "\"";
  return std::string();
}

std::string journalFault(const RunJournal& journal) {
  const std::vector<RunJournal::Entry>& entries = journal.entries();
  if (entries.empty()) return "it names no run";
  if (!journal.namesRun()) return "its first line names no run";
  std::vector<std::string> logs, logFolders;
  logsOf(journal, &logs, &logFolders);
  for (size_t i = 1; i < entries.size(); ++i) {
    const RunJournal::Entry& entry = entries[i];
    const std::string& word = entry.empty() ? std::string() : entry[0];
    const size_t fields = entry.size();
    std::string fault;
    if (word == RunJournal::kLog) {
      // Its place, where the entry names one (a journal of an earlier version names none).
      fault = fields == 2 || fields == 3 ? ownFileFault(entry[1], journal) : "a wrong entry";
      if (fault.empty() && fields == 3 && !entry[2].empty()) fault = productPathFault(entry[2]);
    } else if (word == RunJournal::kBackup) {
      fault = fields == 2 ? ownFileFault(entry[1], journal) : "a wrong entry";
    } else if (word == RunJournal::kSaved) {
      fault = fields != 4 || entry[1].empty() ? "a wrong entry" : ownFileFault(entry[2], journal);
      if (fault.empty()) fault = ownFileFault(entry[3], journal);
    } else if (word == RunJournal::kAside) {
      fault = fields == 3 ? productPathFault(entry[1]) : "a wrong entry";
      if (fault.empty()) fault = ownFileFault(entry[2], journal);
      if (fault.empty()) fault = asideFault(entry[1], entry[2]);
    } else if (word == RunJournal::kPlaces) {
      if (fields != 3) fault = "a wrong entry";
      for (size_t f = 1; fault.empty() && f < fields; ++f) {
        if (!entry[f].empty()) fault = productPathFault(entry[f]);
      }
    } else if (word == RunJournal::kFinal) {
      fault = fields == 3 ? kEarlierVersion : fields != 5 ? "a wrong entry" : "";
      for (size_t f = 1; fault.empty() && f <= 2; ++f) {
        if (!entry[f].empty()) fault = productPathFault(entry[f]);
        if (fault.empty()) fault = digestFieldFault(entry[f + 2]);
      }
      if (fault.empty()) fault = finalFilesFault(entry[1], entry[2], journal.product());
    } else if (word == RunJournal::kUninstall) {
      fault = fields == 2 ? kEarlierVersion : fields != 3 ? "a wrong entry" : "";
      if (fault.empty()) fault = productPathFault(entry[1]);
      if (fault.empty()) fault = digestFieldFault(entry[2]);
      if (fault.empty()) fault = uninstallLogFault(entry[1], journal.product());
      if (fault.empty()) fault = notedFileFault(entry[1], entry[2]);
    } else if (word == RunJournal::kRemove) {
      fault = fields == 2 ? kEarlierVersion : fields != 3 ? "a wrong entry" : "";
      if (fault.empty()) fault = productPathFault(entry[1]);
      if (fault.empty()) fault = digestFieldFault(entry[2]);
      if (fault.empty()) fault = removeFault(entry[1], logs, logFolders, journal);
      if (fault.empty()) fault = notedFileFault(entry[1], entry[2]);
    } else if (word == RunJournal::kRemoveDir) {
      fault = fields == 3 ? removeDirFault(entry[1], entry[2], logFolders) : "a wrong entry";
    } else if (word == RunJournal::kRegister) {
      if (fields != 3) fault = "a wrong entry";
    } else if (word == RunJournal::kUndone || word == RunJournal::kReplayed) {
      if (fields != 1) fault = "a wrong entry";
    } else if (word == RunJournal::kStarted) {
      if (fields != 1 || journal.kind() != RunJournal::kRelaunchRun) fault = "a wrong entry";
    } else {
      fault = "an entry the installer does not write";
    }
    if (!fault.empty()) return "line " + std::to_string(i + 1) + " (" + word + "): " + fault;
  }
  // What lies at the places the last "FINAL" entry names, which a roll-back would replay and take
  // away, is the run's own.
  if (journal.has(RunJournal::kFinal)) {
    for (const size_t field : {size_t{1}, size_t{2}}) {
      const std::string fault = finalPlaceFault(entries, journal.path(), field);
      if (!fault.empty()) return std::string(RunJournal::kFinal) + ": " + fault;
    }
  }
  return std::string();
}

std::string finalPlaceFault(const std::vector<RunJournal::Entry>& entries,
                            const std::string& journalPath, size_t field) {
  std::vector<const RunJournal::Entry*> finals;
  const RunJournal::Entry* temp = nullptr;
  const char* const tempWord = field == 1 ? RunJournal::kLog : RunJournal::kBackup;
  for (const RunJournal::Entry& entry : entries) {
    if (!entry.empty() && entry[0] == RunJournal::kFinal) finals.push_back(&entry);
    if (!entry.empty() && entry[0] == tempWord) temp = &entry;
  }
  if (finals.empty() || finals.back()->size() <= field) return std::string();
  const std::string& place = (*finals.back())[field];
  if (place.empty() || !plat::exists(place)) return std::string();
  // Not moved yet: what lies at the place is not the run's, and nothing takes it for the run's.
  if (temp && temp->size() > 1 && !(*temp)[1].empty() && plat::exists((*temp)[1])) {
    return std::string();
  }
  const std::string now = fileDigestOf(place);
  bool noted = false;
  for (const RunJournal::Entry* entry : finals) {
    noted = noted || (entry->size() == 5 && pathKey((*entry)[field]) == pathKey(place) &&
                      !now.empty() && (*entry)[field + 2] == now);
  }
  if (!noted) return "a file the run did not put there \"" + place + "\"";
  int64_t began = 0, made = 0;
  if (plat::getMadeTime(journalPath, &began) && plat::getMadeTime(place, &made) && made < began) {
    return "a file made before the run began \"" + place + "\"";
  }
  return std::string();
}

std::string unnamedFinalLogFault(const std::string& log, const std::string& product,
                                 std::string* backup) {
  backup->clear();
  std::string fault = productPathFault(log);
  if (fault.empty() && !plat::exists(log)) fault = "no file \"" + log + "\"";
  if (fault.empty()) fault = productLogFault(log, product, backup);
  if (fault.empty() && !backup->empty()) fault = productPathFault(*backup);
  return fault.empty() ? backupPlaceFault(*backup) : fault;
}

std::string savedFilesFault(const RunJournal& journal) {
  for (const RunJournal::Entry& entry : journal.entriesOf(RunJournal::kSaved)) {
    if (entry.size() != 4) continue;
    const std::string fault = savedFilesFaultOf(entry[2], journal);
    if (!fault.empty()) return "a SAVED entry: " + fault;
  }
  return std::string();
}
