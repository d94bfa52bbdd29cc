#include "KillPointRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plat/Env.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryStore.h"
#include "plat/testing/HostTool.h"

namespace fs = std::filesystem;

namespace killpoints {

namespace {

// Files up to this size are kept whole in a state, so that a difference can show their bytes.
constexpr uintmax_t kWholeFileBytes = 1 << 20;

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string digest(const std::string& bytes) {
  return "<" + std::to_string(bytes.size()) + " bytes, hash " +
         std::to_string(std::hash<std::string>()(bytes)) + ">";
}

// The state's text of a file.
std::string fileContent(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  const std::string bytes = readHostFile(path.string());
  return !error && size <= kWholeFileBytes ? bytes : digest(bytes);
}

bool isPrivateUninstallerCopy(const fs::path& folder, const std::string& setupProgram) {
  if (folder.filename().string().rfind("tarnuninst-", 0) != 0) return false;
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  std::error_code error;
  return entries.size() == 1 && entries[0].filename() == "tarnuninst.dll" &&
         fs::file_size(entries[0], error) == fs::file_size(setupProgram, error) && !error &&
         readHostFile(entries[0].string()) == readHostFile(setupProgram);
}

// A short, printable account of a value that differs.
std::string describe(const std::string& value) {
  std::string shown;
  for (char c : value.substr(0, 160)) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      shown += '.';
    } else {
      shown += c;
    }
  }
  return "\"" + shown + (value.size() > 160 ? "\"..." : "\"") + " (" +
         std::to_string(value.size()) + " bytes)";
}

// Where two texts part: the first line that differs in each.
std::string firstDifferentLine(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string lineA, lineB;
  for (int n = 1;; ++n) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "";
    if (!moreA) lineA = "<end>";
    if (!moreB) lineB = "<end>";
    if (lineA != lineB || !moreA || !moreB) {
      return "line " + std::to_string(n) + ": expected " + describe(lineA) + ", found " +
             describe(lineB);
    }
  }
}

}  // namespace

ProgramRun runInRoot(const std::string& root, const std::vector<std::string>& argv,
                     const std::string& changeLog, long long killAt) {
  // `env` hands the program its own variables, so that this test's process never counts changes
  // (the platform layer reads the variables once, at its first change).
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> command{"env", "PLAT_ROOT=" + root,
                                   std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                       (asan && *asan ? ":" : "") + "detect_leaks=0"};
  if (!changeLog.empty()) command.push_back("PLAT_CHANGE_LOG=" + changeLog);
  if (killAt > 0) command.push_back("PLAT_KILL_AT_CHANGE=" + std::to_string(killAt));
  command.insert(command.end(), argv.begin(), argv.end());
  const plat::testing::HostToolRun run = plat::testing::runHostTool(command, "", 240000);
  ProgramRun result;
  result.exitCode = run.started ? run.exitCode : -1;
  result.output = run.out + run.err;
  return result;
}

std::vector<std::string> readLines(const std::string& hostPath) {
  std::vector<std::string> lines;
  std::ifstream in(hostPath, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void copyFolder(const std::string& from, const std::string& to) {
  std::error_code ignored;
  fs::remove_all(to, ignored);
  const plat::testing::HostToolRun copy = plat::testing::runHostTool({"cp", "-a", from, to});
  ASSERT_EQ(copy.exitCode, 0) << copy.err;
}

MachineState takeMachineState(const std::string& root, const std::string& setupProgram) {
  MachineState state;
  const fs::path base(root);
  const std::vector<std::string> skipped = {
      "registry", "broadcast.log", "drive_c/ProgramData/QuillGroup",
      "drive_c/ProgramData/QuillGroup/quill_installs_cleanup.log"};
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), base).generic_string();
    const bool folder = it->is_directory() && !it->is_symlink();
    bool skip = false;
    for (const std::string& name : skipped) skip = skip || relative == name;
    if (folder && (relative == "registry" || isPrivateUninstallerCopy(it->path(), setupProgram))) {
      it.disable_recursion_pending();
      continue;
    }
    if (skip) continue;
    state[relative] = folder ? "folder" : fileContent(it->path());
  }
  withMachineRoot(root, [&] {
    for (const char* hive : {"HKLM", "HKCU", "HKCR", "HKU"}) {
      std::string text;
      plat::exportRegistryText(hive, text);
      state[std::string("registry ") + hive] = text;
    }
  });
  return state;
}

std::string stateDifference(const MachineState& expected, const MachineState& actual,
                            size_t maxLines) {
  std::vector<std::string> lines;
  auto e = expected.begin();
  auto a = actual.begin();
  while ((e != expected.end() || a != actual.end()) && lines.size() < maxLines) {
    if (a == actual.end() || (e != expected.end() && e->first < a->first)) {
      lines.push_back("missing " + e->first + " (" +
                      (e->second == "folder" ? std::string("folder") : describe(e->second)) + ")");
      ++e;
    } else if (e == expected.end() || a->first < e->first) {
      lines.push_back("left " + a->first + " (" +
                      (a->second == "folder" ? std::string("folder") : describe(a->second)) + ")");
      ++a;
    } else {
      if (e->second != a->second) {
        lines.push_back("changed " + e->first + ": " + firstDifferentLine(e->second, a->second));
      }
      ++e;
      ++a;
    }
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void setProcessMachineRoot(const std::string& root) { plat::setEnv("PLAT_ROOT", root); }

void leaveProcessMachineRoot(const std::string& root) {
  plat::forgetMachineRegistry(root);
  plat::setEnv("PLAT_ROOT", "");
}

}  // namespace killpoints
