// The copy step's update of the installs clean-up log (Wini::updateCleanupLog).
//
// The engine's record already holds what the copy step logged for the clean-up; the script's
// Cleanup sections add to it and remove from it:
//
//   <Installation>
//     <Cleanup Condition="...">
//       <Add><File>[APPDIR]\cache.db</File><Dir>[APPDIR]\logs</Dir>
//            <EnvironmentVar>TARN_HOME</EnvironmentVar></Add>
//       <Remove><File>...</File></Remove>
//     </Cleanup>
//   </Installation>
//
// The file on disk is shared by every installation of the maker's products, so it is rewritten as
// the merge of its old content and this installation's entries. A log that exists but cannot be
// read is left as it is (writing would drop every other installation's entries); the problem goes
// to the debug log. The installation's result never depends on this step.
#include <string>
#include <vector>

#include "actions/ExpandedContent.h"
#include "actions/wini/Wini.h"
#include "engine/CleanupLog.h"
#include "tutils/AsciiChars.h"
#include "tutils/FileSystem.h"
#include "tutils/PList.h"
#include "tutils/PathClean.h"

namespace {

const char kCleanupPath[] = "/QuillGroupInstallation/Installation/Cleanup";

std::string cleaned(const std::string& path) {
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  TUtils::cleanPath(buffer.data());
  return std::string(buffer.data());
}

}  // namespace

void Wini::updateCleanupLog() {
  const TUtils::CharString path = cleanupLogPath();
  if (!path.isEmpty()) {
    std::string folder = path.text();
    folder.resize(folder.rfind('\\') == std::string::npos ? 0 : folder.rfind('\\'));
    cleanupLog.addDir(folder.c_str());
  }

  // Calls back with the tag and the expanded text of every entry of the sections named `part`
  // ("Add" or "Remove") whose conditions hold.
  auto forEachEntry = [this](const char* part, auto&& apply) {
    for (int section = script.findPath(kCleanupPath, -1); section >= 0;
         section = script.findPath(kCleanupPath, section)) {
      if (evaluateCondition(script.getAttribute(section, "Condition")) == 0) continue;
      PList<int> groups(8);
      script.getChildren(section, groups);
      for (int g = 0; g < groups.count(); ++g) {
        const int group = groups.at(g);
        const char* name = script.elementAt(group).name;
        if (!name || std::string(name) != part ||
            evaluateCondition(script.getAttribute(group, "Condition")) == 0) {
          continue;
        }
        PList<int> entries(16);
        script.getChildren(group, entries);
        for (int e = 0; e < entries.count(); ++e) {
          const int entry = entries.at(e);
          const char* tag = script.elementAt(entry).name;
          const char* text = script.elementAt(entry).text;
          const char* condition = script.getAttribute(entry, "Condition");
          if (!tag || !*tag || !text || (condition && evaluateCondition(condition) == 0)) continue;
          apply(tag, expandedContent(*this, text));
        }
      }
    }
  };

  forEachEntry("Add", [this](const char* tag, const std::string& text) {
    if (TUtils::equalsIgnoreCase(tag, "File")) {
      cleanupLog.addFile(cleaned(text).c_str());
    } else if (TUtils::equalsIgnoreCase(tag, "Dir")) {
      cleanupLog.addDir(cleaned(text).c_str());
    } else if (TUtils::equalsIgnoreCase(tag, "EnvironmentVar")) {
      cleanupLog.addEnv(text.c_str());
    } else {
      logDebug("WARNING: Unknown Cleanup add tag: %s", tag);
    }
  });

  if (!path.isEmpty() && TUtils::fileExists(path.text())) {
    CleanupLog existing;
    if (existing.read() != 0) {
      logDebug("ERROR: Could not read existing installation cleanup log (%s)", path.text());
      logDebug(
          "ERROR: The cleanup log is left unchanged; this installation's entries are not added");
      return;
    }
    cleanupLog.merge(existing);
  }

  // The removals of each list are made together, in one pass over the list: the machine's log
  // only grows, and a pass for each removal would cost the size of the log times the removals.
  std::vector<std::string> removals[CleanupLog::kListCount];
  forEachEntry("Remove", [this, &removals](const char* tag, const std::string& text) {
    if (TUtils::equalsIgnoreCase(tag, "File")) {
      removals[CleanupLog::kFile].push_back(cleaned(text));
    } else if (TUtils::equalsIgnoreCase(tag, "Dir")) {
      removals[CleanupLog::kDir].push_back(cleaned(text));
    } else if (TUtils::equalsIgnoreCase(tag, "EnvironmentVar")) {
      removals[CleanupLog::kEnv].push_back(text.c_str());
    } else {
      logDebug("WARNING: Unknown Cleanup remove tag: %s", tag);
    }
  });
  for (CleanupLog::List which : {CleanupLog::kFile, CleanupLog::kDir, CleanupLog::kEnv}) {
    cleanupLog.removeEach(which, removals[which]);
  }

  if (cleanupLog.write() != 0) {
    logDebug("ERROR: Unable to write cleanup log (%s)", path.isEmpty() ? "" : path.text());
  }
}
