// The files an installation would write again unchanged (IdenticalFiles.h), and the engine's
// table of them (Wini::identicalFiles).
#include "actions/IdenticalFiles.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "actions/PathKey.h"
#include "actions/wini/Wini.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"
#include "tutils/MD5.h"
#include "tutils/PathText.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;

}  // namespace

// Nothing is created on disk here: newTempFile_ is first called by carry, so a run that carries no
// copy makes no temporary file.
IdenticalFiles::IdenticalFiles(std::unordered_map<std::string, Planned> planned,
                               std::function<std::string()> newTempFile)
    : planned_(std::move(planned)), newTempFile_(std::move(newTempFile)) {}

// The handle is closed before the delete, since Windows can refuse to delete a file that is still
// open. The path is tested apart from the handle because carry sets it before it opens the file,
// and that open can fail.
IdenticalFiles::~IdenticalFiles() {
  carriedFile_.reset();
  if (!carriedPath_.empty()) TUtils::deleteFile(carriedPath_.c_str());
}

// A path without a plan, a missing file and a failed read all answer false, so a doubtful file
// counts as different and is not kept.
bool IdenticalFiles::holdsPlannedBytes(const std::string& path) const {
  const auto found = planned_.find(pathKey(path));
  if (found == planned_.end() || !found->second.keepable) return false;
  const Planned& facts = found->second;
  plat::FileHandle file(TUtils::fopenUtf8(path.c_str(), "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  if (std::ftell(file.get()) != static_cast<long>(facts.size)) return false;
  std::rewind(file.get());
  std::vector<unsigned char> bytes(facts.size);
  // An empty file skips the read, and the digest of no bytes is still compared with the recorded
  // one.
  if (facts.size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return false;
  }
  unsigned char digest[16];
  TUtils::md5Digest(bytes.data(), facts.size, digest);
  return std::memcmp(digest, facts.md5, sizeof digest) == 0;
}

bool IdenticalFiles::keepMade(const std::string& path) {
  if (!holdsPlannedBytes(path)) return false;
  made_.insert(pathKey(path));
  return true;
}

// Unlike keepMade it notes nothing in made_: the file replaced a user's, and madeByEarlier must
// not answer true for it.
bool IdenticalFiles::keepReplaced(const std::string& path) const { return holdsPlannedBytes(path); }

// Copies lie end to end in one file opened on first use: after copies of 10 and 5 bytes their
// offsets are 0 and 10, and carriedEnd_ is 15.
bool IdenticalFiles::carry(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (!carriedFile_) {
    // A path without a handle means an earlier open failed, which is not tried again; an empty
    // name from newTempFile_ leaves the path empty, so the next call asks anew.
    if (!carriedPath_.empty() || !newTempFile_) return false;
    carriedPath_ = newTempFile_();
    if (carriedPath_.empty()) return false;
    carriedFile_.reset(TUtils::fopenUtf8(carriedPath_.c_str(), "w+b"));
    if (!carriedFile_) return false;
  }
  Carried copy;
  copy.offset = carriedEnd_;
  copy.size = bytes.size();
  TUtils::md5Digest(bytes.data(), static_cast<uint32_t>(bytes.size()), copy.md5);
  // The seek is needed because carriedCopy moves the position of this same handle. The flush
  // brings out a failed write now, while the caller can still give the copy back.
  if (fseeko(carriedFile_.get(), static_cast<off_t>(carriedEnd_), SEEK_SET) != 0 ||
      (!bytes.empty() &&
       std::fwrite(bytes.data(), 1, bytes.size(), carriedFile_.get()) != bytes.size()) ||
      std::fflush(carriedFile_.get()) != 0) {
    // What was written of it is written over by the next one.
    std::clearerr(carriedFile_.get());
    return false;
  }
  carriedEnd_ += static_cast<int64_t>(bytes.size());
  carried_[pathKey(path)] = copy;
  return true;
}

bool IdenticalFiles::madeByEarlier(const std::string& path) const {
  return made_.count(pathKey(path)) != 0;
}

// On false, *bytes may already hold zeros or damaged content, so it is to be used only after true.
bool IdenticalFiles::carriedCopy(const std::string& path, std::vector<unsigned char>* bytes) const {
  const auto found = carried_.find(pathKey(path));
  if (found == carried_.end() || !carriedFile_) return false;
  const Carried& copy = found->second;
  bytes->assign(copy.size, 0);
  if (fseeko(carriedFile_.get(), static_cast<off_t>(copy.offset), SEEK_SET) != 0 ||
      (copy.size > 0 && std::fread(bytes->data(), 1, copy.size, carriedFile_.get()) != copy.size)) {
    std::clearerr(carriedFile_.get());
    return false;
  }
  unsigned char digest[16];
  TUtils::md5Digest(bytes->data(), static_cast<uint32_t>(copy.size), digest);
  return std::memcmp(digest, copy.md5, sizeof digest) == 0;
}

// The table is fixed when this is called: conditions and variables that change later do not alter
// it.
std::shared_ptr<IdenticalFiles> Wini::identicalFiles() {
  std::unordered_map<std::string, IdenticalFiles::Planned> planned;
  char scriptCopy[kPathBuffer] = {};
  if (getUninstallXmlFile(scriptCopy, sizeof scriptCopy) != 0) scriptCopy[0] = '\0';
  const std::string scriptKey = scriptCopy[0] ? pathKey(scriptCopy) : std::string();
  for (int i = 0; i < files.count(); ++i) {
    const InstallFileRecord& record = files.at(i);
    if (record.dest.empty() || !evaluateCondition(record.condition)) continue;
    // An index outside the table of file sets leaves the record's own condition to decide alone.
    if (record.fileSetIndex >= 0 && record.fileSetIndex < fileSets.count() &&
        !evaluateCondition(fileSets.at(record.fileSetIndex).condition)) {
      continue;
    }
    char dest[kPathBuffer] = {};
    // A length of 1 is the terminator alone, and one above kPathBuffer did not fit; such a record
    // plans nothing.
    const int needed = expandVariables(record.dest, dest, sizeof dest, true);
    if (needed <= 1 || needed > kPathBuffer) continue;
    const std::string key = pathKey(std::string(dest) + "\\" + record.fileName.str());
    IdenticalFiles::Planned facts;
    const int entry =
        record.expandVarsInFile || key == scriptKey ? -1 : payloadAliasEntry(record.alias);
    if (entry >= 0) {
      const CabinetEntry cabinetEntry = payloadEntries.at(entry);
      facts.keepable = true;
      facts.size = cabinetEntry.size();
      std::memcpy(facts.md5, cabinetEntry.md5(), sizeof facts.md5);
    }
    // A record that cannot be kept is stored too, with keepable false: if record 3 writes plain
    // payload bytes and record 7 expands variables into the same path, the second assignment stops
    // the file from being kept.
    planned[key] = facts;
  }
  // The lambda holds this engine's pointer and runs at the first carry, so the engine must still
  // exist then.
  return std::make_shared<IdenticalFiles>(std::move(planned), [this]() {
    char path[kPathBuffer] = {};
    return getTempFileName(path, sizeof path) == 0 ? std::string(path) : std::string();
  });
}
