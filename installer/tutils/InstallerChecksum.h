// The installer's self-check: a marker near the end of the executable followed by the 16 raw bytes
// of an MD5 over the file up to the marker ("v2sum: ", hashed from offset 5000; the older
// "MD5SUM: ", hashed from offset 0). The marker must lie within the last 20000 bytes. The check
// only detects damage; it is no signature.
#pragma once

namespace TUtils {

// True when the file carries a marker within its last 20000 bytes (the one nearest the end wins)
// and the digest after it matches the hashed region; false in every other case.
bool verifyInstallerChecksum(const char* path);
// Appends a marker and the digest of the file to it: "MD5SUM: " when the environment variable
// OLD_CHECKSUMMING begins with '1', "v2sum: " otherwise. 0, or the C runtime error number of the
// failed open, seek, read or write (nothing is appended when the file could not be read whole).
int writeInstallerChecksum(const char* path);

// Offsets and sizes of the self-check.
const long long kChecksumV2Start = 5000;
const long long kChecksumSearchWindow = 20000;
const int kChecksumReadBlock = 4096;

}  // namespace TUtils
