// The copy step's stage of the script's Shortcuts elements (Wini::installShortcuts).
//
// Every Shortcuts element whose Condition holds, in document order; each Add child (ASCII case
// ignored) whose Condition holds, with a Type of the table (exact case), a Dest, a text (the link's
// file name, used as written) and, but for "Uninstall", a Target makes one shortcut. The link's
// folder is made when missing, with a DIR record of the folders made before the SHORTCUT record. A
// failure stops the rest of its element and fails the stage. Folders and link are recorded before
// they are made: what cannot be recorded is not made, and a record whose change then fails is
// taken back. A link that is there already is saved and recorded as a file installed over a saved
// one (FILE OVER), so that a revert or the uninstallation gives it back byte for byte.
#include <cstdint>
#include <string>
#include <vector>

#include "actions/InstallLogWriter.h"
#include "actions/RemoveCreatedDirs.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "engine/SystemErrorText.h"
#include "engine/TextCut.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileSystem.h"
#include "tutils/PList.h"
#include "tutils/PathClean.h"
#include "tutils/RefBuffer.h"
#include "tutils/WholeFile.h"
#include "engine/InstallerUI.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;
constexpr int kRecordBuffer = 4096;
const char kDefaultDescription[] = "Quill Group installer shortcut";

struct TypeName {
  const char* type;
  int kind;
};
const TypeName kTypes[] = {{"Symlink", 1}, {"File", 2}, {"URL", 3}, {"Uninstall", 4}};

int kindOfType(const char* type) {
  if (!type) return 0;
  for (const TypeName& t : kTypes) {
    if (std::string(type) == t.type) return t.kind;
  }
  return 0;
}

bool isAddTag(const char* tag) {
  if (!tag) return false;
  std::string lower = tag;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == "add";
}

// A file where a link is to be made: whether it is there, and its bytes when they could be read
// (with the system's reason when not).
struct LinkOnDisk {
  bool exists = false;
  bool read = false;
  std::vector<unsigned char> bytes;
  std::string reason;
};

LinkOnDisk readLinkOnDisk(const std::string& link) {
  LinkOnDisk disk;
  disk.exists = TUtils::fileExists(link.c_str());
  if (!disk.exists) return disk;
  TUtils::RefBuffer<char> buffer;
  int size = 0;
  if (TUtils::isDirectory(link.c_str()) || readFile(link.c_str(), &size, buffer) != 0) {
    disk.reason =
        TUtils::isDirectory(link.c_str()) ? "a folder stands there" : lastSystemErrorText();
    return disk;
  }
  disk.read = true;
  if (size > 0) disk.bytes.assign(buffer.data, buffer.data + size);
  return disk;
}

}  // namespace

int Wini::installShortcuts(InstallerUI* ui) {
  int result = 0;
  for (int element = script.findNext("Shortcuts", -1); element >= 0;
       element = script.findNext("Shortcuts", element)) {
    if (!evaluateCondition(script.getAttribute(element, "Condition"))) continue;
    PList<int> children(16);
    script.getChildren(element, children);
    for (int i = 0; i < children.count(); ++i) {
      const int child = children.at(i);
      const int kind = kindOfType(script.getAttribute(child, "Type"));
      const char* dest = script.getAttribute(child, "Dest");
      const char* name = script.elementAt(child).text;
      const char* target = script.getAttribute(child, "Target");
      if (!evaluateCondition(script.getAttribute(child, "Condition")) || !kind || !dest || !name ||
          (!target && kind != 4) || !isAddTag(script.elementAt(child).name)) {
        continue;
      }
      // Expanded into a path buffer and cleaned in place (room kept for the separator).
      auto expandPath = [&](const char* text, bool addSeparator, bool clean) {
        char buffer[kPathBuffer + 1] = {};
        if (text) expandVariables(text, buffer, kPathBuffer, false);
        std::string out = buffer;
        if (addSeparator) out += "\\";
        std::vector<char> cleaned(out.begin(), out.end());
        cleaned.push_back('\0');
        if (clean) TUtils::cleanPath(cleaned.data());
        return std::string(cleaned.data());
      };
      const std::string folder = expandPath(dest, true, true);
      const std::string targetPath = expandPath(target, false, kind != 3);
      const std::string arguments =
          expandPath(script.getAttribute(child, "Arguments"), false, false);
      const std::string workDir = expandPath(script.getAttribute(child, "StartPath"), false, true);
      const char* icon = script.getAttribute(child, "IconPath");
      const std::string iconPath = expandPath(icon, false, true);
      const char* description = script.getAttribute(child, "Description");

      // The missing folders are recorded before they are made.
      const int64_t folderMark = installRecordMark();
      const int missing = missingDirectories(folder.c_str());
      if (missing > 0 &&
          !writeInstallRecord(
              [&](PConsole& sink) { return writeDirRecord(sink, missing, folder.c_str()); },
              true)) {
        result = 1;
        break;
      }
      int created = 0;
      if (createDirectoriesCounted(folder.c_str(), &created) != 0) {
        logDebug("ERROR: Could not create the folder %s", folder.c_str());
        if (created > 0) {
          removeCreatedDirs(CreatedDirRecord{folder, missing}, nullptr, nullptr, nullptr);
        }
        takeBackInstallRecords(folderMark);
        result = 1;
        break;
      }
      const std::string link = cutText(folder + name, kPathBuffer - 1);
      std::vector<uint8_t> bytes;
      const bool composed = shortcutBytes(
          kind, link.c_str(), targetPath.c_str(), description ? description : kDefaultDescription,
          arguments.c_str(), workDir.c_str(), icon ? iconPath.c_str() : nullptr, &bytes);
      if (!composed) {
        writeShortcutBytes(false, link.c_str(), bytes, ui);
        result = 1;
        logDebug("ERROR: Creating shortcut: \"%s\" to \"%s\" and args\"%s\"", link.c_str(),
                 targetPath.c_str(), arguments.c_str());
        break;
      }
      // A link that is there already is replaced as a file marked BackupExisting is: its bytes are
      // saved into the backup file (on disk) with the checksum of the link that replaces them,
      // and it is recorded as a file installed over a saved one, so that a revert or the
      // uninstallation gives it back (a link the user changed since is left). The record is on
      // disk before the link is written; a link that cannot be written takes its record back.
      const LinkOnDisk earlier = readLinkOnDisk(link);
      if (earlier.exists && !earlier.read) {
        const std::string text = "FAILED to back up " + link + ": " + earlier.reason;
        logDebug("ERROR: %s", text.c_str());
        if (ui) ui->addLogLine(text.c_str(), false);
        if (reportList) reportList->addLine(text.c_str());
        result = 1;
        break;
      }
      if (earlier.exists && earlier.bytes != bytes) {
        const TUtils::ErrorChain error =
            installBackup ? installBackup->addBytes(link.c_str(), static_cast<int>(link.size()) + 1,
                                                    earlier.bytes.data(), earlier.bytes.size(),
                                                    contentChecksum(bytes.data(), bytes.size()))
                          : TUtils::ErrorChain();
        if (!installBackup || !error.isEmpty() || installBackup->flush() != 0) {
          const std::string text = "FAILED to back up " + link + ": " +
                                   (installBackup && !error.isEmpty()
                                        ? std::string(error.toString().text())
                                        : std::string("the backup file cannot be written"));
          logDebug("ERROR: %s", text.c_str());
          if (ui) ui->addLogLine(text.c_str(), false);
          if (reportList) reportList->addLine(text.c_str());
          result = 1;
          break;
        }
        if (ui) ui->addLogLine(("Back up " + link).c_str(), false);
      }
      const int64_t linkMark = installRecordMark();
      if (!writeInstallRecord(
              [&](PConsole& sink) {
                return earlier.exists ? writeFileRecord(sink, true, link.c_str())
                                      : writeShortcutRecord(sink, link.c_str());
              },
              true)) {
        logDebug("ERROR: Could not record the shortcut \"%s\"; it is not made", link.c_str());
        result = 1;
        break;
      }
      if (!writeShortcutBytes(true, link.c_str(), bytes, ui)) {
        takeBackInstallRecords(linkMark);
        result = 1;
        logDebug("ERROR: Creating shortcut: \"%s\" to \"%s\" and args\"%s\"", link.c_str(),
                 targetPath.c_str(), arguments.c_str());
        break;
      }
    }
    if (ui) ui->addLogLine(nullptr, true);
  }
  return result;
}
