// The script's actions (Wini::runActions): every element whose tag is the requested one, wherever
// it stands, is a group; when its Condition holds, each child is one action, named by its tag
// (ASCII case ignored) with its text as the subject:
//
//   OpenDocument, OpenURL  open the subject with the shell
//   RunProgram             run it (Arguments, WorkDir, Wait, Asynchronous, ProgressUpdate, ...)
//   CopyFile               copy it to Dest
//   Registry               the registry entries below the child (RunRegistryActions.cpp)
//   RemoveFile, RemoveDir  delete the file, or the folder with everything in it
//   CreateFile             write the payload entry of that alias into the folder Dest
//   ChangeOwner            nothing on this system (a warning)
//
// The subject is expanded (unless Details has NoExpansion), cleaned as a path (unless
// NoPathCorrection; never for OpenURL) and changed to lower or upper case on request. Deletes are
// refused on roots, short paths and the machine's own folders, as the uninstallation's are: the
// subject comes from variables the user typed; and on a subject cut to its limit, which would name
// another path. Failures are logged; only a failed CreateFile changes the result.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actions/ExpandedContent.h"
#include "actions/RecursiveDeleteGuard.h"
#include "actions/wini/Wini.h"
#include "engine/GenericError.h"
#include "engine/TextCut.h"
#include "tutils/AsciiChars.h"
#include "tutils/FileSystem.h"
#include "tutils/PList.h"
#include "tutils/PathClean.h"
#include "tutils/TreeRemoval.h"
#include "engine/InstallerUI.h"

namespace {

// Longest subject and path texts, and longest argument text (bytes, without the NUL).
constexpr int kSubjectMax = TUtils::kPathBufferSize - 1;
constexpr int kArgumentsMax = 4095;
// Pause between polls of a program started by OpenDocument / OpenURL (not polled: shell mode).
constexpr int kShellPollMs = 100;
// File mode of CreateFile when FileMod is absent or unreadable (logged only).
constexpr unsigned kDefaultFileMode = 0444;

enum Action {
  kOpenDocument,
  kOpenUrl,
  kRunProgram,
  kCopyFile,
  kRegistry,
  kRemoveFile,
  kRemoveDir,
  kCreateFile,
  kChangeOwner,
  kUnknownAction
};

const struct {
  const char* tag;
  Action action;
} kActions[] = {
    {"OpenDocument", kOpenDocument}, {"OpenURL", kOpenUrl},       {"RunProgram", kRunProgram},
    {"CopyFile", kCopyFile},         {"Registry", kRegistry},     {"RemoveFile", kRemoveFile},
    {"RemoveDir", kRemoveDir},       {"CreateFile", kCreateFile}, {"ChangeOwner", kChangeOwner},
};

// Bits of the Details attribute.
enum DetailFlag { kNoExpansion = 1, kNoPathCorrection = 2, kLowercase = 4, kUppercase = 8 };

const struct {
  const char* word;
  int flag;
} kDetails[] = {
    {"NoExpansion", kNoExpansion},
    {"NoPathCorrection", kNoPathCorrection},
    {"Lowercase", kLowercase},
    {"Uppercase", kUppercase},
};

Action actionOf(const char* tag) {
  for (const auto& entry : kActions) {
    if (TUtils::equalsIgnoreCase(tag, entry.tag)) return entry.action;
  }
  return kUnknownAction;
}

std::string cleanedPath(std::string text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  TUtils::cleanPath(buffer.data());
  return std::string(buffer.data());
}

void changeCase(std::string* text, bool upper) {
  for (char& c : *text) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// The file mode text of CreateFile in C notation (0x hex, leading 0 octal, else decimal).
bool parseFileMode(const char* text, unsigned* mode) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || value > 07777) return false;
  *mode = static_cast<unsigned>(value);
  return true;
}

}  // namespace

int Wini::runActions(InstallerUI* ui, const char* tag) {
  if (!tag) return -1;
  logDebug("Running Files for installation tag: <%s>", tag);
  int result = 0;
  // An attribute that is a condition counts only when present.
  auto conditionSet = [this](int element, const char* name) {
    const char* text = script.getAttribute(element, name);
    return text && evaluateCondition(text) != 0;
  };
  auto expanded = [this](const char* text, int max) {
    return cutText(expandedContent(*this, text).c_str(), max);
  };

  for (int group = script.findNext(tag, -1); group >= 0; group = script.findNext(tag, group)) {
    if (evaluateCondition(script.getAttribute(group, "Condition")) == 0) continue;
    PList<int> children(16);
    script.getChildren(group, children);
    for (int i = 0; i < children.count(); ++i) {
      const int child = children.at(i);
      const char* childTag = script.elementAt(child).name;
      if (!childTag || !*childTag ||
          evaluateCondition(script.getAttribute(child, "Condition")) == 0) {
        continue;
      }

      int details = 0;
      if (const char* words = script.getAttribute(child, "Details")) {
        std::string text(words);
        for (size_t start = 0; start <= text.size();) {
          size_t end = text.find(';', start);
          if (end == std::string::npos) end = text.size();
          const std::string word = text.substr(start, end - start);
          start = end + 1;
          if (word.empty()) continue;
          bool known = false;
          for (const auto& detail : kDetails) {
            if (TUtils::equalsIgnoreCase(word.c_str(), detail.word)) {
              details |= detail.flag;
              known = true;
            }
          }
          if (!known) {
            logDebug("WARNING: Unrecognized details flag (%s) for tag %s", word.c_str(), childTag);
          }
        }
      }

      const char* logText = script.getAttribute(child, "Log");
      if (ui && logText && *logText) {
        ui->addLogLine(expandedContent(*this, logText).c_str(), true);
      }

      const Action action = actionOf(childTag);
      int flags = 0;
      int pollMs = 0;
      if (conditionSet(child, "Wait")) flags |= kRunWait;
      if (conditionSet(child, "AsRoot")) flags |= kRunAsRoot;
      if (conditionSet(child, "Asynchronous")) flags |= kRunAsynchronous;
      if (const char* progress = script.getAttribute(child, "ProgressUpdate")) {
        const int steps = std::atoi(progress);
        if (steps != 0) {
          flags |= kRunShowProgress;
          pollMs = steps * 10;
        }
      }
      const char* errorOutput = script.getAttribute(child, "ErrorOutput");
      if (errorOutput && evaluateCondition(errorOutput) == 0) flags |= kRunNoErrorOutput;

      if (action == kUnknownAction) {
        logDebug("WARNING: Unknown action (skipped): %s", childTag);
        continue;
      }
      if (action == kRegistry) {
        runRegistryActions(ui, child);
        continue;
      }
      const char* text = script.elementAt(child).text;
      if (!text || !*text) continue;
      if (action == kOpenUrl) details |= kNoPathCorrection;

      const std::string whole =
          (details & kNoExpansion) ? std::string(text) : expandedContent(*this, text);
      // A subject cut to its limit names another path: it is never removed.
      const bool cut = whole.size() > static_cast<size_t>(kSubjectMax);
      std::string subject = cutText(whole.c_str(), kSubjectMax);
      if (!(details & kNoPathCorrection)) subject = cleanedPath(subject);
      const bool lower = details & kLowercase;
      const bool upper = details & kUppercase;
      if (lower && upper) {
        logDebug(
            "WARNING: Encountered Details attribute containing both Lowercase and Uppercase (tag: "
            "%s, child: %s)!",
            tag, childTag);
      } else if (lower || upper) {
        changeCase(&subject, upper);
      }

      const char* workDirText = script.getAttribute(child, "WorkDir");
      const std::string workDir =
          workDirText ? cleanedPath(expanded(workDirText, kSubjectMax)) : std::string();
      const char* argumentsText = script.getAttribute(child, "Arguments");
      const std::string arguments =
          argumentsText ? expanded(argumentsText, kArgumentsMax) : std::string();
      const char* destText = script.getAttribute(child, "Dest");
      std::string dest;
      if (destText) {
        std::vector<char> buffer(kSubjectMax + 1, '\0');
        copyCut(buffer.data(), expanded(destText, kSubjectMax).c_str(),
                static_cast<int>(buffer.size()));
        TUtils::collapseDoubleSeparators(buffer.data());
        dest = buffer.data();
      }

      switch (action) {
        case kRunProgram: {
          const bool ok = runProgram(subject.c_str(), arguments.c_str(), flags,
                                     workDirText ? workDir.c_str() : nullptr, ui, pollMs, nullptr);
          logDebug("%sProgram was %sstarted : \"%s %s\"", ok ? "" : "ERROR: ", ok ? "" : "NOT ",
                   subject.c_str(), arguments.c_str());
          break;
        }
        case kOpenDocument:
        case kOpenUrl: {
          const bool ok = runProgram(subject.c_str(), nullptr, flags | kRunShellOpen, nullptr,
                                     nullptr, kShellPollMs, nullptr);
          logDebug("%s%s was %sopened : \"%s\"",
                   ok ? "" : "ERROR: ", action == kOpenUrl ? "URL" : "Document", ok ? "" : "NOT ",
                   subject.c_str());
          break;
        }
        case kCopyFile: {
          if (!destText) {
            logDebug("ERROR: Copy file without Dest attribute!");
            break;
          }
          const bool ok = copyFile(subject.c_str(), dest.c_str()) != 0;
          logDebug("%sAdditional copy %s: \"%s\"", ok ? "" : "ERROR: ", ok ? "" : "FAILED ",
                   dest.c_str());
          break;
        }
        case kRemoveFile: {
          std::string why;
          if (cut) {
            logDebug("ERROR: Refusing to remove file \"%s\": a path longer than %d bytes",
                     subject.c_str(), kSubjectMax);
          } else if (!recursiveDeleteAllowed(subject.c_str(), &why)) {
            logDebug("ERROR: Refusing to remove file \"%s\": %s", subject.c_str(), why.c_str());
          } else if (TUtils::deleteFile(subject.c_str()) == 0) {
            logDebug("Additionally removed file : \"%s\"", subject.c_str());
          } else if (TUtils::fileExists(subject.c_str())) {
            logDebug("ERROR: Remove file could not remove file \"%s\"!", subject.c_str());
          } else {
            logDebug("WARNING: Tried to remove a file that doesn't exist \"%s\".", subject.c_str());
          }
          break;
        }
        case kRemoveDir: {
          std::string why;
          const bool existed = TUtils::fileExists(subject.c_str());
          if (cut) {
            logDebug("ERROR: Refusing to remove dir \"%s\": a path longer than %d bytes",
                     subject.c_str(), kSubjectMax);
          } else if (!recursiveDeleteAllowed(subject.c_str(), &why)) {
            logDebug("ERROR: Refusing to remove dir \"%s\": %s", subject.c_str(), why.c_str());
          } else if (existed && removeDirectoryTree(subject.c_str()) > 0) {
            logDebug("Additionally removed dir : \"%s\"", subject.c_str());
          } else if (TUtils::fileExists(subject.c_str())) {
            logDebug("ERROR: Remove dir could not remove directories \"%s\"!", subject.c_str());
          } else {
            logDebug("WARNING: Tried to remove a directory that doesn't exist \"%s\".",
                     subject.c_str());
          }
          break;
        }
        case kCreateFile: {
          if (!destText) {
            logDebug("ERROR: Create file without Dest attribute (alias: \"%s\")!", subject.c_str());
            break;
          }
          unsigned mode = kDefaultFileMode;
          const char* modeText = script.getAttribute(child, "FileMod");
          if (modeText && !parseFileMode(modeText, &mode)) {
            mode = kDefaultFileMode;
            logDebug("WARNING: Failed to parse file modification - provided string: %s", modeText);
          }
          try {
            createFileFromAlias(subject.c_str(), dest.c_str(),
                                conditionSet(child, "ExpandVarsInFile"),
                                conditionSet(child, "StripExeExt"), static_cast<int>(mode));
            logDebug("Created a file from alias(%s) : \"%s\" (0%o)", subject.c_str(), dest.c_str(),
                     mode);
          } catch (const GenericError& error) {
            result = 1;
            logDebug("%s", error.getMessage());
          }
          break;
        }
        case kChangeOwner:
          changeFileOwner(subject.c_str(), destText ? dest.c_str() : nullptr);
          break;
        default:
          break;
      }
    }
    if (ui) ui->addLogLine(nullptr, true);
  }
  return result;
}
