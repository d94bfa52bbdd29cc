// The count of changes to the machine (plat/ChangePoints.h), seen from outside: the probe makes one
// change of each kind through the platform layer; the change log names each, in order, numbered
// across the processes that share it; and a kill at a change ends the program right after that
// change, before the next one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plat/KnownFolders.h"
#include "plat/RegistryIo.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace fs = std::filesystem;

namespace {

// What the probe's --changes makes, in order: the kind and the path within the machine root (a
// path ending in '.' stands for a temporary name beside it).
const std::vector<std::pair<std::string, std::string>> kExpected = {
    {"mkdir", "drive_c/Work/Sub"},
    {"create", "drive_c/Work/a.bin"},
    {"write", "drive_c/Work/a.bin"},  // the flush
    {"write", "drive_c/Work/a.bin"},  // the close
    {"create", "drive_c/Work/copy.bin"},
    {"write", "drive_c/Work/copy.bin"},  // a copy: its first block
    {"write", "drive_c/Work/copy.bin"},  // and its last
    {"rename", "drive_c/Work/b.bin"},
    {"cut", "drive_c/Work/b.bin"},  // cut at a position
    {"create", "broadcast.log"},
    {"write", "broadcast.log"},
    {"create", "~firewall.rules."},
    {"write", "~firewall.rules."},
    {"rename", "firewall.rules"},
    {"create", "registry/~HKLM.reg."},
    {"write", "registry/~HKLM.reg."},
    {"rename", "registry/HKLM.reg"},
    {"delete", "drive_c/Work/b.bin"},
    {"rmdir", "drive_c/Work/Sub"},
};

struct Change {
  long long number = 0;
  std::string pid;
  std::string kind;
  std::string path;  // within the machine root
};

std::vector<Change> readChanges(const std::string& log, const std::string& root) {
  std::vector<Change> changes;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    Change change;
    const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    change.number = std::stoll(line.substr(0, a));
    change.pid = line.substr(a + 1, b - a - 1);
    change.kind = line.substr(b + 1, c - b - 1);
    change.path = line.substr(c + 1);
    if (change.path.rfind(root + "/", 0) == 0) change.path.erase(0, root.size() + 1);
    changes.push_back(change);
  }
  return changes;
}

bool matches(const Change& change, const std::pair<std::string, std::string>& expected) {
  const std::string& path = expected.second;
  if (change.kind != expected.first) return false;
  if (path.back() == '.') {
    return change.path.size() > path.size() && change.path.compare(0, path.size(), path) == 0;
  }
  return change.path == path;
}

// A machine root with its known folders and registry already made and the file the probe copies
// (two blocks and a bit), so that the probe's changes are its own.
struct ProbeMachine {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp{"change-points"};
  std::string log = temp.file("changes.log");

  ProbeMachine() {
    plat::tempFolder();  // the known folders
    EXPECT_EQ(plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Seed]\r\n"),
              0u);
    fs::create_directories(root.path() + "/drive_c/Work");
    std::ofstream(root.path() + "/drive_c/Work/big.bin") << std::string(150000, 'x');
  }

  plat::testing::HostToolRun run(long long killAt = 0, const std::string& what = "--changes",
                                 const std::string& trace = "") {
    std::vector<std::string> argv{"env", "PLAT_CHANGE_LOG=" + log};
    if (killAt > 0) argv.push_back("PLAT_KILL_AT_CHANGE=" + std::to_string(killAt));
    if (!trace.empty()) argv.push_back("PLAT_SYNC_TRACE=" + trace);
    argv.push_back(PLAT_PROBE);
    argv.push_back(what);
    return plat::testing::runHostTool(argv);
  }
};

TEST(ChangePoints, EveryKindOfChangeIsCountedInOrderAndAcrossProcesses) {
  ProbeMachine machine;
  ASSERT_EQ(machine.run().exitCode, 0);
  std::vector<Change> changes = readChanges(machine.log, machine.root.path());
  ASSERT_EQ(changes.size(), kExpected.size());
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(changes[i].number, static_cast<long long>(i + 1));
    EXPECT_TRUE(matches(changes[i], kExpected[i]))
        << changes[i].kind << " " << changes[i].path << ", expected " << kExpected[i].first << " "
        << kExpected[i].second;
  }
  EXPECT_EQ(fs::file_size(machine.root.path() + "/drive_c/Work/copy.bin"), 150000u);

  // A second program writing to the same log goes on counting from the first one's changes.
  fs::remove(machine.root.path() + "/drive_c/Work/copy.bin");
  ASSERT_EQ(machine.run().exitCode, 0);
  changes = readChanges(machine.log, machine.root.path());
  // (the broadcast log is there now: it is only written)
  ASSERT_EQ(changes.size(), 2 * kExpected.size() - 1);
  EXPECT_EQ(changes.back().number, static_cast<long long>(2 * kExpected.size() - 1));
  EXPECT_NE(changes.front().pid, changes.back().pid);
}

TEST(ChangePoints, AKillAtAChangeComesRightAfterIt) {
  struct Case {
    long long at;
    std::vector<std::string> there;    // files present after the kill (within drive_c/Work)
    std::vector<std::string> missing;  // and not
    std::string aBytes;                // what a.bin (or b.bin) holds then
  } cases[] = {
      {2, {"a.bin", "Sub"}, {"copy.bin"}, ""},
      {3, {"a.bin"}, {"copy.bin"}, "first "},
      {6, {"a.bin", "copy.bin"}, {"b.bin"}, "first second"},
      {8, {"b.bin"}, {"a.bin"}, "first second"},
      {9, {"b.bin"}, {}, "first "},
      {18, {"Sub"}, {"b.bin"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    ProbeMachine machine;
    EXPECT_EQ(machine.run(c.at).exitCode, 128 + 9);
    const std::vector<Change> changes = readChanges(machine.log, machine.root.path());
    ASSERT_EQ(changes.size(), static_cast<size_t>(c.at));
    EXPECT_TRUE(matches(changes.back(), kExpected[size_t(c.at - 1)])) << changes.back().path;
    const std::string work = machine.root.path() + "/drive_c/Work/";
    for (const std::string& name : c.there) EXPECT_TRUE(fs::exists(work + name)) << name;
    for (const std::string& name : c.missing) EXPECT_FALSE(fs::exists(work + name)) << name;
    const std::string file = fs::exists(work + "b.bin") ? work + "b.bin" : work + "a.bin";
    if (fs::exists(file)) {
      std::ifstream in(file, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                c.aBytes);
    }
  }
  // Killed after the copy's first block, the copy holds that block only.
  ProbeMachine machine;
  EXPECT_EQ(machine.run(6).exitCode, 128 + 9);
  EXPECT_EQ(fs::file_size(machine.root.path() + "/drive_c/Work/copy.bin"), 65536u);
}

}  // namespace

namespace {

// The syncs of a traced run: each a line of its own, a file's synced bytes saved under the line's
// number, a rename naming its source; without the trace they are not in the log at all.
TEST(ChangePoints, ATraceNamesEverySyncAndSavesTheBytesSynced) {
  ProbeMachine machine;
  const std::string saved = machine.temp.file("saved");
  fs::create_directories(saved);
  ASSERT_EQ(machine.run(0, "--syncs", saved).exitCode, 0);
  auto savedBytes = [&](long long number) {
    std::ifstream in(saved + "/" + std::to_string(number), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::vector<Change> changes = readChanges(machine.log, machine.root.path());
  auto head = [](const std::string& path) { return path.substr(0, path.find('\t')); };
  const struct {
    const char* kind;
    const char* path;   // the path, and for a rename its source after a tab
    const char* bytes;  // the saved bytes of a sync ("" for none)
  } expected[] = {
      {"create", "drive_c/Work/s.bin", ""},    {"write", "drive_c/Work/s.bin", ""},
      {"fsync", "drive_c/Work/s.bin", "abc"},  {"write", "drive_c/Work/s.bin", ""},
      {"rename", "drive_c/Work/t.bin\t", ""},  {"fsyncdir", "drive_c/Work", ""},
      {"create", "drive_c/Work/u.bin", ""},    {"write", "drive_c/Work/u.bin", ""},
      {"syncfs", "drive_c/Work", ""},          {"synced", "drive_c/Work/t.bin", "abcdef"},
      {"synced", "drive_c/Work/u.bin", "xyz"},
  };
  ASSERT_EQ(changes.size(), sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(changes[i].kind, expected[i].kind);
    EXPECT_EQ(head(changes[i].path), head(expected[i].path));
    if (*expected[i].bytes) {
      EXPECT_EQ(savedBytes(changes[i].number), expected[i].bytes);
    }
  }
  EXPECT_EQ(changes[4].path, "drive_c/Work/t.bin\t" + machine.root.path() + "/drive_c/Work/s.bin");

  // Untraced, the same run counts its changes only.
  fs::remove(machine.log);
  for (const char* name : {"t.bin", "u.bin"})
    fs::remove(machine.root.path() + "/drive_c/Work/" + name);
  ASSERT_EQ(machine.run(0, "--syncs").exitCode, 0);
  const std::vector<Change> counted = readChanges(machine.log, machine.root.path());
  ASSERT_EQ(counted.size(), 6u);
  for (const Change& change : counted) {
    EXPECT_TRUE(change.kind == "create" || change.kind == "write" || change.kind == "rename")
        << change.kind;
  }
}

}  // namespace
