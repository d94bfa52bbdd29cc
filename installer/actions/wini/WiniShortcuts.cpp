// The engine's shortcut operations: a shell link to a program or document, an Internet shortcut,
// or a link that starts the product's uninstallation, each with the SHORTCUT record that undoes it
// ("CREATE" TAB link path), and the removal of such a link.
//
// Kinds: 1 "Symlink" (recognised, never made: it fails), 2 "File", 3 "URL", 4 "Uninstall". The
// files are written by the platform layer in the shell's own formats; a link's folder must exist.
#include <cstdint>
#include <string>
#include <vector>

#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "engine/TextCut.h"
#include "plat/ShellLink.h"
#include "tutils/FileSystem.h"
#include "engine/InstallerUI.h"

namespace {

// kSymlink has no case of its own in shortcutBytes, so it ends in the default branch there,
// together with unknown numbers.
enum ShortcutKind { kSymlink = 1, kFile = 2, kUrl = 3, kUninstall = 4 };
constexpr int kUninstallCmdBuffer = 4096;

// Null stands for an absent text: a std::string must not be built from a null pointer.
std::string textOf(const char* text) { return text ? text : ""; }

// The target is the one text taken without textOf, so the caller has to rule out null first; the
// other four may be null and become empty.
plat::ShellLinkData fileShortcut(const char* target, const char* description, const char* args,
                                 const char* workDir, const char* iconPath) {
  plat::ShellLinkData link;
  link.target = target;
  link.description = textOf(description);
  link.arguments = textOf(args);
  link.workingDir = textOf(workDir);
  link.iconLocation = textOf(iconPath);
  return link;
}

}  // namespace

// Composes the file's content in memory and writes nothing to disk. The bytes are cleared first,
// so they stay empty whenever this returns false. The link path is not part of the content: it is
// tested for null and named in the log.
bool Wini::shortcutBytes(int kind, const char* linkPath, const char* target,
                         const char* description, const char* args, const char* workDir,
                         const char* iconPath, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!linkPath) return false;
  switch (kind) {
    case kFile:
      if (!target) return false;
      *bytes = plat::shellLinkBytes(fileShortcut(target, description, args, workDir, iconPath));
      return true;
    case kUrl:
      if (!target) return false;
      *bytes = plat::internetShortcutBytes(plat::guessUrlProtocol(target));
      return true;
    // The link runs this product's own uninstall command, so the caller's target, arguments,
    // working folder and icon are ignored; the description alone is kept.
    case kUninstall: {
      char program[kUninstallCmdBuffer] = {};
      char arguments[kUninstallCmdBuffer] = {};
      if (!getUninstallCommand(program, sizeof program, arguments, sizeof arguments, true)) {
        return false;
      }
      *bytes =
          plat::shellLinkBytes(fileShortcut(program, description, arguments, nullptr, nullptr));
      return true;
    }
    default:
      logDebug("ERROR: Shortcuts of kind %d cannot be made (%s)", kind, textOf(linkPath).c_str());
      return false;
  }
}

// Takes the outcome of the composing step as well, so that a shortcut that could not be composed
// is logged and reported just like one that could not be written. The tests run left to right:
// without composed bytes or a link path the file write is not attempted.
bool Wini::writeShortcutBytes(bool composed, const char* linkPath,
                              const std::vector<uint8_t>& bytes, InstallerUI* ui) {
  const bool ok = composed && linkPath && plat::writeShortcutFile(linkPath, bytes);
  if (ui) {
    ui->pumpEventsNow();
    const std::string line =
        std::string(ok ? "Create " : "FAILED to create ") + " shortcut " + textOf(linkPath);
    // A failure also goes to the report list, but not without a front end; then the return value
    // alone tells of it.
    if (!ok && reportList) reportList->addLine(line.c_str());
    ui->addLogLine(line.c_str(), false);
  }
  return ok;
}

// Composes, writes, then fills in the undo record. The record is left untouched on failure, so a
// caller that needs a defined text there must set it beforehand.
bool Wini::createShortcut(int kind, const char* linkPath, const char* target,
                          const char* description, const char* args, const char* workDir,
                          const char* iconPath, char* record, int recordLen, InstallerUI* ui) {
  std::vector<uint8_t> bytes;
  const bool composed =
      shortcutBytes(kind, linkPath, target, description, args, workDir, iconPath, &bytes);
  const bool ok = writeShortcutBytes(composed, linkPath, bytes, ui);
  if (ok && record && recordLen > 0)
    copyCut(record, ("CREATE\t" + textOf(linkPath)).c_str(), recordLen);
  return ok;
}

// The counterpart of createShortcut: takes the record made there and deletes the link it names. A
// record that does not start with CREATE has nothing to undo and counts as success.
bool Wini::removeShortcut(const char* fields, InstallerUI* ui) {
  if (!fields) return false;
  const std::string text = fields;
  const size_t tab = text.find('\t');
  if (text.compare(0, 6, "CREATE") != 0) return true;
  // For "CREATE", a tab and "C:\a.lnk", tab is 6 and from is 7, where the path begins. Repeated
  // tabs are skipped; with no tab, or nothing after the tabs, the path is empty.
  const size_t from = tab == std::string::npos ? text.size() : text.find_first_not_of('\t', tab);
  const std::string path = from == std::string::npos ? "" : text.substr(from);
  const bool ok = TUtils::deleteFile(path.c_str()) == 0;
  if (ui) {
    ui->pumpEventsNow();
    const std::string line =
        std::string(ok ? "Remove " : "FAILED to remove ") + " shortcut " + path;
    if (!ok && reportList) reportList->addLine(line.c_str());
    ui->addLogLine(line.c_str(), false);
  }
  return ok;
}
