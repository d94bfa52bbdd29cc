/*
 * Loads a payload from a file at a given offset, prints its kind and entry count, and on request
 * unpacks the entries to check their MD5 digests. It reuses the installer engine's own loading and
 * extraction through a subclass whose machine operations do nothing but report failure. Loading
 * must come first, since the count, kind and headers are read from state the engine holds. Results
 * go to stdout and problems to stderr.
 */
#include "PayloadListing.h"

#include <cstdio>
#include <cstring>

#include "engine/Installer.h"
#include "tutils/MD5.h"

namespace {

// An engine that only reads payloads: every operation on the machine fails.
class ListingEngine : public Installer {
 public:
  int entryCount() const { return payloadEntries.count(); }
  // Returned by value: the temporary lives until the end of the full expression, which covers the
  // printing calls below that use its alias.
  CabinetFileHeader header(int index) const { return payloadEntries.at(index).header(); }
  bool solid() const { return payloadSolid != 0; }

  int countInstalledProducts() override { return 0; }
  bool isAppRunning(const char*, const char*) override { return false; }
  bool stopApp(const char*, bool, const char*) override { return false; }
  bool applyEnvironmentAction(const char*, const char*, int, std::string*, InstallerUI*,
                              bool) override {
    return false;
  }
  bool undoEnvironmentAction(const char*, InstallerUI*) override { return false; }
  bool broadcastEnvironmentChange() override { return false; }
  bool writeIniValue(const char*, const char*, const char*, const char*, int,
                     const char*) override {
    return false;
  }
  bool applyIniAction(const char*, const char*, const char*, const char*, int, std::string*,
                      InstallerUI*, bool, const char*) override {
    return false;
  }
  bool undoIniAction(const char*, InstallerUI*) override { return false; }
  bool createShortcut(int, const char*, const char*, const char*, const char*, const char*,
                      const char*, char*, int, InstallerUI*) override {
    return false;
  }
  bool removeShortcut(const char*, InstallerUI*) override { return false; }
  bool runProgram(const char*, const char*, int, const char*, InstallerUI*, int,
                  TUtils::CharString*) override {
    return false;
  }
  // Leaves an empty string in dest when there is room for one, so a caller that ignores the result
  // still finds terminated text.
  int getConfigFilePath(char* dest, int size) override {
    if (dest && size > 0) *dest = '\0';
    return 1;
  }
  int addFirewallApp(const char*, const char*, bool*) override { return 2; }
  int removeFirewallApp(const char*) override { return 2; }
  int addFirewallPort(FirewallPortRecord*) override { return 2; }
  int undoFirewallAction(const char*) override { return 2; }
};

}  // namespace

// Returns the engine's own code when loading fails, 0 when all went well, and 1 when an entry
// could not be extracted or its digest differs. Without extract, only the summary line is printed
// and no digest is checked.
int listPayload(const std::string& path, int64_t offset, bool extract) {
  ListingEngine engine;
  const int result = engine.loadPayload(path.c_str(), offset, kModeBackup);
  if (result != 0) {
    std::fprintf(stderr, "loading the payload of %s failed: %d\n", path.c_str(), result);
    return result;
  }
  std::printf("payload: %s, %d entries\n", engine.solid() ? "solid" : "legacy",
              engine.entryCount());
  if (!extract) return 0;
  // One bad entry does not end the loop: if entry 1 of 3 cannot be extracted, entries 0 and 2 are
  // still listed and the result is 1.
  int status = 0;
  for (int i = 0; i < engine.entryCount(); ++i) {
    TUtils::RefBuffer<unsigned char> data;
    int length = 0;
    unsigned char stored[16] = {};
    if (engine.payloadEntryData(i, &length, &data, stored) != 0) {
      std::fprintf(stderr, "entry %d (%s) cannot be extracted\n", i, engine.header(i).alias);
      status = 1;
      continue;
    }
    unsigned char digest[16];
    TUtils::md5Digest(data.data, static_cast<uint32_t>(length), digest);
    // A mismatch is reported but the entry is still listed below, with the digest computed from
    // the extracted bytes, not the stored one.
    if (std::memcmp(digest, stored, sizeof digest) != 0) {
      std::fprintf(stderr, "entry %d (%s): digest %s differs from the stored %s\n", i,
                   engine.header(i).alias, TUtils::md5Hex(digest).c_str(),
                   TUtils::md5Hex(stored).c_str());
      status = 1;
    }
    std::printf("%s  %d  %s\n", TUtils::md5Hex(digest).c_str(), length, engine.header(i).alias);
  }
  return status;
}
