/*
 * Runs packed installers inside disposable machine roots and reduces each root to a map of texts
 * that can be compared. A test packs a sample, prepares a root, clones it with copyFolder, runs
 * the program there through runInRoot, then hands two takeMachineState results to stateDifference.
 * Child programs get their root through their own environment, while this process's platform calls
 * get it through PLAT_ROOT, set and cleared around each use. The helpers that use ASSERT return
 * only from themselves on failure, so a caller that must stop has to check HasFatalFailure.
 */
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
#include "plat/Firewall.h"
#include "plat/KnownFolders.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryStore.h"
#include "plat/testing/BirthOrderCopy.h"
#include "plat/testing/HostTool.h"

namespace fs = std::filesystem;

namespace killpoints {

namespace {

// Files up to this size are kept whole in a state, so that a difference can show their bytes.
constexpr uintmax_t kWholeFileBytes = 1 << 20;

void writeHostFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// std::hash is only comparable within one process, which is enough here because both states of a
// comparison are taken by the same test run.
std::string digest(const std::string& bytes) {
  return "<" + std::to_string(bytes.size()) + " bytes, hash " +
         std::to_string(std::hash<std::string>()(bytes)) + ">";
}

// The state's text of a file. A shell link's header holds the times of its target, which differ
// from one installation to the next: they are left out.
std::string fileContent(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  std::string bytes = readHostFile(path.string());
  // In the shell link format, bytes 28 to 51 are three 8-byte times: creation, access and write.
  // The range is zeroed rather than cut, so the length and the later offsets stay as they were.
  const size_t timesAt = 28, timesEnd = 52;
  if (path.extension() == ".lnk" && bytes.size() >= timesEnd &&
      bytes.compare(0, 4, "L\0\0\0", 4) == 0) {
    bytes.replace(timesAt, timesEnd - timesAt, timesEnd - timesAt, '\0');
  }
  // A file whose size cannot be read takes the digest form, as a large one does.
  return !error && size <= kWholeFileBytes ? bytes : digest(bytes);
}

bool isPrivateUninstallerCopy(const fs::path& folder, const std::string& setupProgram) {
  if (folder.filename().string().rfind("tarnuninst-", 0) != 0) return false;
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  std::error_code error;
  // The count is tested first because entries[0] does not exist in an empty folder, and the sizes
  // are compared before both programs are read whole.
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
  // The quote closes before the dots, so a cut value is not mistaken for one that ends in dots. A
  // 200-byte value shows its first 160 bytes, then "... (200 bytes).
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
    // The end flags are tested as well as the text, since a real line could itself read "<end>".
    if (lineA != lineB || !moreA || !moreB) {
      return "line " + std::to_string(n) + ": expected " + describe(lineA) + ", found " +
             describe(lineB);
    }
  }
}

}  // namespace

// A file that cannot be opened gives "", the same as an empty one.
std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

SampleFacts factsOf(Sample sample) {
  if (sample == Sample::Product) {
    return {PRODUCT_SAMPLE, "Tarn for SketchUp", "C:\\Program Files\\Tarn\\uninstall\\install.log",
            ""};
  }
  if (sample == Sample::Upgrade) {
    return {INSTALLER_FIXTURES "/upgrade/v2", "Upgrade Product",
            "C:\\Program Files\\Upgrade\\uninstall\\install.log", INSTALLER_FIXTURES "/upgrade/v1"};
  }
  return {DESKTOP_SAMPLE, "Tarn Desktop Tools",
          "C:\\Program Files\\Tarn Desktop\\uninstall\\install.log", ""};
}

void packSample(Sample sample, const std::string& setup, bool earlier) {
  // `earlier` is only meaningful for a sample whose facts name an earlier folder; with an empty
  // one the script path would become "/install.xml".
  const SampleFacts facts = factsOf(sample);
  const plat::testing::HostToolRun packed = plat::testing::runHostTool(
      {PACK_TOOL_PATH, "--out=" + setup, "--installer=" + std::string(INSTALLER_PATH),
       (earlier ? facts.earlier : facts.folder) + "/install.xml"},
      "", 120000);
  ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
}

std::string inRoot(const std::string& root, const std::string& windowsPath) {
  // Drops the three characters of "C:\" without checking the drive, and throws on a shorter path.
  // "C:\User Data\settings.ini" becomes root + "/drive_c/User Data/settings.ini".
  std::string tail = windowsPath.substr(3);
  for (char& c : tail) c = c == '\\' ? '/' : c;
  return root + "/drive_c/" + tail;
}

void prepareMachine(const std::string& root, Sample sample) {
  const SampleFacts facts = factsOf(sample);
  // A failed ASSERT in this lambda leaves only the lambda, so the machine root is still reset and
  // the files below are still written.
  withMachineRoot(root, [&] {
    plat::tempFolder();
    plat::knownFolder(plat::KnownFolder::CommonPrograms);
    ASSERT_EQ(plat::importRegistryText(readHostFile(facts.folder + "/machine.reg")), 0u);
    if (sample == Sample::Desktop) {
      ASSERT_EQ(plat::firewallAddPort(6000, plat::kFirewallProtocolTcp, "Other program", nullptr),
                plat::FW_S_OK);
    }
  });
  if (sample == Sample::Product) {
    writeHostFile(
        inRoot(root, "C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins\\tarn_loader.rb"),
        "# the user's own loader\n");
  } else if (sample == Sample::Upgrade) {
    writeHostFile(inRoot(root, "C:\\User Data\\settings.ini"), "the user's settings\r\n");
  } else {
    writeHostFile(
        inRoot(root, "C:\\Host App\\host.ini"),
        "[General]\r\nName=Host\r\nLast=old\r\n\r\n[Paths]\r\nData=C:\\Data\r\nEmpty=\r\n");
  }
}

std::string leanSanitizerOptions() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Options are separated by colons and a later one overrides an earlier one, so the addition goes
  // last: "halt_on_error=1" becomes "halt_on_error=1:detect_leaks=0". An unset or empty variable
  // gets no leading colon.
  return std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
}

ProgramRun runInRoot(const std::string& root, const std::vector<std::string>& argv,
                     const std::string& changeLog, long long killAt, const std::string& syncTrace) {
  // `env` hands the program its own variables, so that this test's process never counts changes
  // (the platform layer reads the variables once, at its first change).
  std::vector<std::string> command{"env", "PLAT_ROOT=" + root,
                                   "ASAN_OPTIONS=" + leanSanitizerOptions()};
  if (!changeLog.empty()) command.push_back("PLAT_CHANGE_LOG=" + changeLog);
  if (killAt > 0) command.push_back("PLAT_KILL_AT_CHANGE=" + std::to_string(killAt));
  if (!syncTrace.empty()) command.push_back("PLAT_SYNC_TRACE=" + syncTrace);
  // `env` takes leading NAME=value words as variables and the first other word as the program, so
  // every variable must be in place before argv is added.
  command.insert(command.end(), argv.begin(), argv.end());
  const plat::testing::HostToolRun run = plat::testing::runHostTool(command, "", 240000);
  ProgramRun result;
  // -1 marks a program that never started, apart from any exit code it could return.
  result.exitCode = run.started ? run.exitCode : -1;
  result.output = run.out + run.err;
  return result;
}

// Only '\n' is removed, so a CRLF file keeps '\r' at the end of each line. A last line without a
// newline still counts.
std::vector<std::string> readLines(const std::string& hostPath) {
  std::vector<std::string> lines;
  std::ifstream in(hostPath, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string leftActionLog(const std::string& root, const std::string& firstLine,
                          const std::string& productLog) {
  const fs::path runs = inRoot(root, kRunsFolder);
  if (fs::is_directory(runs)) {
    for (const auto& entry : fs::directory_iterator(runs)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("tninstall", 0) != 0 || !entry.is_regular_file()) continue;
      // Requiring the line end rejects a log whose first line was only partly written when the
      // program was killed.
      if (readHostFile(entry.path().string()).rfind(firstLine + "\r\n", 0) == 0) {
        return std::string(kRunsFolder) + "\\" + name;
      }
    }
  }
  // The product's own log is considered only when no temporary log matched. Both results are
  // Windows paths, ready for the uninstall option.
  return fs::exists(inRoot(root, productLog)) ? productLog : "";
}

std::string lastLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
    if (line.find_first_not_of(" \r") != std::string::npos) lines.push_back(line);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  std::string last;
  // The test keeps the unsigned subtraction from wrapping: 10 lines with a count of 6 start at
  // index 4, 3 lines start at 0.
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
    last += "\n    " + lines[i];
  }
  return last;
}

void copyFolder(const std::string& from, const std::string& to) {
  std::string error;
  ASSERT_TRUE(plat::testing::copyTreeInBirthOrder(from, to, &error)) << error;
}

MachineState takeMachineState(const std::string& root, const std::string& setupProgram) {
  MachineState state;
  const fs::path base(root);
  // Names are matched against the whole relative path, so a listed folder loses only its own entry
  // and its contents are still recorded.
  const std::vector<std::string> skipped = {
      "registry", "broadcast.log", "drive_c/ProgramData/QuillGroup",
      "drive_c/ProgramData/QuillGroup/quill_installs_cleanup.log",
      "drive_c/ProgramData/QuillGroup/installer-runs"};
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), base).generic_string();
    // A symbolic link to a folder does not count as a folder, and the iterator does not follow it
    // by default.
    const bool folder = it->is_directory() && !it->is_symlink();
    bool skip = false;
    for (const std::string& name : skipped) skip = skip || relative == name;
    if (folder && (relative == "registry" || isPrivateUninstallerCopy(it->path(), setupProgram))) {
      // Must be called before the loop's increment, which would otherwise step into the folder.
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

// Walks both sorted maps together; the smaller key is the one the other map lacks. Expected {a, b}
// against actual {b, c} reports a as missing, compares b, and reports c as left. maxLines must be
// above zero, because "" means equal.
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

// Clears PLAT_ROOT instead of restoring an earlier value, so uses of withMachineRoot must not be
// nested: the outer work would go on without its root.
void leaveProcessMachineRoot(const std::string& root) {
  plat::forgetMachineRegistry(root);
  plat::setEnv("PLAT_ROOT", "");
}

}  // namespace killpoints
