/*
 * Seals a file with an MD5 digest at its end and later recomputes that digest. The writer hashes
 * the content as it stands, then appends a marker and the digest; the verifier finds the marker
 * again, derives the hashed region from its position and kind, and compares. Both sides must agree
 * on markers, start offsets and digest size, so a change to one needs the same change in the
 * other.
 */
#include "tutils/InstallerChecksum.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plat/Env.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"
#include "tutils/MD5.h"

namespace TUtils {

namespace {

const char kMarkerV1[] = "MD5SUM: ";  // 8 bytes, no NUL
const char kMarkerV2[] = "v2sum: ";   // 7 bytes, no NUL
// The lengths leave out the terminating NUL of the arrays, so only the visible text is compared
// and written.
const int kMarkerV1Length = 8;
const int kMarkerV2Length = 7;
// Bytes read at a time while the region is hashed.
const long long kChecksumVerifyBlock = 1 << 20;

// Marks the executable as one whose self-check tolerates a signature block after the digest.
std::atomic<const char*> g_supportsSignedInstallers{nullptr};

void markSignedInstallers() { g_supportsSignedInstallers.store("SupportsSignedInstallers"); }

}  // namespace

bool verifyInstallerChecksum(const char* path) {
  markSignedInstallers();
  plat::FileHandle file(fopenUtf8(path, "rb"));
  if (!file) return false;
  FILE* f = file.get();

  if (fseeko(f, 0, SEEK_END) != 0) return false;
  long long size = ftello(f);
  if (size < kMarkerV1Length + 16) return false;
  long long w = size < kChecksumSearchWindow ? size : kChecksumSearchWindow;
  long long q = -1;
  int markerLength = 0;
  const char* marker = nullptr;
  {
    std::vector<char> tail(static_cast<size_t>(w));
    if (fseeko(f, size - w, SEEK_SET) != 0) return false;
    if (std::fread(tail.data(), 1, tail.size(), f) != tail.size()) return false;
    // Scanning backwards makes the first hit the marker nearest the end. The length tests keep
    // memcmp inside the window.
    for (long long i = w - 1; i >= 0; --i) {
      const char* at = tail.data() + i;
      if (i + kMarkerV1Length <= w && std::memcmp(at, kMarkerV1, kMarkerV1Length) == 0) {
        q = i;
        marker = kMarkerV1;
        markerLength = kMarkerV1Length;
        break;
      }
      if (i + kMarkerV2Length <= w && std::memcmp(at, kMarkerV2, kMarkerV2Length) == 0) {
        q = i;
        marker = kMarkerV2;
        markerLength = kMarkerV2Length;
        break;
      }
    }
  }
  if (q < 0) return false;
  // Turns the window index into a file offset. With 30000 bytes the window starts at 10000, so a
  // "v2sum: " at q = 19977 lies at 29977 and the hash covers the 24977 bytes from 5000 on.
  long long m = size - w + q;
  // Comparing pointers is enough here, since marker was set from one of these two arrays.
  long long start = marker == kMarkerV1 ? 0 : kChecksumV2Start;
  long long length = m - start;
  if (length <= 0) return false;
  if (fseeko(f, start, SEEK_SET) != 0) return false;

  MD5 context;
  md5Init(&context);
  // Large reads: the digest is the same whatever the block size.
  std::vector<unsigned char> block(kChecksumVerifyBlock);
  for (long long left = length; left > 0;) {
    size_t want = left < kChecksumVerifyBlock ? static_cast<size_t>(left) : block.size();
    if (std::fread(block.data(), 1, want, f) != want) return false;
    md5Update(&context, block.data(), static_cast<uint32_t>(want));
    left -= static_cast<long long>(want);
  }
  unsigned char digest[16];
  md5Final(digest, &context);

  // Hashing stopped exactly at the marker, so the next bytes read must be the marker and then the
  // digest; no seek is needed. Eight bytes hold the longer marker.
  char readMarker[8];
  if (std::fread(readMarker, 1, static_cast<size_t>(markerLength), f) !=
          static_cast<size_t>(markerLength) ||
      std::memcmp(readMarker, marker, static_cast<size_t>(markerLength)) != 0)
    return false;
  unsigned char stored[16];
  if (std::fread(stored, 1, sizeof stored, f) != sizeof stored) return false;
  return std::memcmp(stored, digest, sizeof digest) == 0;
}

int writeInstallerChecksum(const char* path) {
  std::optional<std::string> old = plat::getEnv("OLD_CHECKSUMMING");
  bool scheme1 = old && !old->empty() && (*old)[0] == '1';
  unsigned char digest[16];
  {
    // The scope closes the reading handle before the file is opened again for appending.
    plat::FileHandle in(fopenUtf8(path, "rb"));
    if (!in) return errno ? errno : ENOENT;
    markSignedInstallers();
    if (!scheme1 && fseeko(in.get(), kChecksumV2Start, SEEK_SET) != 0) return errno ? errno : EIO;
    MD5 context;
    md5Init(&context);
    unsigned char block[kChecksumReadBlock];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0)
      md5Update(&context, block, static_cast<uint32_t>(n));
    // A digest of part of the file would only make the check fail later.
    if (std::ferror(in.get())) return errno ? errno : EIO;
    md5Final(digest, &context);
  }

  // Append mode puts the marker right where hashing ended, which is the region end the verifier
  // computes.
  plat::FileHandle out(fopenUtf8(path, "ab"));
  if (!out) return errno ? errno : EACCES;
  const char* marker = scheme1 ? kMarkerV1 : kMarkerV2;
  size_t markerLength = scheme1 ? kMarkerV1Length : kMarkerV2Length;
  bool ok = std::fwrite(marker, 1, markerLength, out.get()) == markerLength &&
            std::fwrite(digest, 1, sizeof digest, out.get()) == sizeof digest;
  int err = ok ? 0 : (errno ? errno : EIO);
  // Buffered bytes may only reach the disk on close, so a failure there counts too, unless an
  // earlier write error is already held.
  if (!out.close() && ok) err = errno ? errno : EIO;
  return err;
}

}  // namespace TUtils
