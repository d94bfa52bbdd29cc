// The backup file of replaced files: what the writer stores, what a restore puts back (and what it
// leaves because the file changed since), its lines to the sink and the front end, damaged and
// truncated backups, long paths, files larger than one read, and the checksum.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/CapturingConsole.h"
#include "engine/testing/RecordingUI.h"
#include "actions/logs/BackupFile.h"
#include "plat/FileOps.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "tutils/PathText.h"

namespace {

struct Machine {
  plat::testing::ScopedMachineRoot root;

  void write(const std::string& windowsPath, const std::string& bytes) {
    std::ofstream out(root.hostPath(windowsPath), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string read(const std::string& windowsPath) {
    std::ifstream in(root.hostPath(windowsPath), std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool exists(const std::string& windowsPath) {
    struct stat info;
    return ::stat(root.hostPath(windowsPath).c_str(), &info) == 0;
  }
  void remove(const std::string& windowsPath) { std::remove(root.hostPath(windowsPath).c_str()); }
  void cut(const std::string& windowsPath, size_t size) {
    std::string bytes = read(windowsPath);
    bytes.resize(size);
    write(windowsPath, bytes);
  }
};

std::string bytesOf(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + (i >> 8));
  return bytes;
}

uint32_t checksumOf(const std::string& bytes) {
  return contentChecksum(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

const char kBackup[] = "C:\\backup.bak";

// Backs up the files with their own checksums.
void backUp(const std::vector<std::string>& paths) {
  BackupFile backup;
  ASSERT_EQ(backup.openWrite(kBackup), 0);
  for (const std::string& path : paths) {
    TUtils::ErrorChain error = backup.addFile(path.c_str(), TUtils::kPathBufferSize, 0, false);
    char text[512];
    EXPECT_TRUE(error.isEmpty()) << error.toBuffer(text, sizeof text);
  }
  EXPECT_EQ(backup.close(), 0);
}

int restoreAll(CapturingConsole* sink, RecordingUI* ui, BackupFile* backup) {
  EXPECT_EQ(backup->openRead(kBackup), 0);
  return backup->restore(sink, ui);
}

TEST(ActionsBackupFile, FilesOfZeroThreeAndManyBytesComeBackWithTheirChecksums) {
  Machine m;
  plat::createDirectory("C:\\data");
  const std::vector<std::pair<std::string, std::string>> files = {
      {"C:\\data\\empty.txt", ""},
      {"C:\\data\\three.txt", "abc"},
      {"C:\\data\\large.bin", bytesOf(32769, 'L')},  // one byte over a copy block
  };
  std::vector<std::string> paths;
  for (const auto& f : files) {
    m.write(f.first, f.second);
    paths.push_back(f.first);
    EXPECT_EQ(fileChecksum(f.first.c_str()), checksumOf(f.second));
  }
  backUp(paths);

  // The layout: header, then per entry the name with its NUL, the size, the checksum, the bytes;
  // the end marker, and after it the digests of the three entries with their footer.
  const std::string stored = m.read(kBackup);
  ASSERT_EQ(stored.size(), 39 + (2 + 18 + 12) + (2 + 18 + 12 + 3) + (2 + 18 + 12 + 32769) + 3 +
                               (8 + 4 + 3 * 24 + 16) + 16);
  EXPECT_EQ(stored.substr(0, 39), std::string("Quill Software installer backup file.\n\0", 39));
  EXPECT_EQ(stored.substr(39, 2 + 18 + 8),
            std::string("\x12\0C:\\data\\empty.txt\0\0\0\0\0\0\0\0\0", 28));
  const size_t digests = (8 + 4 + 3 * 24 + 16) + 16;
  EXPECT_EQ(stored.substr(stored.size() - digests - 3, 3 + 8), std::string("\x01\0\0SAVEDMD5", 11));
  EXPECT_EQ(stored.substr(stored.size() - 8), "SAVEDMD5");

  for (const auto& f : files) m.remove(f.first);
  BackupFile backup;
  CapturingConsole sink;
  RecordingUI ui;
  ASSERT_EQ(restoreAll(&sink, &ui, &backup), 0);
  for (const auto& f : files) {
    EXPECT_EQ(m.read(f.first), f.second);
    EXPECT_EQ(fileChecksum(f.first.c_str()), checksumOf(f.second));
    EXPECT_TRUE(backup.restoredOrLeft(f.first));
  }
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{
                              "Zero saved size for C:\\data\\empty.txt; creating blank file",
                              "Restored C:\\data\\three.txt",
                              "Restored C:\\data\\large.bin",
                          }));
  const std::string progressThree = std::to_string(
      static_cast<int>(std::ceil(100.0 * (39 + 32 + 35) / static_cast<double>(stored.size()))));
  EXPECT_EQ(ui.calls, (std::vector<std::string>{
                          "setOverallProgress(0)",
                          "pumpEventsNow()",
                          "addLogLine(\"Restore C:\\data\\empty.txt\", 0)",
                          "pumpEventsNow()",
                          "addLogLine(\"Restore C:\\data\\three.txt\", 0)",
                          "setOverallProgress(" + progressThree + ")",
                          "pumpEventsNow()",
                          "addLogLine(\"Restore C:\\data\\large.bin\", 0)",
                          "setOverallProgress(100)",
                          "addLogLine(null, 1)",
                      }));
}

// The copy step saves the old file with the checksum of the content it installs. A file still as
// installed gets its old content back; one the user changed since is left ("Left "); a missing
// one is restored; an empty saved file that is present now is not touched and not reported.
TEST(ActionsBackupFile, OnlyFilesStillAsInstalledAreRestored) {
  Machine m;
  const std::string installedContent = "installed version";
  struct File {
    std::string path, old, now;
    bool present;
  } files[] = {
      {"C:\\unchanged.txt", "old one", installedContent, true},
      {"C:\\edited.txt", "old two", "edited by the user", true},
      {"C:\\deleted.txt", "old three", "", false},
      {"C:\\was-empty.txt", "", "something", true},
  };
  BackupFile writer;
  ASSERT_EQ(writer.openWrite(kBackup), 0);
  for (const File& f : files) {
    m.write(f.path, f.old);
    ASSERT_TRUE(
        writer.addFile(f.path.c_str(), TUtils::kPathBufferSize, checksumOf(installedContent), true)
            .isEmpty());
  }
  ASSERT_EQ(writer.close(), 0);
  for (const File& f : files) {
    if (f.present) {
      m.write(f.path, f.now);
    } else {
      m.remove(f.path);
    }
  }

  BackupFile backup;
  CapturingConsole sink;
  RecordingUI ui;
  ASSERT_EQ(restoreAll(&sink, &ui, &backup), 0);
  EXPECT_EQ(m.read("C:\\unchanged.txt"), "old one");
  EXPECT_EQ(m.read("C:\\edited.txt"), "edited by the user");
  EXPECT_EQ(m.read("C:\\deleted.txt"), "old three");
  EXPECT_EQ(m.read("C:\\was-empty.txt"), "something");
  EXPECT_EQ(
      ui.callsStartingWith("addLogLine("),
      (std::vector<std::string>{
          "addLogLine(\"Restore C:\\unchanged.txt\", 0)", "addLogLine(\"Left C:\\edited.txt\", 0)",
          "addLogLine(\"Restore C:\\deleted.txt\", 0)", "addLogLine(null, 1)"}));
  EXPECT_TRUE(sink.hasLineContaining(
      "Saved check sum different than existing one for C:\\edited.txt; skipping"));
  for (const File& f : files) EXPECT_TRUE(backup.restoredOrLeft(f.path)) << f.path;

  // Restored again (an uninstallation run a second time): the files given back hold their saved
  // copies already, need nothing and are not told as left; the user's edit still is.
  BackupFile again;
  RecordingUI second;
  ASSERT_EQ(restoreAll(nullptr, &second, &again), 0);
  EXPECT_EQ(
      second.callsStartingWith("addLogLine("),
      (std::vector<std::string>{"addLogLine(\"Left C:\\edited.txt\", 0)", "addLogLine(null, 1)"}));
  EXPECT_EQ(m.read("C:\\unchanged.txt"), "old one");
  for (const File& f : files) EXPECT_TRUE(again.restoredOrLeft(f.path)) << f.path;
}

// A saved file whose place a symbolic link took since (to a file of the user's elsewhere, as
// installed or not, or a file of no bytes saved) comes back in the link's own place: the link is
// replaced, and what it leads to is never written, also when the restore is forced.
TEST(ActionsBackupFile, ARestoreReplacesALinkAtItsPlaceAndNeverWritesThroughIt) {
  const std::string installedContent = "installed version";
  struct Case {
    const char* name;
    std::string saved;
    std::string users;
    bool force;
  } cases[] = {
      {"the user's file as installed", "old one", installedContent, false},
      {"forced over another file", "old two", "the user's own", true},
      {"forced, no bytes saved", "", "the user's own", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.write("C:\\saved.txt", c.saved);
    BackupFile writer;
    ASSERT_EQ(writer.openWrite(kBackup), 0);
    ASSERT_TRUE(
        writer.addFile("C:\\saved.txt", TUtils::kPathBufferSize, checksumOf(installedContent), true)
            .isEmpty());
    ASSERT_EQ(writer.close(), 0);
    m.remove("C:\\saved.txt");
    m.write("C:\\mine.txt", c.users);
    ASSERT_EQ(::symlink(m.root.hostPath("C:\\mine.txt").c_str(),
                        m.root.hostPath("C:\\saved.txt").c_str()),
              0);

    BackupFile backup;
    ASSERT_EQ(backup.openRead(kBackup), 0);
    EXPECT_EQ(backup.restore(nullptr, nullptr, c.force, true), 0);
    EXPECT_EQ(m.read("C:\\mine.txt"), c.users);
    EXPECT_FALSE(plat::isLink("C:\\saved.txt"));
    EXPECT_EQ(m.read("C:\\saved.txt"), c.saved);
  }
}

// A backup cut short restores its complete entries and stops at the damaged one with -1, writing
// nothing of it (here the saved files are missing, so every complete entry is written back); the
// files it did not get to stay outside the set that uninstall keeps.
TEST(ActionsBackupFile, ATruncatedBackupRestoresWhatItCan) {
  Machine m;
  const std::vector<std::string> paths = {"C:\\one.txt", "C:\\two.txt", "C:\\three.txt"};
  auto save = [&] {
    for (const std::string& path : paths) m.write(path, "saved " + path + std::string(100, '.'));
    backUp(paths);
  };
  save();
  // Entries of 141, 141 and 145 bytes after the 39-byte header, then the 3-byte end marker, the
  // digests of the three entries (8 + 4 + 3 x 24 + 16 bytes) and their 16-byte footer: a file cut
  // anywhere has lost them, and is restored unchecked as far as it goes.
  ASSERT_EQ(m.read(kBackup).size(), 469u + 100u + 16u);
  struct Case {
    const char* name;
    size_t size;   // bytes left of the backup
    int restored;  // entries restored
  } cases[] = {
      {"end marker missing", 466, 3},    {"last entry's data cut", 416, 2},
      {"last entry's name cut", 329, 2}, {"second entry's size cut", 197, 1},
      {"first entry's name cut", 45, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    save();
    m.cut(kBackup, c.size);
    for (const std::string& path : paths) m.remove(path);
    BackupFile backup;
    EXPECT_EQ(restoreAll(nullptr, nullptr, &backup), -1);
    for (int i = 0; i < 3; ++i) {
      const bool restored = i < c.restored;
      EXPECT_EQ(m.read(paths[i]),
                restored ? "saved " + paths[i] + std::string(100, '.') : std::string("<missing>"))
          << paths[i];
      EXPECT_EQ(backup.restoredOrLeft(paths[i]), restored);
    }
  }
}

// A saved file that cannot be written back (its folder is now a file) does not stop the restore,
// but it is reported as failed, listed, and kept out of the set that uninstall keeps: an empty
// saved file as well as one with bytes.
TEST(ActionsBackupFile, ASavedFileThatCannotBeWrittenBackIsReportedAsFailed) {
  Machine m;
  plat::createDirectory("C:\\data");
  plat::createDirectory("C:\\blocked");
  const std::vector<std::string> paths = {"C:\\data\\first.txt", "C:\\blocked\\full.txt",
                                          "C:\\blocked\\empty.txt", "C:\\data\\last.txt"};
  for (const std::string& path : paths) m.write(path, "saved");
  m.write("C:\\blocked\\empty.txt", "");
  backUp(paths);
  for (const std::string& path : paths) m.remove(path);
  ASSERT_TRUE(plat::removeDirectory("C:\\blocked"));
  m.write("C:\\blocked", "a file where the folder was");

  BackupFile backup;
  CapturingConsole sink;
  RecordingUI ui;
  ASSERT_EQ(restoreAll(&sink, &ui, &backup), 0);
  EXPECT_EQ(m.read("C:\\data\\first.txt"), "saved");
  EXPECT_EQ(m.read("C:\\data\\last.txt"), "saved");
  EXPECT_EQ(backup.failedPaths(),
            (std::vector<std::string>{"C:\\blocked\\full.txt", "C:\\blocked\\empty.txt"}));
  EXPECT_EQ(ui.callsStartingWith("addLogLine("),
            (std::vector<std::string>{
                "addLogLine(\"Restore C:\\data\\first.txt\", 0)",
                "addLogLine(\"FAILED to restore C:\\blocked\\full.txt: The system cannot find the "
                "path specified (error 3)\", 0)",
                "addLogLine(\"FAILED to restore C:\\blocked\\empty.txt: The system cannot find the "
                "path specified (error 3)\", 0)",
                "addLogLine(\"Restore C:\\data\\last.txt\", 0)", "addLogLine(null, 1)"}));
  EXPECT_TRUE(sink.hasLineContaining("ERROR: Failed to restore C:\\blocked\\empty.txt"));
  for (const std::string& path : paths) {
    EXPECT_EQ(backup.restoredOrLeft(path), path.find("blocked") == std::string::npos) << path;
  }
  EXPECT_EQ(m.read("C:\\blocked"), "a file where the folder was");
}

// Paths longer than a path buffer (TUtils::kPathBufferSize) are written and read back whole.
TEST(ActionsBackupFile, LongPathsAreWrittenAndReadBack) {
  Machine m;
  std::string folder = "C:";
  while (folder.size() < 2700) {
    folder += "\\" + std::string(200, static_cast<char>('a' + folder.size() % 26));
    plat::createDirectory(folder);
  }
  const std::string path = folder + "\\" + std::string(3000 - folder.size() - 1, 'f');
  ASSERT_EQ(path.size(), 3000u);
  m.write(path, "deep");
  BackupFile writer;
  ASSERT_EQ(writer.openWrite(kBackup), 0);
  ASSERT_TRUE(writer.addFile(path.c_str(), 4096, 0, false).isEmpty());
  ASSERT_EQ(writer.close(), 0);
  m.remove(path);
  BackupFile backup;
  ASSERT_EQ(restoreAll(nullptr, nullptr, &backup), 0);
  EXPECT_EQ(m.read(path), "deep");
}

TEST(ActionsBackupFile, TheWriterStopsAtItsFirstErrorAndStaysReadable) {
  Machine m;
  m.write("C:\\kept.txt", "kept");
  BackupFile writer;
  char text[512];
  EXPECT_STREQ(
      writer.addFile("C:\\kept.txt", TUtils::kPathBufferSize, 0, false).toBuffer(text, sizeof text),
      "[BackupFile::addFile] Not in write mode");
  EXPECT_EQ(writer.openRead(kBackup), -1);
  ASSERT_EQ(writer.openWrite(kBackup), 0);
  EXPECT_EQ(writer.openWrite(kBackup), -1);
  ASSERT_TRUE(writer.addFile("C:\\kept.txt", TUtils::kPathBufferSize, 0, false).isEmpty());
  EXPECT_STREQ(writer.addFile("C:\\missing.txt", TUtils::kPathBufferSize, 0, false)
                   .toBuffer(text, sizeof text),
               "[BackupFile::addFile] Error opening file");
  EXPECT_TRUE(writer.hasError());
  EXPECT_STREQ(
      writer.addFile("C:\\kept.txt", TUtils::kPathBufferSize, 0, false).toBuffer(text, sizeof text),
      "[BackupFile::addFile] There is a previous error");
  ASSERT_EQ(writer.close(), 0);
  EXPECT_FALSE(writer.hasError());

  m.remove("C:\\kept.txt");
  BackupFile backup;
  CapturingConsole sink;
  ASSERT_EQ(restoreAll(&sink, nullptr, &backup), 0);
  EXPECT_EQ(m.read("C:\\kept.txt"), "kept");
  EXPECT_FALSE(m.exists("C:\\missing.txt"));
  EXPECT_EQ(sink.lines(), std::vector<std::string>{"Restored C:\\kept.txt"});

  // A backup file is never saved into a backup; restoring from one that is still being written
  // or from a file of another kind is refused.
  BackupFile again;
  ASSERT_EQ(again.openWrite("C:\\second.bak"), 0);
  EXPECT_TRUE(again.addFile(kBackup, TUtils::kPathBufferSize, 0, false).isEmpty());
  EXPECT_EQ(again.restore(nullptr, nullptr), -1);
  ASSERT_EQ(again.close(), 0);
  // The header, the end marker, no digests and the footer.
  EXPECT_EQ(m.read("C:\\second.bak").size(), 39u + 3u + 28u + 16u);
  m.write("C:\\other.bak", "Quill Software installer backup file!\n");
  EXPECT_EQ(again.openRead("C:\\other.bak"), -1);
  EXPECT_EQ(again.mode(), BackupFile::kClosed);
  EXPECT_EQ(again.openRead("C:\\second.bak"), 0);
  EXPECT_EQ(again.restore(nullptr, nullptr), 0);
}

// One byte of the backup file changed, at every position in turn (the saved files are gone from
// the disk, so that a restore would write each one): a saved copy is given back only with its own
// name and bytes. A change inside an entry leaves that entry alone (reported as damaged) and
// restores the others; a change of the end marker restores every entry but fails; a change of the
// digests or their footer leaves the file unchecked, and a restore told that its writer keeps
// digests gives nothing back. Without being told, a file cut before its digests is restored as a
// file written before they were kept.
TEST(ActionsBackupFile, ADamagedSavedCopyIsNeverGivenBackUnderAnotherNameOrWithOtherBytes) {
  Machine m;
  plat::createDirectory("C:\\d");
  const std::vector<std::string> paths = {"C:\\d\\a.rb", "C:\\d\\bb.cfg", "C:\\d\\e"};
  const std::vector<std::string> contents = {"alpha 1", "second file", ""};
  auto save = [&] {
    for (size_t i = 0; i < paths.size(); ++i) m.write(paths[i], contents[i]);
    backUp(paths);
  };
  save();
  const std::string whole = m.read(kBackup);
  // Where each entry begins, and where the end marker does.
  std::vector<size_t> starts;
  size_t at = BackupFile::kHeaderSize;
  for (size_t i = 0; i < paths.size(); ++i) {
    starts.push_back(at);
    at += 2 + paths[i].size() + 1 + 12 + contents[i].size();
  }
  const size_t endMarker = at;
  ASSERT_EQ(whole.size(), endMarker + 3 + 8 + 4 + 3 * 24 + 16 + 16);

  auto listing = [&] {
    std::vector<plat::DirEntry> entries;
    plat::listDirectory("C:\\d", "*", entries);
    std::vector<std::string> names;
    for (const plat::DirEntry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  };
  for (size_t position = BackupFile::kHeaderSize; position < whole.size(); ++position) {
    SCOPED_TRACE("byte " + std::to_string(position));
    std::string damaged = whole;
    damaged[position] = static_cast<char>(damaged[position] ^ 0x04);
    m.write(kBackup, damaged);
    for (const std::string& path : paths) m.remove(path);
    BackupFile backup;
    ASSERT_EQ(backup.openRead(kBackup), 0);
    EXPECT_EQ(backup.restore(nullptr, nullptr, false, true), -1);
    backup.close();
    int hit = -1;  // the entry the change lies in
    for (size_t i = 0; i < starts.size(); ++i) {
      if (position >= starts[i]) hit = static_cast<int>(i);
    }
    if (position >= endMarker) hit = -1;
    const bool inDigests = position >= endMarker + 3;
    for (size_t i = 0; i < paths.size(); ++i) {
      const bool restored = !inDigests && static_cast<int>(i) != hit;
      EXPECT_EQ(m.read(paths[i]), restored ? contents[i] : std::string("<missing>")) << paths[i];
    }
    EXPECT_EQ(backup.damagedPaths().size(), hit >= 0 ? 1u : 0u);
    EXPECT_EQ(backup.digestsMissing(), inDigests);
    std::vector<std::string> expected;
    if (!inDigests) {
      for (size_t i = 0; i < paths.size(); ++i) {
        if (static_cast<int>(i) != hit) expected.push_back(paths[i].substr(5));
      }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(), expected);
  }

  // The same file cut before its digests, without being told: restored unchecked.
  m.write(kBackup, whole.substr(0, endMarker + 3));
  for (const std::string& path : paths) m.remove(path);
  BackupFile backup;
  EXPECT_EQ(restoreAll(nullptr, nullptr, &backup), 0);
  EXPECT_EQ(m.read(paths[1]), contents[1]);
}

// A restore told to carry a saved copy (the file it belongs to stays as the installation left it)
// hands the checked bytes on and leaves the file; a copy the carrier refuses is given back as
// usual, and a damaged one is neither carried nor given back. The file beside it comes back each
// time.
struct CarryCase {
  const char* name;
  bool accept;      // the carrier takes the bytes
  bool damage;      // a byte of the carried entry's saved bytes is changed
  int result;       // of the restore
  const char* now;  // the carried file afterwards
  bool handed;      // the carrier got the saved bytes
};
const CarryCase kCarryCases[] = {
    {"carried", true, false, 0, "installed version", true},
    {"refused by the carrier", false, false, 0, "the user's own", false},
    {"damaged", true, true, -1, "installed version", false},
};

TEST(ActionsBackupFile, ACarriedSavedCopyIsHandedOnCheckedAndItsFileLeft) {
  const std::string installed = "installed version";
  for (const CarryCase& c : kCarryCases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.write("C:\\carried.cfg", "the user's own");
    m.write("C:\\other.cfg", "the other one");
    BackupFile writer;
    ASSERT_EQ(writer.openWrite(kBackup), 0);
    for (const char* path : {"C:\\carried.cfg", "C:\\other.cfg"}) {
      ASSERT_TRUE(
          writer.addFile(path, TUtils::kPathBufferSize, checksumOf(installed), true).isEmpty());
    }
    ASSERT_EQ(writer.close(), 0);
    if (c.damage) {
      std::string bytes = m.read(kBackup);
      const size_t at = bytes.find("the user's own");
      ASSERT_NE(at, std::string::npos);
      bytes[at] = 'T';
      m.write(kBackup, bytes);
    }
    m.write("C:\\carried.cfg", installed);
    m.write("C:\\other.cfg", installed);

    BackupFile backup;
    std::vector<std::string> handed;
    backup.setCarried([](const std::string& path) { return path == "C:\\carried.cfg"; },
                      [&](const std::string& path, const std::vector<unsigned char>& bytes) {
                        if (!c.accept) return false;
                        handed.push_back(path + "=" + std::string(bytes.begin(), bytes.end()));
                        return true;
                      });
    ASSERT_EQ(backup.openRead(kBackup), 0);
    EXPECT_EQ(backup.restore(nullptr, nullptr, false, true), c.result);
    EXPECT_EQ(m.read("C:\\carried.cfg"), c.now);
    EXPECT_EQ(m.read("C:\\other.cfg"), "the other one");
    EXPECT_EQ(handed, c.handed ? std::vector<std::string>{"C:\\carried.cfg=the user's own"}
                               : std::vector<std::string>{});
    EXPECT_EQ(backup.restoredOrLeft("C:\\carried.cfg"), !c.damage);
    EXPECT_EQ(backup.damagedPaths(),
              c.damage ? std::vector<std::string>{"C:\\carried.cfg"} : std::vector<std::string>{});
  }
}

// Files that begin with the backup file's header line, and files that do not.
struct FirstLineCase {
  const char* name;
  std::string bytes;
  bool backup;
};
const FirstLineCase kFirstLineCases[] = {
    {"header and more", std::string("Quill Software installer backup file.\n\0\x01\0\0", 42), true},
    {"the header line alone", "Quill Software installer backup file.\n", true},
    {"without its line end", "Quill Software installer backup file.", false},
    {"another text", "Quill Software installer backup file?\n", false},
    {"a NUL inside the line", std::string("Quill Software\0installer backup file.\n", 38), false},
    {"empty", "", false},
};

TEST(ActionsBackupFile, IsBackupFileLooksAtTheFirstLine) {
  Machine m;
  for (const FirstLineCase& c : kFirstLineCases) {
    SCOPED_TRACE(c.name);
    m.write("C:\\f", c.bytes);
    EXPECT_EQ(isBackupFile("C:\\f"), c.backup);
  }
  EXPECT_FALSE(isBackupFile("C:\\missing"));
  EXPECT_FALSE(isBackupFile(nullptr));
}

// The writer tells a backup file from the bytes it reads for the copy: it says so and saves
// nothing of it; any other file is saved.
TEST(ActionsBackupFile, TheWriterTellsABackupFileAsIsBackupFileDoes) {
  Machine m;
  for (const FirstLineCase& c : kFirstLineCases) {
    SCOPED_TRACE(c.name);
    m.write("C:\\f", c.bytes);
    BackupFile writer;
    ASSERT_EQ(writer.openWrite(kBackup), 0);
    bool backupFile = !c.backup;
    EXPECT_TRUE(writer.addFile("C:\\f", TUtils::kPathBufferSize, 0, false, &backupFile).isEmpty());
    ASSERT_EQ(writer.close(), 0);
    EXPECT_EQ(backupFile, c.backup);
    const size_t entry = 2 + 5 + 8 + 4 + c.bytes.size();
    const size_t digests = 8 + 4 + (c.backup ? 0 : 24) + 16 + 16;
    EXPECT_EQ(m.read(kBackup).size(), 39 + (c.backup ? 0 : entry) + 3 + digests);
  }
}

// A file larger than one read is copied a part at a time: its checksum is folded while it is
// copied and written after, and its digest taken from the saved copy. Every entry carries its
// file's checksum (or the given one), the entries after it lie where their lengths say, and every
// saved copy passes the check of its digest.
TEST(ActionsBackupFile, FilesLargerThanOneReadKeepTheirChecksumsAndDigests) {
  Machine m;
  const size_t read = static_cast<size_t>(BackupFile::kWholeRead);
  const uint32_t given = 0x12345678;
  struct Case {
    std::string path;
    size_t size;
    bool useGiven;
  } cases[] = {
      {"C:\\a.bin", read - 1, false}, {"C:\\b.bin", read, false},
      {"C:\\c.bin", read + 5, false}, {"C:\\d.bin", 2 * read + 3, false},
      {"C:\\e.bin", read + 2, true},  {"C:\\f.txt", 3, false},
  };
  std::vector<std::string> contents;
  BackupFile writer;
  ASSERT_EQ(writer.openWrite(kBackup), 0);
  for (const Case& c : cases) {
    contents.push_back(bytesOf(c.size, static_cast<char>('a' + contents.size())));
    m.write(c.path, contents.back());
    EXPECT_TRUE(
        writer.addFile(c.path.c_str(), TUtils::kPathBufferSize, given, c.useGiven).isEmpty())
        << c.path;
  }
  ASSERT_EQ(writer.close(), 0);

  const std::string stored = m.read(kBackup);
  const auto le = [&](size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(stored[at + i]);
    return value;
  };
  size_t at = 39;
  for (size_t i = 0; i < contents.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    ASSERT_LT(at + 2, stored.size());
    const size_t length = le(at, 2);
    EXPECT_EQ(stored.substr(at + 2, length), cases[i].path + std::string(1, '\0'));
    EXPECT_EQ(le(at + 2 + length, 8), contents[i].size());
    EXPECT_EQ(le(at + 2 + length + 8, 4), cases[i].useGiven ? given : checksumOf(contents[i]));
    EXPECT_EQ(stored.compare(at + 2 + length + 12, contents[i].size(), contents[i]), 0);
    at += 2 + length + 12 + contents[i].size();
  }
  EXPECT_EQ(stored.substr(at, 3), std::string("\x01\0\0", 3));

  for (const Case& c : cases) m.remove(c.path);
  BackupFile backup;
  ASSERT_EQ(backup.openRead(kBackup), 0);
  EXPECT_EQ(backup.restore(nullptr, nullptr, false, true), 0);
  EXPECT_TRUE(backup.damagedPaths().empty());
  for (size_t i = 0; i < contents.size(); ++i) EXPECT_EQ(m.read(cases[i].path), contents[i]);
}

TEST(ActionsBackupFile, TheChecksumFoldsLittleEndianWordsThenTheRemainingBytes) {
  struct Case {
    uint32_t start;
    std::vector<unsigned char> bytes;
    uint32_t sum;
  } cases[] = {
      {0, {}, 0},
      {7, {}, 7},
      {0, {0x01, 0x02, 0x03, 0x04}, 0x04030201u},
      {0, {0x01, 0x02, 0x03, 0x04, 0x05}, 0x04030201u ^ 0x05u},
      {0, {0x01, 0x02, 0x03, 0x04, 0xff, 0x10, 0x01}, 0x04030201u ^ 0xffu ^ 0x10u ^ 0x01u},
      {0xffffffffu, {0xff, 0xff, 0xff, 0xff}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checksumFold(c.start, c.bytes.data(), c.bytes.size()), c.sum);
  }
  EXPECT_EQ(contentChecksum(reinterpret_cast<const unsigned char*>("abc"), 3),
            3u ^ 'a' ^ 'b' ^ 'c');
  EXPECT_EQ(fileChecksum("C:\\nowhere\\missing.txt"), 0u);
}

// A file saved from the bytes its caller read (the copy step reads a file once to compare it and
// to save it) gives the backup file addFile writes of the same file, byte for byte (its entries
// and their digests), for files of no bytes, fewer than a header line's, one read's and more; a
// file that begins like a backup file is passed over as addFile passes it over; and the saved
// files come back.
TEST(ActionsBackupFile, AFileSavedFromItsBytesIsTheEntryAddFileWrites) {
  Machine m;
  const std::string header(kBackupFileHeader);
  const struct {
    const char* path;
    std::string bytes;
    bool backupFile;
  } files[] = {
      {"C:\\empty.txt", "", false},
      {"C:\\three.txt", "abc", false},
      {"C:\\one-read.bin", bytesOf(40000, 'a'), false},
      {"C:\\two-reads.bin", bytesOf(size_t(BackupFile::kWholeRead) + 5, 'b'), false},
      {"C:\\other.bak", header + "an older backup", true},
  };
  const uint32_t given = 0x12345678u;
  for (const auto& f : files) m.write(f.path, f.bytes);
  std::string written[2];
  for (int way = 0; way < 2; ++way) {
    BackupFile writer;
    ASSERT_EQ(writer.openWrite(kBackup), 0);
    for (const auto& f : files) {
      SCOPED_TRACE(f.path);
      bool backupFile = !f.backupFile;
      const TUtils::ErrorChain error =
          way == 0 ? writer.addFile(f.path, TUtils::kPathBufferSize, given, true, &backupFile)
                   : writer.addBytes(f.path, TUtils::kPathBufferSize,
                                     reinterpret_cast<const unsigned char*>(f.bytes.data()),
                                     f.bytes.size(), given, &backupFile);
      EXPECT_TRUE(error.isEmpty());
      EXPECT_EQ(backupFile, f.backupFile);
    }
    ASSERT_EQ(writer.close(), 0);
    written[way] = m.read(kBackup);
  }
  EXPECT_EQ(written[1], written[0]);
  EXPECT_GT(written[1].size(), size_t(BackupFile::kWholeRead));

  for (const auto& f : files) m.write(f.path, "installed");
  BackupFile backup;
  ASSERT_EQ(backup.openRead(kBackup), 0);
  EXPECT_EQ(backup.restore(nullptr, nullptr, true, true), 0);
  for (const auto& f : files) {
    EXPECT_EQ(m.read(f.path), f.backupFile ? "installed" : f.bytes) << f.path;
  }
}

}  // namespace
