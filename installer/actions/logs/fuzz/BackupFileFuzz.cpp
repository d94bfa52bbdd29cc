// Fuzzer of the backup file reader, as an uninstallation or a roll-back gives the user's saved
// files back from it: any bytes are a backup file, opened, listed and restored into a folder of the
// fuzzer's machine (only entries named "C:\r\<name>" may be given back). The first input byte picks
// the restore's options: forced or not, digests required or not, the table digest the action log
// names required (the file's own, or another). Checked against the fuzzer's own reading of the
// layout (BackupFile.h, BackupFileDigests.h):
//   - a file given back holds exactly the saved bytes of an entry of its name: one that the table
//     of digests lists, whose bytes as they lie match the digest listed for its offset, when the
//     file has a table the fuzzer can read; one met walking the entries from the header when it
//     has none;
//   - a restore that requires the digests and finds no table, or that requires a table digest the
//     file does not carry, gives nothing back;
//   - the restore says it reached the end (0) only when nothing was refused or damaged.
// Inputs naming a path that could leave the fuzzer's machine (the host's drive Z:, a ".." part)
// are passed over before the reader sees them: the restore removes leftovers of an interrupted
// write ("~<name>.XXXXXX.tmp") beside each entry's path, whether it may give the entry back or not
// (a relative name could only meet such a leftover in the fuzzer's current folder). Never a crash,
// a leak or a read outside the input.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "actions/logs/BackupFile.h"
#include "plat/Env.h"
#include "plat/Paths.h"
#include "tutils/MD5.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxInput = 256 * 1024;
const char kRestoreFolder[] = "C:\\r\\";

void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

// The process's machine.
const std::string& machine() {
  static std::string root;
  if (root.empty()) {
    // In memory where there is a tmpfs: the reader syncs what it writes.
    std::string folder =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/backup-fuzz-XXXXXX";
    check(mkdtemp(&folder[0]) != nullptr);
    root = folder;
    plat::setEnv("PLAT_ROOT", root);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    });
  }
  return root;
}

uint64_t little(const std::string& bytes, size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
  return value;
}

struct Entry {
  size_t offset = 0;
  size_t end = 0;  // past its saved bytes
  std::string path;
  std::string data;
};

// The entry at an offset, by the layout: false when it does not fit in the file (or is the end
// marker, an entry of the empty path).
bool entryAt(const std::string& file, size_t at, Entry* entry) {
  if (at > file.size() || file.size() - at < 2) return false;
  const size_t length = little(file, at, 2);
  if (length < 2 || file.size() - at - 2 < length + 12) return false;
  // The writer ends the name with its NUL; a reader takes the name up to the first NUL.
  std::string path = file.substr(at + 2, length);
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  const uint64_t size = little(file, at + 2 + length, 8);
  const size_t data = at + 2 + length + 12;
  if (size > file.size() - data) return false;
  *entry = {at, data + size_t(size), path, file.substr(data, size_t(size))};
  return true;
}

// The table of digests, found by its footer: offset -> digest; false when the file has none the
// fuzzer can read, or one that its own digest does not match. *check: that digest, as hexadecimal
// digits.
bool tableOf(const std::string& file, std::map<size_t, std::string>* digests, std::string* check) {
  const size_t footer = 16;
  if (file.size() < footer || file.compare(file.size() - 8, 8, "SAVEDMD5") != 0) return false;
  const uint64_t tag = little(file, file.size() - footer, 8);
  if (tag > file.size() - footer || file.size() - footer - tag < 12 + 16) return false;
  if (file.compare(size_t(tag), 8, "SAVEDMD5") != 0) return false;
  const uint64_t count = little(file, size_t(tag) + 8, 4);
  if (count != (file.size() - footer - tag - 12 - 16) / 24 ||
      (file.size() - footer - tag - 12 - 16) % 24 != 0)
    return false;
  for (uint64_t k = 0; k < count; ++k) {
    const size_t at = size_t(tag) + 12 + size_t(k) * 24;
    (*digests)[size_t(little(file, at, 8))] =
        TUtils::md5Hex(reinterpret_cast<const unsigned char*>(file.data() + at + 8));
  }
  *check = TUtils::md5Hex(
      reinterpret_cast<const unsigned char*>(file.data() + file.size() - footer - 16));
  // A table whose own digest does not match it is none: the file is read as one without digests.
  unsigned char digest[16];
  TUtils::md5Digest(file.data() + tag, static_cast<uint32_t>(file.size() - footer - 16 - tag),
                    digest);
  return TUtils::md5Hex(digest) == *check;
}

std::string md5Of(const std::string& bytes, size_t from, size_t to) {
  unsigned char digest[16];
  TUtils::md5Digest(bytes.data() + from, static_cast<uint32_t>(to - from), digest);
  return TUtils::md5Hex(digest);
}

// Whether any path within the bytes could name a place outside the machine: one on the host's
// drive, or one with a ".." part.
bool leavesMachine(const std::string& bytes) {
  return bytes.find("Z:") != std::string::npos || bytes.find("z:") != std::string::npos ||
         bytes.find("..") != std::string::npos;
}

bool restorable(const std::string& path) {
  const size_t prefix = std::strlen(kRestoreFolder);
  if (path.compare(0, prefix, kRestoreFolder) != 0) return false;
  const std::string name = path.substr(prefix);
  if (name.empty() || name == "." || name.size() > 64) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
      return false;
  }
  return true;
}

std::string readHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const std::string root = machine();
  const bool force = data[0] & 1, requireDigests = data[0] & 2, requireTable = data[0] & 4;
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

  // Every entry the reader could reach: walking from the header, and at the table's offsets.
  std::vector<Entry> walked;
  for (size_t at = BackupFile::kHeaderSize;;) {
    Entry entry;
    if (!entryAt(file, at, &entry)) break;
    walked.push_back(entry);
    at = entry.end;
  }
  std::map<size_t, std::string> digests;
  std::string tableCheck;
  const bool table = tableOf(file, &digests, &tableCheck);
  std::map<size_t, Entry> listed;
  for (const auto& [offset, digest] : digests) {
    Entry entry;
    if (entryAt(file, offset, &entry)) listed[offset] = entry;
  }
  // Where a damaged length leads, the reader may meet names the fuzzer's walk does not: every
  // such name lies somewhere in the file's bytes.
  if (leavesMachine(file)) return 0;

  const std::string backup = root + "/drive_c/backup.bin";
  const std::string folder = root + "/drive_c/r";
  fs::create_directories(root + "/drive_c");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(backup, std::ios::binary | std::ios::trunc) << file;

  BackupFile reader;
  if (reader.openRead("C:\\backup.bin") != 0) return 0;
  reader.savedPaths();
  reader.setRestorable(restorable);
  if (requireTable) reader.requireTableDigest((data[0] & 8) ? tableCheck : std::string(32, '0'));
  const int result = reader.restore(nullptr, nullptr, force, requireDigests);
  reader.close();
  if (result == 0) check(reader.refusedPaths().empty() && reader.damagedPaths().empty());

  for (const auto& item : fs::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    const std::string path = kRestoreFolder + name;
    const std::string bytes = readHost(item.path().string());
    check(!requireTable || (table && (data[0] & 8)));
    bool found = false;
    if (table) {
      for (const auto& [offset, entry] : listed) {
        found = found || (entry.path == path && entry.data == bytes &&
                          md5Of(file, entry.offset, entry.end) == digests.at(offset));
      }
    } else {
      check(!requireDigests);
      for (const Entry& entry : walked)
        found = found || (entry.path == path && entry.data == bytes);
    }
    if (!found) {
      std::fprintf(stderr, "given back: %s (%zu bytes), table %d, entries walked %zu, listed %zu\n",
                   path.c_str(), bytes.size(), int(table), walked.size(), listed.size());
    }
    check(found);
  }
  return 0;
}
