#include "actions/logs/BackupFileMerge.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/types.h>
#include <vector>

#include "actions/PathKey.h"
#include "actions/logs/BackupFile.h"
#include "plat/FileHandle.h"
#include "plat/StreamFile.h"
#include "tutils/FileOpen.h"

namespace {

constexpr size_t kCopyBlock = 1 << 20;

uint64_t loadLe(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}
void storeLe(unsigned char* p, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool writeAll(FILE* out, const void* data, size_t count) {
  return std::fwrite(data, 1, count, out) == count;
}

// Copies the whole entries of one backup file into out. False on a failed write; a missing or
// damaged input gives what it holds whole.
bool copyEntries(const std::string& path, FILE* out, const std::unordered_set<std::string>* drop,
                 const std::unordered_set<std::string>* refresh) {
  plat::FileHandle in(TUtils::fopenUtf8(path.c_str(), "rb"));
  if (!in) return true;
  char header[BackupFile::kHeaderSize];
  if (std::fread(header, 1, sizeof header, in.get()) != sizeof header ||
      std::memcmp(header, kBackupFileHeader, sizeof header) != 0) {
    return true;
  }
  std::vector<char> block(kCopyBlock);
  for (;;) {
    unsigned char lengthBytes[2];
    if (std::fread(lengthBytes, 1, 2, in.get()) != 2) return true;
    const size_t length = static_cast<size_t>(loadLe(lengthBytes, 2));
    if (length <= 1) return true;  // the end marker (or a damaged length)
    std::string name(length, '\0');
    unsigned char fields[12];
    if (std::fread(&name[0], 1, length, in.get()) != length || name.back() != '\0' ||
        std::fread(fields, 1, sizeof fields, in.get()) != sizeof fields) {
      return true;
    }
    const int64_t size = static_cast<int64_t>(loadLe(fields, 8));
    if (size < 0) return true;
    const std::string filePath(name.c_str());
    const std::string key = pathKey(filePath);
    const bool keep = !drop || drop->count(key) == 0;
    if (keep && refresh && refresh->count(key) != 0) {
      plat::FileHandle now(TUtils::fopenUtf8(filePath.c_str(), "rb"));
      if (now) storeLe(fields + 8, fileChecksum(filePath.c_str()), 4);
    }
    if (!keep) {
      if (std::fseek(in.get(), static_cast<long>(size), SEEK_CUR) != 0) return true;
      continue;
    }
    // An input cut inside the entry's data leaves no half entry: the output is cut back.
    const off_t entryStart = ftello(out);
    if (entryStart < 0 || !writeAll(out, lengthBytes, 2) || !writeAll(out, name.data(), length) ||
        !writeAll(out, fields, sizeof fields)) {
      return false;
    }
    for (int64_t left = size; left > 0;) {
      const size_t want =
          static_cast<size_t>(left < static_cast<int64_t>(kCopyBlock) ? left : kCopyBlock);
      if (std::fread(block.data(), 1, want, in.get()) != want) {
        return std::fflush(out) == 0 && fseeko(out, entryStart, SEEK_SET) == 0 &&
               plat::truncateFileHere(out);
      }
      if (!writeAll(out, block.data(), want)) return false;
      left -= static_cast<int64_t>(want);
    }
  }
}

}  // namespace

bool mergeBackupFiles(const std::string& earlier, const std::string& newer, const std::string& out,
                      const std::unordered_set<std::string>& dropFromNewer,
                      const std::unordered_set<std::string>& refresh) {
  plat::FileHandle file(TUtils::fopenUtf8(out.c_str(), "wb"));
  if (!file) return false;
  static const unsigned char kEnd[3] = {1, 0, 0};
  const bool written = writeAll(file.get(), kBackupFileHeader, BackupFile::kHeaderSize) &&
                       copyEntries(earlier, file.get(), nullptr, &refresh) &&
                       copyEntries(newer, file.get(), &dropFromNewer, nullptr) &&
                       writeAll(file.get(), kEnd, sizeof kEnd);
  return file.close() && written;
}
