// Fuzzer of Installer::loadPayload and the extraction of entries, two ways.
//
// Any bytes as a payload file: the load gives 0 or one of its codes (PayloadHeader.h, or a code of
// the stripe reader, ZlibSolidDecompressor.h), never a crash, a leak or a read outside the file's
// bytes or the cabinet; after a failed load no entry extracts; every entry listed extracts or
// gives -1, with as many bytes as its header
// says (a solid entry its size, a legacy one at most its size and the room inflation has beyond
// it), the digest handed over being the one the cabinet records for it; and the extraction by
// alias of an entry that is the last of its alias gives the same bytes.
//
// The same bytes as files packed by the writing side (PayloadBuilder: legacy or solid, one to four
// stripes, a zlib level, as the first byte chooses): the payload loads and lists every file in
// order, and each extracts to its file's bytes with the MD5 of those bytes handed over.
//
// The payload lies in an anonymous memory file, opened through its /proc name, so that nothing is
// left on the disk, also when the fuzzer ends on a finding. Stripe streams announcing a cabinet
// larger than the fuzzer allocates are passed over, as are entries larger than that.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AnnouncedBlob.h"
#include "actions/payload/PayloadBuilder.h"
#include "actions/payload/PayloadHeader.h"
#include "actions/payload/ZlibSolidDecompressor.h"
#include "engine/testing/FakeOsInstaller.h"
#include "plat/Paths.h"
#include "tutils/MD5.h"

namespace {

// Entries whose recorded size would make the extraction allocate more than this are passed over,
// so that one input does not take the fuzzer's whole memory.
const uint32_t kLargestExtracted = 16u << 20;
// Room a legacy entry may inflate into beyond its recorded size.
const uint32_t kLegacySlack = 1024;

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

// The payload file: one memory file for the fuzzer's life, and its path as the installer gets it.
struct PayloadFile {
  int fd = ::memfd_create("payload-load-fuzz", 0);
  std::string path = plat::toWindowsPath("/proc/self/fd/" + std::to_string(fd));

  void write(const uint8_t* data, size_t size) {
    check(fd >= 0 && ::ftruncate(fd, 0) == 0);
    size_t done = 0;
    while (done < size) {
      const ssize_t wrote = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      check(wrote > 0);
      done += static_cast<size_t>(wrote);
    }
  }
};

PayloadFile& payloadFile() {
  static PayloadFile* file = new PayloadFile;
  return *file;
}

bool isLoadCode(int code) {
  return (code >= kPayloadNoMemory && code <= kPayloadOpenFailed) || code == kSolidShortData ||
         code == kSolidBadHeader || code == kSolidOffsetInHeader || code == kSolidNegativeOffset ||
         code == kSolidOverlap || code == kSolidSizeMismatch || code == kSolidNoMemory ||
         code == kSolidSeekFailed || code == kSolidReadFailed || code == kSolidInflateFailed;
}

struct Extracted {
  int result = -1;
  std::string bytes;
  unsigned char md5[16] = {};
};

// The engine with the kind of its cabinet open to the fuzzer.
class FuzzEngine : public FakeOsInstaller {
 public:
  using Installer::payloadSolid;
};

Extracted extract(FuzzEngine& engine, int index, const char* alias) {
  Extracted out;
  TUtils::RefBuffer<unsigned char> buffer;
  int length = -1;
  out.result = alias ? engine.payloadFileByAlias(alias, &length, &buffer, out.md5)
                     : engine.payloadEntryData(index, &length, &buffer, out.md5);
  if (out.result == 0) {
    check(length >= 0 && buffer.data[length] == '\0');
    out.bytes.assign(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(length));
  } else {
    check(out.result == -1 && length == 0);
  }
  return out;
}

void anyBytes(const uint8_t* data, size_t size) {
  if (size > PayloadHeader::kSize &&
      blobTooLargeToFuzz(data + PayloadHeader::kSize, size - PayloadHeader::kSize))
    return;
  payloadFile().write(data, size);
  FuzzEngine engine;
  const int code = engine.loadPayload(payloadFile().path.c_str(), 0, kModeBackup);
  if (code != 0) {
    // No cabinet is held: whatever the index kept of the walk, nothing extracts.
    check(isLoadCode(code));
    for (int i = 0; i < engine.payloadEntries.count(); ++i)
      check(extract(engine, i, nullptr).result == -1);
    return;
  }
  const int count = engine.payloadEntries.count();
  for (int i = 0; i < count; ++i) {
    const CabinetFileHeader header = engine.payloadEntries.at(i).header();
    if (header.size > kLargestExtracted) continue;
    const Extracted entry = extract(engine, i, nullptr);
    if (entry.result != 0) continue;
    check(std::memcmp(entry.md5, header.md5, sizeof entry.md5) == 0);
    if (engine.payloadSolid) {
      check(entry.bytes.size() == header.size);  // copied: its size, zeros after the stored bytes
    } else {
      check(entry.bytes.size() <= header.size + kLegacySlack);
    }
    bool lastOfAlias = true;
    for (int j = i + 1; j < count; ++j)
      lastOfAlias = lastOfAlias && engine.payloadEntries.at(j).alias() != header.alias;
    if (lastOfAlias) {
      const Extracted byAlias = extract(engine, -1, header.alias);
      check(byAlias.result == 0 && byAlias.bytes == entry.bytes &&
            std::memcmp(byAlias.md5, entry.md5, sizeof entry.md5) == 0);
    }
  }
}

void packedFiles(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const unsigned choice = data[0];
  const int files = 1 + static_cast<int>(choice & 3);
  const bool legacy = (choice & 4) != 0;
  const int stripes = 1 + static_cast<int>((choice >> 3) & 3);
  const int level = 1 + static_cast<int>(choice >> 5);
  const uint8_t* content = data + 1;
  const size_t length = size - 1;

  PayloadBuilder builder(legacy, stripes, level);
  std::vector<std::string> pieces;
  std::string error;
  for (int i = 0; i < files; ++i) {
    const size_t from = length * static_cast<size_t>(i) / files;
    const size_t to = length * static_cast<size_t>(i + 1) / files;
    pieces.emplace_back(reinterpret_cast<const char*>(content + from), to - from);
    const std::string alias = "file" + std::to_string(i);
    check(builder.addEntry(alias, alias + ".bin",
                           reinterpret_cast<const unsigned char*>(pieces.back().data()),
                           pieces.back().size(), 0, &error));
  }
  BuiltPayload payload;
  check(builder.finish(&payload, &error));
  const std::vector<unsigned char> bytes = payload.bytes();
  payloadFile().write(bytes.data(), bytes.size());

  FuzzEngine engine;
  check(engine.loadPayload(payloadFile().path.c_str(), 0, kModeBackup) == 0);
  check(engine.payloadEntries.count() == files);
  for (int i = 0; i < files; ++i) {
    const std::string alias = "file" + std::to_string(i);
    unsigned char digest[16];
    TUtils::md5Digest(pieces[i].data(), static_cast<uint32_t>(pieces[i].size()), digest);
    check(engine.payloadEntries.at(i).alias() == alias);
    for (const Extracted& entry :
         {extract(engine, i, nullptr), extract(engine, -1, alias.c_str())}) {
      check(entry.result == 0 && entry.bytes == pieces[i]);
      check(std::memcmp(entry.md5, digest, sizeof digest) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  anyBytes(data, size);
  packedFiles(data, size);
  return 0;
}
