#include "engine/RunJournal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Lookup3.h"
#include "engine/RelaunchCopies.h"
#include "engine/SystemErrorText.h"
#include "tutils/MD5.h"
#include "plat/DiskSync.h"
#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/SharedFile.h"
#include "plat/StreamFile.h"
#include "tutils/TreeRemoval.h"

const char RunJournal::kRun[] = "RUN";
const char RunJournal::kLog[] = "LOG";
const char RunJournal::kBackup[] = "BACKUP";
const char RunJournal::kFinal[] = "FINAL";
const char RunJournal::kPlaces[] = "PLACES";
const char RunJournal::kSaved[] = "SAVED";
const char RunJournal::kAside[] = "ASIDE";
const char RunJournal::kRegister[] = "REGISTER";
const char RunJournal::kUndone[] = "UNDONE";
const char RunJournal::kUninstall[] = "UNINSTALL";
const char RunJournal::kRemove[] = "REMOVE";
const char RunJournal::kRemoveDir[] = "REMOVEDIR";
const char RunJournal::kReplayed[] = "REPLAYED";
const char RunJournal::kStarted[] = "STARTED";

namespace {

const char kJournalPrefix[] = "tninstall-run-";
const char kJournalSuffix[] = ".tmp";
// The end of the name of a journal set aside: no run takes it over, and its id stays taken.
const char kSetAsideSuffix[] = ".kept";
// The installer's own folder in the common application data folder (that of the clean-up log),
// and its folder of the runs' journals and temporary files.
const char kRunsFolder[] = "\\QuillGroup\\installer-runs";
// The random part of a journal's name (createTempFile's).
constexpr size_t kIdLength = 6;
// Attempts at making a journal that another run did not take away meanwhile, and at finding a free
// name for a temporary file.
constexpr int kAttempts = 8;
constexpr int kTempNameAttempts = 1000;

const char* const kKindWords[] = {"install", "uninstall", "relaunch"};

bool holdsSeparator(const std::string& field) {
  return field.find_first_of("\t\r\n") != std::string::npos;
}

std::string nameOf(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// A journal's name: the prefix, the id and the suffix (that of a journal, or of one set aside).
bool isJournalName(const std::string& name, const char* suffixText = kJournalSuffix) {
  const size_t prefix = sizeof kJournalPrefix - 1;
  const size_t suffix = std::strlen(suffixText);
  return name.size() == prefix + kIdLength + suffix &&
         name.compare(0, prefix, kJournalPrefix) == 0 &&
         name.compare(name.size() - suffix, suffix, suffixText) == 0 &&
         name.find('-', prefix) == std::string::npos;
}

// The journals in the folder of runs whose names end in that suffix (Windows paths).
std::vector<std::string> journalsEndingIn(const char* suffix) {
  const std::string folder = RunJournal::folder();
  std::vector<plat::DirEntry> found;
  std::vector<std::string> paths;
  if (!plat::listDirectory(folder, std::string(kJournalPrefix) + "*" + suffix, found)) {
    return paths;
  }
  for (const plat::DirEntry& entry : found) {
    if (!entry.isDirectory && isJournalName(entry.name, suffix)) {
      paths.push_back(folder + "\\" + entry.name);
    }
  }
  return paths;
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}

// The entries of a journal's text: its whole lines (a last one without its LF was cut by a stop).
std::vector<RunJournal::Entry> wholeEntries(const std::string& text) {
  std::vector<RunJournal::Entry> entries;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    entries.push_back(splitFields(text.substr(from, end - from)));
  }
  return entries;
}

}  // namespace

const char* runKindWord(RunJournal::Kind kind) { return kKindWords[kind]; }

namespace {

void addToDigest(TUtils::MD5* context, const char* bytes, size_t count) {
  constexpr size_t kPiece = 1u << 30;
  for (size_t at = 0; at < count; at += kPiece) {
    TUtils::md5Update(context, bytes + at,
                      static_cast<uint32_t>(count - at < kPiece ? count - at : kPiece));
  }
}

std::string hexOf(TUtils::MD5* context) {
  unsigned char digest[16];
  TUtils::md5Final(digest, context);
  return TUtils::md5Hex(digest);
}

}  // namespace

std::string fileDigestOf(const std::string& path, const std::string& appended) {
  if (path.empty() || plat::isLink(path) || (plat::exists(path) && plat::isDirectory(path))) {
    return std::string();
  }
  plat::FileHandle file(plat::openFile(path, "rb"));
  if (!file) return std::string();
  TUtils::MD5 context;
  TUtils::md5Init(&context);
  char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;) {
    addToDigest(&context, block, n);
  }
  if (std::ferror(file.get())) return std::string();
  addToDigest(&context, appended.data(), appended.size());
  return hexOf(&context);
}

std::string bytesDigestOf(const std::string& bytes) {
  TUtils::MD5 context;
  TUtils::md5Init(&context);
  addToDigest(&context, bytes.data(), bytes.size());
  return hexOf(&context);
}

bool isSetAsideJournal(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos || !isJournalName(path.substr(sep + 1), kSetAsideSuffix)) {
    return false;
  }
  // The folder compared as the file system compares it, by its text: letters in any case, either
  // separator.
  std::string folder = path.substr(0, sep);
  std::string runs = RunJournal::folder();
  if (folder.size() != runs.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    const auto fold = [](char c) {
      return c == '/' ? '\\' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (fold(folder[i]) != fold(runs[i])) return false;
  }
  return true;
}

std::string runLineCheck(const std::string& kindWord, const std::string& product) {
  const std::string text = kindWord + '\t' + product;
  char digits[9] = {};
  std::snprintf(digits, sizeof digits, "%08x",
                static_cast<unsigned>(hashlittle(text.data(), text.size(), 0)));
  return digits;
}

void removeRelaunchJournal(const std::string& logCopy) {
  const size_t sep = logCopy.find_last_of("\\/");
  if (sep == std::string::npos) return;
  const std::string folder = nameOf(logCopy.substr(0, sep));
  const size_t prefix = std::strlen(kRelaunchFolderPrefix);
  if (folder.size() != prefix + kIdLength ||
      folder.compare(0, prefix, kRelaunchFolderPrefix) != 0) {
    return;
  }
  RunJournal journal;
  bool busy = false;
  const std::string path =
      RunJournal::folder() + "\\" + kJournalPrefix + folder.substr(prefix) + kJournalSuffix;
  if (journal.adopt(path, &busy) && journal.kind() == RunJournal::kRelaunchRun) journal.remove();
}

void removeRelaunchJournalAt(const std::string& path) {
  RunJournal journal;
  bool busy = false;
  if (!path.empty() && journal.adopt(path, &busy) && journal.kind() == RunJournal::kRelaunchRun) {
    journal.remove();
  }
}

RunJournal::~RunJournal() { release(); }

std::string RunJournal::folder() {
  return plat::knownFolder(plat::KnownFolder::ProgramData) + kRunsFolder;
}

bool RunJournal::prepareFolder(std::string* why) { return plat::makePrivateFolder(folder(), why); }

bool RunJournal::folderIsPrivate(std::string* why) {
  return plat::checkPrivateFolder(folder(), why);
}

bool RunJournal::begin(Kind kind, const std::string& product) {
  release();
  refusal_.clear();
  if (holdsSeparator(product)) return false;
  std::string why;
  if (!prepareFolder(&why)) {
    refusal_ = "The folder " + folder() + " cannot hold the run's journal: " + why;
    return false;
  }
  const std::string runs = folder();
  // Why the journal cannot be made or written, as the system words it (a full disk called so).
  const auto refuse = [&](unsigned error) {
    refusal_ =
        "The journal of the run cannot be written in " + runs + ": " + systemErrorText(error);
    return false;
  };
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string path = plat::createTempFile(runs, kJournalPrefix, kJournalSuffix);
    if (path.empty()) return refuse(plat::lastError());
    plat::FileHandle file(plat::openFile(path, "a+b"));
    // Another run that found the file before its lock was taken may have removed it as the empty
    // journal of a stopped run: then a new one is made.
    if (!file || !plat::lockStreamExclusive(file.get()) || !plat::isFileAtPath(file.get(), path)) {
      file.reset();
      continue;
    }
    const std::string name = nameOf(path);
    const std::string id = name.substr(sizeof kJournalPrefix - 1, kIdLength);
    // The id of a journal set aside, or of files a stopped run left, stays theirs.
    std::vector<plat::DirEntry> named;
    if (!plat::listDirectory(runs, std::string(kJournalPrefix) + id + "*", named) ||
        named.size() != 1) {
      plat::removeFile(path);
      file.reset();
      continue;
    }
    file_ = std::move(file);
    path_ = path;
    id_ = id;
    wholeEnd_ = 0;
    kind_ = kind;
    product_ = product;
    namesRun_ = true;
    entries_.clear();
    tempCount_ = 0;
    // The journal's name is on disk before the run's first change.
    if (note({kRun, runKindWord(kind), product, runLineCheck(runKindWord(kind), product)}) &&
        plat::syncFolderOf(path)) {
      return true;
    }
    const unsigned error = plat::winErrorFromErrno(errno);
    remove();
    return refuse(error);
  }
  return false;
}

bool RunJournal::adopt(const std::string& path, bool* busy) {
  if (busy) *busy = false;
  release();
  refusal_.clear();
  setAsidePath_.clear();
  const std::string name = nameOf(path);
  if (!isJournalName(name)) return false;
  if (plat::isLink(path)) {
    refusal_ = "it is a symbolic link";
    path_ = path;
    return false;
  }
  // Opened as it is, never made: a journal another run removed in the meantime stays gone.
  plat::FileHandle file(plat::openFile(path, "r+b"));
  if (!file) return false;
  std::string why;
  if (!plat::isPrivateFile(file.get(), path.c_str(), &why)) {
    if (!plat::exists(path)) return false;
    refusal_ = why;
    path_ = path;
    id_ = name.substr(sizeof kJournalPrefix - 1, kIdLength);
    return false;
  }
  if (!plat::lockStreamExclusive(file.get())) {
    if (plat::lastError() != plat::ERROR_LOCK_VIOLATION) return false;
    // A living run's: read, to tell whose it is, and let go.
    if (busy) *busy = true;
    readEntries(file.get());
    id_ = name.substr(sizeof kJournalPrefix - 1, kIdLength);
    return false;
  }
  // Taken over and removed by another run between the open and the lock.
  if (!plat::isFileAtPath(file.get(), path)) return false;
  if (!readEntries(file.get())) return false;
  file_ = std::move(file);
  path_ = path;
  id_ = name.substr(sizeof kJournalPrefix - 1, kIdLength);
  tempCount_ = 0;
  return true;
}

bool RunJournal::readEntries(FILE* file) {
  entries_.clear();
  kind_ = kInstallRun;
  product_.clear();
  namesRun_ = false;
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  std::string text;
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
  if (std::ferror(file)) return false;
  // A last line without its LF was cut by the stop: it does not count, and the next entry is
  // written over it.
  wholeEnd_ = static_cast<int64_t>(text.rfind('\n') + 1);
  entries_ = wholeEntries(text);
  if (entries_.empty()) return true;
  const Entry& first = entries_[0];
  if (first.size() != 4 || first[0] != kRun || first[3] != runLineCheck(first[1], first[2])) {
    return true;
  }
  for (int k = kInstallRun; k <= kRelaunchRun; ++k) {
    if (first[1] == kKindWords[k]) {
      kind_ = static_cast<Kind>(k);
      product_ = first[2];
      namesRun_ = true;
    }
  }
  return true;
}

std::vector<RunJournal::Entry> RunJournal::entriesOf(const char* word) const {
  std::vector<Entry> found;
  for (const Entry& entry : entries_) {
    if (!entry.empty() && entry[0] == word) found.push_back(entry);
  }
  return found;
}

bool RunJournal::note(std::initializer_list<std::string> entry) {
  if (!file_ || entry.size() == 0) return false;
  std::string line;
  bool first = true;
  for (const std::string& field : entry) {
    if (holdsSeparator(field)) return false;
    if (!first) line += '\t';
    first = false;
    line += field;
  }
  line += '\n';
  FILE* f = file_.get();
  // The entry is written after the last whole one: what a stop or a write cut short (a full disk)
  // left after it is cut away first, so that it never becomes part of a line that counts.
  const bool written = cutAfterWholeEntries() &&
                       std::fwrite(line.data(), 1, line.size(), f) == line.size() &&
                       plat::syncFile(f);
  if (!written) {
    // The reason stays the write's (a full disk), not what the clean-up after it leaves.
    const int error = errno;
    std::clearerr(f);
    cutAfterWholeEntries();
    errno = error;
    return false;
  }
  wholeEnd_ += static_cast<int64_t>(line.size());
  entries_.emplace_back(entry);
  return true;
}

bool RunJournal::notePlacedFile(const std::string& place, const std::string& digest) {
  const std::vector<Entry> finals = entriesOf(kFinal);
  if (finals.empty() || place.empty()) return true;
  Entry entry = finals.back();
  if (entry.size() != 5) return true;
  bool changed = false;
  for (size_t f = 1; f <= 2; ++f) {
    if (entry[f] != place) continue;
    changed = changed || digest != entry[f + 2];
    entry[f + 2] = digest;
  }
  return !changed || note({entry[0], entry[1], entry[2], entry[3], entry[4]});
}

bool RunJournal::cutAfterWholeEntries() {
  FILE* f = file_.get();
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const int64_t size = plat::streamFileSize(f);
  if (size == wholeEnd_) return true;
  if (size < wholeEnd_ || std::fseek(f, static_cast<long>(wholeEnd_), SEEK_SET) != 0) return false;
  return plat::truncateFileHere(f) && plat::syncFile(f) && std::fseek(f, 0, SEEK_END) == 0;
}

std::string RunJournal::newTempFile() {
  if (!file_) return std::string();
  const std::string folder = RunJournal::folder();
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string path =
        folder + "\\" + kJournalPrefix + id_ + "-" + std::to_string(++tempCount_) + kJournalSuffix;
    plat::FileHandle file(plat::openFile(path, "wbx"));
    if (file) return file.close() ? path : std::string();
    if (plat::lastError() != plat::ERROR_ALREADY_EXISTS &&
        plat::lastError() != plat::ERROR_FILE_EXISTS) {
      return std::string();
    }
  }
  return std::string();
}

std::string RunJournal::newRelaunchFolder() {
  if (!file_) return std::string();
  const std::string path = plat::tempFolder() + "\\" + kRelaunchFolderPrefix + id_;
  return plat::createPrivateDirectory(path) ? path : std::string();
}

bool RunJournal::removeTemporaries() {
  if (id_.empty()) return true;
  bool clean = true;
  const std::string folder = RunJournal::folder();
  const std::string filePrefix = std::string(kJournalPrefix) + id_ + "-";
  std::vector<plat::DirEntry> found;
  if (plat::listDirectory(folder, filePrefix + "*" + kJournalSuffix, found)) {
    for (const plat::DirEntry& entry : found) {
      if (!entry.isDirectory && !plat::removeFile(folder + "\\" + entry.name)) clean = false;
    }
  }
  // The relaunch's folder of copies, named after the journal in the temporary folder.
  const std::string relaunch = plat::tempFolder() + "\\" + kRelaunchFolderPrefix + id_;
  if (plat::exists(relaunch) && !plat::isLink(relaunch) && plat::isDirectory(relaunch) &&
      removeDirectoryTree(relaunch.c_str()) != 1 && plat::exists(relaunch)) {
    clean = false;
  }
  return clean;
}

bool RunJournal::remove() {
  if (!file_) return false;
  // Removed while still held, so that no other run takes over a journal that is going.
  const bool removed = plat::removeFile(path_) || !plat::exists(path_);
  release();
  return removed;
}

bool RunJournal::setAside() {
  if (path_.empty()) return false;
  const std::string kept =
      path_.substr(0, path_.size() - (sizeof kJournalSuffix - 1)) + kSetAsideSuffix;
  const bool moved = plat::renameFile(path_, kept);
  if (moved) setAsidePath_ = kept;
  release();
  return moved;
}

std::vector<std::string> RunJournal::filesOfRun() const {
  std::vector<std::string> paths;
  if (id_.empty()) return paths;
  const std::string runs = folder();
  std::vector<plat::DirEntry> found;
  if (plat::listDirectory(runs, std::string(kJournalPrefix) + id_ + "-*" + kJournalSuffix, found)) {
    for (const plat::DirEntry& entry : found) {
      if (!entry.isDirectory) paths.push_back(runs + "\\" + entry.name);
    }
  }
  return paths;
}

void RunJournal::release() {
  file_.reset();
  path_.clear();
  id_.clear();
  product_.clear();
  namesRun_ = false;
  entries_.clear();
  tempCount_ = 0;
  wholeEnd_ = 0;
}

std::vector<std::string> RunJournal::setAsidePaths() { return journalsEndingIn(kSetAsideSuffix); }

std::vector<RunJournal::Entry> RunJournal::entriesAt(const std::string& path, int64_t maxBytes) {
  const int64_t size = plat::fileSize(path);
  if (size <= 0 || size > maxBytes) return {};
  plat::FileHandle file(plat::openFile(path, "rb"));
  if (!file) return {};
  std::string text(static_cast<size_t>(size), '\0');
  text.resize(std::fread(&text[0], 1, text.size(), file.get()));
  return wholeEntries(text);
}

std::vector<std::string> RunJournal::journalPaths() { return journalsEndingIn(kJournalSuffix); }
