// Text-file modifications (MODIFYFILE) applied and undone through the engine, the file copies they
// rest on, the record cursor and the reported folder removal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/testing/RecordingUI.h"
#include "engine/testing/TestEngine.h"
#include "engine/CopyFileRaw.h"
#include "engine/CutAtTab.h"
#include "engine/ReportList.h"
#include "engine/RemoveDirectoryReported.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"

namespace {

const char kTarget[] = "C:\\Host\\plugins.txt";
const char kSpec[] = "C:\\Program Files\\Tarn\\plugins.mod";

void writeFile(const char* path, const std::string& bytes) {
  FILE* f = openFile(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}

std::string readFile(const char* path) {
  FILE* f = openFile(path, "rb");
  if (!f) return "<missing>";
  std::string bytes;
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  std::fclose(f);
  return bytes;
}

// Names in a folder that start with the prefix.
int filesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(folder, prefix + "*", entries);
  return static_cast<int>(entries.size());
}

class EngineFileModification : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TUtils::createDirectory("C:\\Host"));
    ASSERT_TRUE(TUtils::createDirectory("C:\\Program Files\\Tarn"));
  }
  int apply(std::string* record = nullptr, int command = 1) {
    char buffer[4096] = "untouched";
    int result =
        t.engine.applyFileModification(kTarget, kSpec, command, buffer, sizeof buffer, &ui);
    if (record) *record = buffer;
    return result;
  }
  int undo(const std::string& record) {
    std::vector<char> buffer(record.begin(), record.end());
    buffer.push_back('\0');
    return t.engine.undoFileModification(buffer.data(), &ui);
  }
  // Applies a specification to a target and returns the target afterwards.
  std::string applied(const std::string& target, const std::string& spec, int* result) {
    writeFile(kTarget, target);
    writeFile(kSpec, spec);
    *result = apply();
    return readFile(kTarget);
  }

  TestEngine t;
  RecordingUI ui;
};

const char kLoader[] =
    "first\r\n"
    "[Plugins]\r\n"
    "core.dll\r\n"
    "middle\r\n"
    "[Scripts]\r\n"
    "last\r\n";
const char kLoaderSpec[] =
    "2\n[Plugins]\ncore.dll\n2\ntarn.dll\ntarn-ui.dll\n"
    "1\n[Scripts]\n1\ntarn.rb\n";
const char kLoaderEdited[] =
    "first\r\n"
    "[Plugins]\r\n"
    "core.dll\r\n"
    "tarn.dll\r\n"
    "tarn-ui.dll\r\n"
    "middle\r\n"
    "[Scripts]\r\n"
    "tarn.rb\r\n"
    "last\r\n";

TEST_F(EngineFileModification, AppliedAndUndoneLeavesTheFileIdentical) {
  int result = 0;
  EXPECT_EQ(applied(kLoader, kLoaderSpec, &result), kLoaderEdited);
  EXPECT_EQ(result, 1);

  std::string record;
  writeFile(kTarget, kLoader);
  ASSERT_EQ(apply(&record), 1);
  EXPECT_EQ(record, std::string("ADDAFTER\t") + kTarget + "\t" + kSpec);
  EXPECT_EQ(ui.callsStartingWith("addLogLine("),
            (std::vector<std::string>{"addLogLine(\"Modifying C:\\Host\\plugins.txt\", 0)",
                                      "addLogLine(\"Modifying C:\\Host\\plugins.txt\", 0)"}));

  ASSERT_EQ(undo(record), 1);
  EXPECT_EQ(readFile(kTarget), kLoader);  // byte for byte
  EXPECT_EQ(ui.calls.back(), "addLogLine(\"Undoing modifications to C:\\Host\\plugins.txt\", 0)");
  EXPECT_EQ(t.engine.reportList->count(), 0);

  // No temporary copy or replacement file is left behind.
  EXPECT_EQ(filesStartingWith(plat::tempFolder(), "tninstall"), 0);
  EXPECT_EQ(filesStartingWith("C:\\Host", "~"), 0);
}

TEST_F(EngineFileModification, AddAfterEdgeCases) {
  struct Case {
    const char* what;
    std::string target;
    std::string spec;
    std::string expected;
  };
  const std::string longLine(3000, 'L');
  const Case cases[] = {
      {"an anchor that is missing leaves the file as it was", "a\r\nb\r\n", "1\nzzz\n1\nnew\n",
       "a\r\nb\r\n"},
      {"an empty anchor adds at the start", "a\r\nb\r\n", "0\n1\nnew\n", "new\r\na\r\nb\r\n"},
      {"a missing anchor stops the later pairs", "a\r\nb\r\nc\r\n", "1\nzzz\n1\nx\n1\nc\n1\ny\n",
       "a\r\nb\r\nc\r\n"},
      {"a pair looks after the previous pair's match", "b\r\na\r\nc\r\n",
       "1\na\n1\nx\n1\nb\n1\ny\n", "b\r\na\r\nx\r\nc\r\n"},
      {"the first match of the anchor counts", "a\r\na\r\n", "1\na\n1\nx\n", "a\r\nx\r\na\r\n"},
      {"an empty added block changes nothing", "a\r\nb\r\n", "1\na\n0\n", "a\r\nb\r\n"},
      {"a last line without a line end gets one", "a\r\nb", "1\na\n1\nx\n", "a\r\nx\r\nb\r\n"},
      {"blank lines and text after a count are passed over", "a\r\n",
       "\n\n1 anchor lines\na\n1\nx\n", "a\r\nx\r\n"},
      {"lines longer than 1023 bytes pass unbroken", "k\r\n" + longLine + "\r\n", "1\nk\n1\nx\n",
       "k\r\nx\r\n" + longLine + "\r\n"},
      {"long anchor lines match whole", "a\r\n" + longLine + "\r\nb\r\n",
       "1\n" + longLine + "\n1\nx\n", "a\r\n" + longLine + "\r\nx\r\nb\r\n"},
      {"a NUL byte stays inside its line", std::string("a\0b\r\nanchor\r\nc\r\n", 16),
       "1\nanchor\n1\nx\n", std::string("a\0b\r\nanchor\r\nx\r\nc\r\n", 19)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int result = 0;
    EXPECT_EQ(applied(c.target, c.spec, &result), c.expected);
    EXPECT_EQ(result, 1);
  }
}

TEST_F(EngineFileModification, UndoRemovesOnlyUnchangedAddedLinesOnce) {
  writeFile(kTarget, "a\r\nb\r\n");
  writeFile(kSpec, "1\na\n2\nx\ny\n");
  std::string record;
  ASSERT_EQ(apply(&record), 1);
  ASSERT_EQ(apply(), 1);
  EXPECT_EQ(readFile(kTarget), "a\r\nx\r\ny\r\nx\r\ny\r\nb\r\n");
  ASSERT_EQ(undo(record), 1);
  EXPECT_EQ(readFile(kTarget), "a\r\nx\r\ny\r\nb\r\n");

  // Added lines the user changed stay; the undo still succeeds.
  writeFile(kTarget, "a\r\nx\r\ny, edited\r\nb\r\n");
  ASSERT_EQ(undo(record), 1);
  EXPECT_EQ(readFile(kTarget), "a\r\nx\r\ny, edited\r\nb\r\n");
  // The file ends right after the anchor: nothing to drop.
  writeFile(kTarget, "a\r\nx\r\n");
  ASSERT_EQ(undo(record), 1);
  EXPECT_EQ(readFile(kTarget), "a\r\nx\r\n");
  // The command word ignores case.
  writeFile(kTarget, "a\r\nx\r\ny\r\n");
  ASSERT_EQ(undo(std::string("addafter\t") + kTarget + "\t" + kSpec), 1);
  EXPECT_EQ(readFile(kTarget), "a\r\n");
}

TEST_F(EngineFileModification, ARefusedSpecificationLeavesTheTargetAlone) {
  const char* specs[] = {
      "1\na\n2\nonly one line\n",  // the last block is short
      "1\na\n",                    // an anchor without the count of its added block
      "\n\n",                      // no pair
      "-1\n1\nx\n",                // a negative count
  };
  for (const char* spec : specs) {
    SCOPED_TRACE(spec);
    int result = -1;
    EXPECT_EQ(applied("a\r\nb\r\n", spec, &result), "a\r\nb\r\n");
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(ui.calls.back(), "addLogLine(\"FAILED : Modifying C:\\Host\\plugins.txt\", 0)");
  ASSERT_EQ(t.engine.reportList->count(), 4);
  char line[TUtils::kPathBufferSize];
  int size = sizeof line;
  ASSERT_EQ(t.engine.reportList->line(3, line, &size), 1);
  EXPECT_STREQ(line, "FAILED : Modifying C:\\Host\\plugins.txt");

  // A missing specification or target fails too, and the record stays as it was.
  TUtils::deleteFile(kSpec);
  std::string record;
  EXPECT_EQ(apply(&record), 0);
  EXPECT_EQ(record, "untouched");
  writeFile(kSpec, "1\na\n1\nx\n");
  TUtils::deleteFile(kTarget);
  EXPECT_EQ(apply(&record), 0);
  EXPECT_EQ(readFile(kTarget), "<missing>");
}

TEST_F(EngineFileModification, LongLinesAndRecordsAreCutOnCharacterBoundaries) {
  // "FAILED : Undoing modifications to " is 34 bytes; with 1524 more the line that fills a path
  // buffer ends in the middle of the "é" that follows them.
  std::string target = "C:\\" + std::string(1521, 'a') + "\xC3\xA9" + "z";
  EXPECT_EQ(undo("REMOVE\t" + target), 0);
  char line[TUtils::kPathBufferSize];
  int size = sizeof line;
  ASSERT_EQ(t.engine.reportList->line(0, line, &size), 1);
  EXPECT_EQ(std::string(line), "FAILED : Undoing modifications to C:\\" + std::string(1521, 'a'));

  // A record that does not fit its buffer is cut before a character, not inside it.
  const std::string spec = "C:\\Host\\\xC3\xA9.mod";
  writeFile(kTarget, "a\r\n");
  writeFile(spec.c_str(), "1\na\n1\nx\n");
  const std::string head = std::string("ADDAFTER\t") + kTarget + "\tC:\\Host\\";
  std::vector<char> record(head.size() + 2, '#');  // room for one byte of the "é" and the NUL
  EXPECT_EQ(t.engine.applyFileModification(kTarget, spec.c_str(), 1, record.data(),
                                           static_cast<int>(record.size()), nullptr),
            1);
  EXPECT_EQ(std::string(record.data()), head);
}

TEST_F(EngineFileModification, OtherCommandsAndWords) {
  writeFile(kTarget, "a\r\n");
  writeFile(kSpec, "1\na\n1\nx\n");
  std::string record;
  // Any command but 1 does nothing and succeeds.
  EXPECT_EQ(apply(&record, 2), 1);
  EXPECT_EQ(record, "untouched");
  EXPECT_EQ(readFile(kTarget), "a\r\n");
  EXPECT_EQ(ui.calls.back(), "addLogLine(\"Modifying C:\\Host\\plugins.txt\", 0)");

  // Any word but ADDAFTER fails; the line shows the rest of the record.
  EXPECT_EQ(undo(std::string("REMOVE\t") + kTarget), 0);
  EXPECT_EQ(ui.calls.back(),
            "addLogLine(\"FAILED : Undoing modifications to C:\\Host\\plugins.txt\", 0)");
  EXPECT_EQ(t.engine.undoFileModification(nullptr, nullptr), 0);
  // Without a front end nothing is shown.
  size_t shown = ui.calls.size();
  char buffer[64] = "";
  EXPECT_EQ(t.engine.applyFileModification(kTarget, kSpec, 1, buffer, sizeof buffer, nullptr), 1);
  EXPECT_EQ(ui.calls.size(), shown);
}

// An engine whose copy stops half way, as a full disk would stop it.
class ShortCopyEngine : public FakeOsInstaller {
 public:
  int copyFile(const char* source, const char* destination) override {
    std::string bytes = readFile(source);
    writeFile(destination, bytes.substr(0, bytes.size() / 2));
    return 0;
  }
};

TEST_F(EngineFileModification, AShortSnapshotLeavesTheTargetAlone) {
  ShortCopyEngine engine;
  writeFile(kTarget, kLoader);
  writeFile(kSpec, kLoaderSpec);
  char record[256] = "untouched";
  EXPECT_EQ(engine.applyFileModification(kTarget, kSpec, 1, record, sizeof record, &ui), 0);
  EXPECT_EQ(readFile(kTarget), kLoader);
  EXPECT_STREQ(record, "untouched");
  EXPECT_EQ(filesStartingWith(plat::tempFolder(), "tninstall"), 0);
}

TEST_F(EngineFileModification, CopiesFilesInBlocks) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<char>(i * 7));
  writeFile("C:\\Host\\source.bin", bytes);
  EXPECT_EQ(t.engine.copyFile("C:\\Host\\source.bin", "C:\\Host\\copy.bin"), 1);
  EXPECT_EQ(readFile("C:\\Host\\copy.bin"), bytes);
  EXPECT_EQ(copyFileRaw("C:\\Host\\source.bin", "C:\\Host\\raw.bin"), 1);
  EXPECT_EQ(readFile("C:\\Host\\raw.bin"), bytes);

  // A destination that cannot be created, or a missing source: 0.
  EXPECT_EQ(t.engine.copyFile("C:\\Host\\source.bin", "C:\\Nowhere\\copy.bin"), 0);
  EXPECT_EQ(copyFileRaw("C:\\Host\\source.bin", "C:\\Nowhere\\copy.bin"), 0);
  EXPECT_EQ(t.engine.copyFile("C:\\Host\\missing.bin", "C:\\Host\\copy2.bin"), 0);
  EXPECT_EQ(copyFileRaw("C:\\Host\\missing.bin", "C:\\Host\\copy2.bin"), 0);
  EXPECT_FALSE(plat::exists("C:\\Host\\copy2.bin"));
  // An empty file copies as an empty file.
  writeFile("C:\\Host\\empty.bin", "");
  EXPECT_EQ(t.engine.copyFile("C:\\Host\\empty.bin", "C:\\Host\\empty-copy.bin"), 1);
  EXPECT_EQ(readFile("C:\\Host\\empty-copy.bin"), "");
}

TEST(EngineCutAtTab, EndsTheFieldAndSkipsTheRunOfTabs) {
  struct Case {
    const char* record;
    const char* field;
    const char* rest;
  };
  const Case cases[] = {
      {"ADDAFTER\tC:\\a\tC:\\b", "ADDAFTER", "C:\\a\tC:\\b"},
      {"one\t\t\ttwo", "one", "two"},
      {"no tab", "no tab", ""},
      {"trailing\t", "trailing", ""},
      {"\tlead", "", "lead"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(c.record, c.record + std::strlen(c.record) + 1);
    char* cursor = buffer.data();
    cutAtTab(&cursor);
    EXPECT_STREQ(buffer.data(), c.field) << c.record;
    EXPECT_STREQ(cursor, c.rest) << c.record;
  }
  cutAtTab(nullptr);  // nothing to do, no crash
}

TEST(EngineRemoveDirectoryReported, RemovesEmptiedFoldersAndReportsFailures) {
  TestEngine t;
  RecordingUI ui;
  ReportList reports;
  ASSERT_TRUE(TUtils::createDirectory("C:\\Tree"));
  ASSERT_TRUE(TUtils::createDirectory("C:\\Tree\\Empty"));
  ASSERT_TRUE(TUtils::createDirectory("C:\\Full"));
  writeFile("C:\\Full\\file.txt", "x");

  EXPECT_FALSE(removeDirectoryReported("C:\\Tree\\Empty", &t.log, &ui, &reports));
  EXPECT_FALSE(plat::exists("C:\\Tree"));  // the emptied parent goes too
  EXPECT_TRUE(removeDirectoryReported("C:\\Full", &t.log, &ui, &reports));
  EXPECT_TRUE(plat::exists("C:\\Full\\file.txt"));
  // A folder that is not there counts as removed.
  EXPECT_FALSE(removeDirectoryReported("C:\\Never", nullptr, nullptr, nullptr));

  EXPECT_EQ(ui.transcript(),
            "pumpEventsNow()\naddLogLine(\"Remove C:\\Tree\\Empty\", 0)\n"
            "pumpEventsNow()\naddLogLine(\"FAILED to remove C:\\Full\", 0)");
  EXPECT_EQ(t.log.lines(),
            (std::vector<std::string>{"Dir: C:\\Tree\\Empty (ok)", "Dir: C:\\Full (failed)"}));
  ASSERT_EQ(reports.count(), 1);
}

}  // namespace
