// The copy step's text-file edits (Wini::installFileModifications): every File child of a
// ModifyFiles element whose Condition holds,
//
//   <ModifyFiles>
//     <File Path="[HOSTDIR]\loader.txt" Command="AddAfter">[APPDIR]\loader.mod</File>
//   </ModifyFiles>
//
// adds the lines of the specification file (the element's text) after their anchors in the target
// (Path). Each edit is recorded as a MODIFYFILE record, which the uninstallation undoes before it
// deletes any file; the record is written (and forced to disk: it names another program's file)
// before the edit. A failed edit fails the stage, takes its record back and passes over the rest of
// its element; so does an edit whose record cannot be written, which is not made.
#include <string>
#include <vector>

#include "actions/ExpandedContent.h"
#include "actions/InstallLogWriter.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/wini/Wini.h"
#include "tutils/AsciiChars.h"
#include "tutils/PList.h"
#include "tutils/PathClean.h"
#include "engine/InstallerUI.h"

namespace {

// The record of one edit: "ADDAFTER" TAB target TAB specification.
constexpr int kRecordBuffer = 4096;
constexpr int kAddAfterCommand = 1;

}  // namespace

int Wini::installFileModifications(InstallerUI* ui) {
  auto expandedPath = [this](const char* text) {
    std::string path = expandedContent(*this, text);
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    TUtils::collapseDoubleSeparators(buffer.data());
    return std::string(buffer.data());
  };

  int result = 0;
  for (int list = script.findNext("ModifyFiles", -1); list >= 0;
       list = script.findNext("ModifyFiles", list)) {
    const char* condition = script.getAttribute(list, "Condition");
    if (condition && evaluateCondition(condition) == 0) continue;
    PList<int> children(16);
    script.getChildren(list, children);
    for (int i = 0; i < children.count(); ++i) {
      const int child = children.at(i);
      const char* tag = script.elementAt(child).name;
      const char* path = script.getAttribute(child, "Path");
      const char* command = script.getAttribute(child, "Command");
      const char* text = script.elementAt(child).text;
      if (!tag || !TUtils::equalsIgnoreCase(tag, "File") || !path || !command || !text) continue;
      if (!TUtils::equalsIgnoreCase(command, "AddAfter")) continue;

      const std::string target = expandedPath(path);
      const std::string specification = expandedPath(text);
      const std::string planned = "ADDAFTER\t" + target + "\t" + specification;
      auto write = [&](PConsole& sink) { return writeModifyFileRecord(sink, planned.c_str()); };
      const int64_t mark = installRecordMark();
      const bool recorded = installLog ? installLog->record(write) && installLog->sync()
                            : actionLogSink.isOpen()
                                ? write(actionLogSink).isEmpty() && actionLogSink.flush() == 0
                                : true;
      if (!recorded) {
        result = 1;
        logDebug("ERROR: Could not record the modification of \"%s\"; it is not made",
                 target.c_str());
        break;
      }
      char record[kRecordBuffer] = {};
      if (!applyFileModification(target.c_str(), specification.c_str(), kAddAfterCommand, record,
                                 sizeof record, ui)) {
        // An edit that was not made is not named.
        if (installLog) installLog->cutBack(mark);
        result = 1;
        logDebug("ERROR: Modifying files: \"%s\"", target.c_str());
        break;
      }
    }
    if (ui) ui->addLogLine(nullptr, true);
  }
  return result;
}
