// Applying and undoing a text-file modification (MODIFYFILE) for the install and uninstall steps.
#include <string>

#include "engine/CutAtTab.h"
#include "engine/FileModification.h"
#include "engine/FormatText.h"
#include "engine/Installer.h"
#include "engine/ModifiedFile.h"
#include "engine/ReportList.h"
#include "engine/TextCut.h"
#include "tutils/AsciiChars.h"
#include "engine/InstallerUI.h"

namespace {

const char kAddAfter[] = "ADDAFTER";
constexpr int kAddAfterCommand = 1;

// "<verb> <target>" on the front end, with "FAILED : " in front and a report line on failure.
void reportModification(InstallerUI* ui, ReportList* reports, bool ok, const char* verb,
                        const char* target) {
  if (!ui) return;
  ui->pumpEventsNow();
  // The line fits a path buffer, cut on a character boundary.
  PathText line;
  line = formatString("%s%s %s", ok ? "" : "FAILED : ", verb, target ? target : "");
  if (!ok && reports) reports->addLine(line);
  ui->addLogLine(line, false);
}

}  // namespace

int Installer::applyFileModification(const char* target, const char* specification, int command,
                                     char* record, int recordSize, InstallerUI* ui) {
  int result = 1;
  if (command == kAddAfterCommand) {
    FileModification modification(specification);
    if (!target || !modification.load()) {
      result = 0;
    } else {
      ModifiedFile file(*this, target);
      result = file.addAfter(modification);
      if (result && record && recordSize > 0) {
        const std::string tail =
            formatString("%s%c%s%c%s", kAddAfter, '\t', target, '\t', specification);
        copyCut(record, tail.c_str(), recordSize);
      }
    }
  }
  reportModification(ui, reportList, result != 0, "Modifying", target);
  return result;
}

int Installer::undoFileModification(char* record, InstallerUI* ui) {
  int result = 0;
  const char* target = nullptr;
  if (record) {
    char* cursor = record;
    cutAtTab(&cursor);  // the record now holds the command word; the cursor is on the target
    target = cursor;
    if (TUtils::equalsIgnoreCase(record, kAddAfter)) {
      cutAtTab(&cursor);  // ends the target; the cursor is on the specification
      FileModification modification(cursor);
      if (modification.load()) {
        ModifiedFile file(*this, target);
        result = file.removeAdded(modification);
      }
    }
  }
  reportModification(ui, reportList, result != 0, "Undoing modifications to", target);
  return result;
}
