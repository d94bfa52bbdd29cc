// The files an installation would write again unchanged (Wini::identicalFileCheck), asked by the
// removal of an earlier installation before the copy step: a file it leaves in place is neither
// deleted nor written again (the copy step finds it identical and keeps it).
//
// A path is this installation's when one of its file records writes it (the destination set and
// expandable, its own and its file set's conditions true); the record must write the payload's
// bytes as they are (no ExpandVarsInFile) and not mark the file BackupExisting (a file saved and
// given back by the restore is no file to keep for another installation), and the path must not be
// the uninstall copy of the script (the copy step saves and replaces it). The file on disk is then
// compared with the payload entry: its size first, then its MD5 against the one the payload
// records. The last record of a path decides, as the last one written wins in the copy step.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "actions/PathKey.h"
#include "actions/wini/Wini.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"
#include "tutils/MD5.h"
#include "tutils/PathText.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;

struct PayloadFacts {
  bool keepable = false;
  uint32_t size = 0;
  unsigned char md5[16] = {};
};

// True when the file at the path holds `size` bytes whose MD5 is `md5`.
bool holdsBytes(const std::string& path, uint32_t size, const unsigned char md5[16]) {
  plat::FileHandle file(TUtils::fopenUtf8(path.c_str(), "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  if (std::ftell(file.get()) != static_cast<long>(size)) return false;
  std::rewind(file.get());
  std::vector<unsigned char> bytes(size);
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return false;
  }
  unsigned char digest[16];
  TUtils::md5Digest(bytes.data(), size, digest);
  return std::memcmp(digest, md5, sizeof digest) == 0;
}

}  // namespace

std::function<bool(const std::string&)> Wini::identicalFileCheck() {
  auto planned = std::make_shared<std::unordered_map<std::string, PayloadFacts>>();
  char scriptCopy[kPathBuffer] = {};
  if (getUninstallXmlFile(scriptCopy, sizeof scriptCopy) != 0) scriptCopy[0] = '\0';
  const std::string scriptKey = scriptCopy[0] ? pathKey(scriptCopy) : std::string();
  for (int i = 0; i < files.count(); ++i) {
    const InstallFileRecord& record = files.at(i);
    if (record.dest.empty() || !evaluateCondition(record.condition)) continue;
    if (record.fileSetIndex >= 0 && record.fileSetIndex < fileSets.count() &&
        !evaluateCondition(fileSets.at(record.fileSetIndex).condition)) {
      continue;
    }
    char dest[kPathBuffer] = {};
    const int needed = expandVariables(record.dest, dest, sizeof dest, true);
    if (needed <= 1 || needed > kPathBuffer) continue;
    const std::string key = pathKey(std::string(dest) + "\\" + record.fileName.str());
    PayloadFacts facts;
    const int entry = record.expandVarsInFile || record.backupExisting || key == scriptKey
                          ? -1
                          : payloadAliasEntry(record.alias);
    if (entry >= 0) {
      const CabinetEntry cabinetEntry = payloadEntries.at(entry);
      facts.keepable = true;
      facts.size = cabinetEntry.size();
      std::memcpy(facts.md5, cabinetEntry.md5(), sizeof facts.md5);
    }
    (*planned)[key] = facts;
  }
  return [planned](const std::string& path) {
    const auto found = planned->find(pathKey(path));
    return found != planned->end() && found->second.keepable &&
           holdsBytes(path, found->second.size, found->second.md5);
  };
}
