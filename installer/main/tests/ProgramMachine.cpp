/*
 * Lets a test drive the packed installer as a separate program and then look at the machine it
 * worked on. The constructor packs a sample into one program, the run methods start it with
 * unattended arguments, and the rest reads files, logs and registry values back or alters them
 * between runs. Two sides meet in the machine root: plat calls here take Windows paths, while the
 * C++ streams need host paths, so paths are converted before a file is opened. A snapshot taken
 * before a run and one taken after it are compared as plain text maps.
 */
#include "ProgramMachine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "actions/logs/ActionLogDigest.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/Registry.h"
#include "plat/RegistryIo.h"
#include "plat/RegistryText.h"

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

}  // namespace

// A file that cannot be opened reads as empty text, the same as an empty file. Where the
// difference matters, ask for existence first, as holds does.
std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. It makes no folders, so the parent must already be there; binary
// mode keeps line ends as given.
void writeHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string lastLine(const std::string& out) {
  std::istringstream lines(out);
  std::string last;
  for (std::string line; std::getline(lines, line);) {
    // The console clears its status line with blanks between carriage returns: not a line read.
    if (line.find_first_not_of(" \r") != std::string::npos) last = line;
  }
  while (!last.empty() && last.back() == '\r') last.pop_back();
  // Only carriage returns at the end are cut. Text before an inner one stays, so a status and a
  // message written over it come back as one line.
  return last;
}

// Takes both kinds of line end, and drops one carriage return per line. Empty lines are kept, but
// a final line end adds none: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Rewrites a log as format 2 would have it: the format record changed, backup digests and the old
// end record left out, and a new end record added.
std::string asLogOfFormatTwo(const std::string& log) {
  std::vector<std::string> lines;
  for (std::string line : linesOf(log)) {
    // The size counts lines already kept, so only the third kept line can be the format record;
    // the same text further down stays as it is.
    if (lines.size() == 2 && line.compare(0, 10, "LOGFORMAT\t") == 0) line = "LOGFORMAT\t2";
    if (line.compare(0, 13, "BACKUPDIGEST\t") == 0 || isActionLogEndRecord(line)) continue;
    lines.push_back(line);
  }
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  // The digest must be taken last, over the changed lines and without their line ends, or the end
  // record would not match the text above it.
  return bytes + "LOGEND\t" + actionLogDigestOfLines(lines) + "\r\n";
}

ProgramMachine::ProgramMachine(const std::string& sampleScript) {
  plat::createDirectory("C:\\Setup");
  program = root.hostPath("C:\\Setup\\installer");
  const plat::testing::HostToolRun packed =
      plat::testing::runHostTool({PACK_TOOL_PATH, "--installer=" + std::string(INSTALLER_PATH),
                                  "--out=" + program, sampleScript});
  // A constructor cannot use ASSERT, which returns from the function: a failed packing is recorded
  // and the test goes on.
  EXPECT_EQ(packed.exitCode, 0) << packed.out << packed.err;
}

plat::testing::HostToolRun ProgramMachine::run(std::vector<std::string> args,
                                               const std::string& input,
                                               const std::string& workingFolder) {
  args.insert(args.begin(), program);
  // Put in front after the program, which gives: env -C folder program arguments. The folder is
  // therefore a host path.
  if (!workingFolder.empty()) args.insert(args.begin(), {"env", "-C", workingFolder});
  return plat::testing::runHostTool(args, input, 120000);
}

plat::testing::HostToolRun ProgramMachine::install(const std::vector<std::string>& more,
                                                   const std::string& input) {
  std::vector<std::string> args{"-gui=0"};
  args.insert(args.end(), more.begin(), more.end());
  return run(args, input);
}

// Starts what the registry names instead of the packed program. If the command splits into
// nothing, no program is started and a default result comes back.
plat::testing::HostToolRun ProgramMachine::uninstallAsRegistered(
    const std::string& product, const std::vector<std::string>& more) {
  const std::string command = registeredUninstallString(product);
  std::vector<std::string> args = plat::splitCommandLine(command);
  if (args.empty()) return plat::testing::HostToolRun();
  // The program the registration names, exactly: a registration of a program that is not there
  // fails the run as it fails the control panel.
  args[0] = plat::toHostPath(args[0]);
  args.push_back("-gui=0");
  args.insert(args.end(), more.begin(), more.end());
  return plat::testing::runHostTool(args, "", 120000);
}

std::string ProgramMachine::file(const std::string& windowsPath) const {
  return readHostFile(root.hostPath(windowsPath));
}

::testing::AssertionResult ProgramMachine::holds(const std::string& windowsPath,
                                                 const std::string& source) const {
  // Without this check a missing file would read as empty and pass for an empty source.
  if (!plat::exists(windowsPath)) return ::testing::AssertionFailure() << windowsPath << " missing";
  const std::string installed = file(windowsPath);
  const std::string expected = readHostFile(source);
  if (installed == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << windowsPath << " holds " << installed.size() << " bytes that differ from the "
         << expected.size() << " of " << source;
}

std::string ProgramMachine::lastDebugLogPath() const {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(plat::tempFolder(), "installer_debug*.log", entries);
  std::string newest;
  // Newest means the greatest name in text order; file times are not looked at.
  for (const auto& e : entries) newest = std::max(newest, e.name);
  return newest.empty() ? "" : plat::tempFolder() + "\\" + newest;
}

std::string ProgramMachine::lastDebugLog() const {
  const std::string path = lastDebugLogPath();
  return path.empty() ? "" : file(path);
}

std::string runFilesLeft() {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(
      plat::knownFolder(plat::KnownFolder::ProgramData) + "\\QuillGroup\\installer-runs",
      "tninstall-run-*", entries);
  std::string names;
  for (const plat::DirEntry& entry : entries) names += entry.name + "\n";
  return names;
}

// The prefixes keep kinds apart: a file whose bytes are "folder" is stored as "file folder", so a
// folder replaced by a file shows as changed.
MachineSnapshot machineSnapshot() {
  namespace fs = std::filesystem;
  MachineSnapshot snapshot;
  const fs::path root = plat::machineRoot();
  const fs::path temp = plat::toHostPath(plat::tempFolder());
  const fs::path cleanupLog =
      plat::toHostPath(plat::knownFolder(plat::KnownFolder::ProgramData) + "\\QuillGroup");
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    // These paths are compared by spelling, so they must be written as the walk from the root
    // writes them. The registry's store is left out because its hives are added below as exported
    // text.
    if (it->path() == root / "registry" || it->path() == temp || it->path() == cleanupLog ||
        it->path() == root / "broadcast.log") {
      // Skipping the entry alone would still walk into the folder and record what it holds.
      it.disable_recursion_pending();
      continue;
    }
    const std::string name = fs::relative(it->path(), root).generic_string();
    snapshot[name] = it->is_directory() ? "folder" : "file " + readHostFile(it->path().string());
  }
  for (const char* hive : {"HKLM", "HKCU", "HKCR", "HKU"}) {
    plat::exportRegistryText(hive, snapshot[std::string("registry ") + hive]);
  }
  return snapshot;
}

// Empty means equal. With a and b before, and a changed b and c after, it gives "gone: a",
// "changed: b", "new: c".
std::string snapshotDifference(const MachineSnapshot& before, const MachineSnapshot& after) {
  std::string out;
  for (const auto& [name, value] : before) {
    const auto found = after.find(name);
    if (found == after.end()) out += "gone: " + name + "\n";
    if (found != after.end() && found->second != value) out += "changed: " + name + "\n";
  }
  for (const auto& [name, value] : after) {
    if (before.count(name) == 0) out += "new: " + name + "\n";
  }
  return out;
}

// An absent key, an absent value and a failed read all give empty text.
std::string registeredUninstallString(const std::string& product) {
  plat::HKEY key = nullptr;
  const std::string path = std::string(kUninstallKey) + "\\" + product;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(path).c_str(), plat::KEY_READ,
                       &key) != 0) {
    return std::string();
  }
  std::u16string value(4096, u'\0');
  // The size is in bytes both ways: 4096 units go in as 8192, and a returned 6 means 3 units,
  // perhaps with a terminator, which is cut below.
  uint32_t size = static_cast<uint32_t>(value.size() * sizeof(char16_t));
  const unsigned rc = plat::regQueryValue(key, u"UninstallString", nullptr,
                                          reinterpret_cast<uint8_t*>(&value[0]), &size);
  plat::regCloseKey(key);
  if (rc != 0) return std::string();
  value.resize(size / sizeof(char16_t));
  while (!value.empty() && value.back() == u'\0') value.pop_back();
  return plat::utf8FromUtf16(value);
}

bool removeRegistration(const std::string& product) {
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(kUninstallKey).c_str(),
                       plat::KEY_WRITE, &key) != 0) {
    return false;
  }
  const unsigned rc = plat::regDeleteKey(key, plat::utf16FromUtf8(product).c_str());
  plat::regCloseKey(key);
  return rc == 0;
}

// Opens the product's own key, so its other values stay, where removeRegistration deletes that key
// from its parent.
bool removeRegistrationValue(const std::string& product, const std::string& value) {
  plat::HKEY key = nullptr;
  const std::string path = std::string(kUninstallKey) + "\\" + product;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, plat::utf16FromUtf8(path).c_str(), plat::KEY_WRITE,
                       &key) != 0) {
    return false;
  }
  const unsigned rc = plat::regDeleteValue(key, plat::utf16FromUtf8(value).c_str());
  plat::regCloseKey(key);
  return rc == 0;
}

// A failed ASSERT leaves only this function, so the caller must check for a fatal failure before
// going on.
void prepareSketchUpWithUsersLoader(ProgramMachine& m, const char* loader, const char* bytes) {
  ASSERT_EQ(plat::importRegistryText(readHostFile(std::string(PRODUCT_SAMPLE) + "/machine.reg")),
            0u);
  // Parents come first, so no folder is made before the one that holds it.
  for (const char* folder :
       {"C:\\Program Files\\SketchUp", "C:\\Program Files\\SketchUp\\SketchUp 2017",
        "C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins"}) {
    ASSERT_TRUE(plat::createDirectory(folder));
  }
  writeHostFile(m.root.hostPath(loader), bytes);
}
