// Installer::run: the engine's start-up with one front end, and then the front end's run.
//
// The script comes from the payload ("install.xml") when installing, or from the file named on the
// first line of the open action log when uninstalling. Start-up builds the engine's tables, looks
// for earlier installations and fills the variables; then the front end drives the dialogs.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/FormatText.h"
#include "engine/GenericError.h"
#include "engine/Installer.h"
#include "engine/LivingRuns.h"
#include "engine/PageWayOn.h"
#include "tutils/AsciiChars.h"
#include "tutils/NumberText.h"
#include "tutils/PBufStream.h"
#include "tutils/PConsole.h"
#include "tutils/PathText.h"
#include "tutils/TerminalPrint.h"
#include "tutils/WholeFile.h"
#include "engine/InstallerUI.h"

namespace {

// The product's full name is read into this many bytes.
constexpr int kFullNameBuffer = 512;

// A progress line of the start-up, when there is a log console.
void progress(PConsole* log, const char* text) {
  if (log) log->logLine("%s", text);
}

// Removes the white space at the end of the text.
void trimEnd(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && TUtils::isSpaceChar(text[n - 1])) text[--n] = '\0';
}

}  // namespace

int Installer::readActionLogVariables() {
  try {
    readVariablesFromLog(actionLog.get());
  } catch (const GenericError& error) {
    logDebug("%s", error.getMessage());
    return -1;
  }
  return 0;
}

int Installer::run(InstallerUI* ui, PConsole* log) {
  if (!ui) {
    progress(log, "ERROR: No installer UI handler specified");
    outcome.fail("ERROR: No installer UI handler specified");
    return -1;
  }
  guiFlag = ui->isGraphical();
  const bool uninstall = static_cast<bool>(actionLog);
  // A start-up that fails ends the run as a failure with its reason; the front end still ends it,
  // so that the user learns the outcome.
  const auto startUpFailed = [&](const std::string& reason) {
    outcome.fail(reason.c_str());
    // The window never comes: the graphical front end shows why in a box as it ends (and standard
    // output has it too). The console prints it as the run's last reason.
    const std::string summary = ui->isGraphical() ? getFailureSummary() : std::string();
    if (!summary.empty()) {
      ui->messageBox(summary.c_str(), 1);
      TUtils::printfLaidOut("%s\n", summary.c_str());
      std::fflush(stdout);
    }
    ui->end();
    return -1;
  };

  // The script's bytes; the buffer is released on every way out.
  const char* bytes = nullptr;
  int size = 0;
  TUtils::RefBuffer<char> fileBytes;
  TUtils::RefBuffer<unsigned char> payloadBytes;
  int status = 0;
  if (uninstall) {
    progress(log, "Reading installation file name from action log");
    char scriptPath[TUtils::kPathBufferSize] = {};
    std::rewind(actionLog.get());
    if (!std::fgets(scriptPath, sizeof scriptPath, actionLog.get())) {
      progress(log, "ERROR: Could not obtain installation file from action log. Exiting!");
      return startUpFailed("ERROR: Could not obtain installation file from action log");
    }
    progress(log, "Reading previous installation variables");
    if (readActionLogVariables() != 0) progress(log, "ERROR: Failed to read variables from log");
    trimEnd(scriptPath);
    progress(log, "Reading installation file");
    status = readFile(scriptPath, &size, fileBytes);
    if (status != 0) {
      progress(log, "ERROR: Failed reading installation file");
      outcome.fail(
          formatString("ERROR: Failed reading installation file (%s)", scriptPath).c_str());
    }
    bytes = fileBytes.data;
  } else {
    progress(log, "Decompressing installation file");
    status = payloadFile("install.xml", &size, &payloadBytes, nullptr);
    if (status != 0) {
      progress(log, "ERROR: Decompressing installation file");
      outcome.fail("ERROR: Decompressing installation file (install.xml of the payload)");
    }
    bytes = reinterpret_cast<const char*>(payloadBytes.data);
  }
  if (status != 0) {
    progress(log, "ERROR: Cannot continue due to error(s). Exiting!");
    return startUpFailed(std::string());
  }

  progress(log, "Parsing installation file");
  {
    PBufStream stream;
    stream.attach(const_cast<char*>(bytes ? bytes : ""), bytes ? static_cast<uint32_t>(size) : 0);
    if (script.loadStream(&stream) != 0) {
      progress(log, "ERROR: Parsing installation file. Exiting!");
      return startUpFailed("ERROR: Parsing installation file");
    }
  }
  fileBytes.release();
  payloadBytes.release();

  progress(log, "Getting product description");
  if (readProductDesc() != 0) {
    return startUpFailed("ERROR: The installation file has no product description (<ProductDesc>)");
  }
  progress(log, "Getting file sets");
  readFileSets();
  if (guiFlag) {
    progress(log, "Getting GUI colour theme info");
    readColourTheme();
  }
  progress(log, "Getting UI dialogs");
  const int dialogsRead = readDialogs(uninstall);
  if (dialogsRead != 0) {
    logDebug("ERROR: Getting dialogs info. Aborting!");
    if (dialogsRead == -1) {
      return startUpFailed(formatString("ERROR: The installation file has no %s",
                                        uninstall ? "<UninstallDialogs>" : "<Dialogs>"));
    }
    return startUpFailed("ERROR: Getting dialogs info");
  }
  if (guiFlag) {
    // The window moves on only by a button or by the page itself: a page with neither gets a
    // button of the window's own, and the script's author learns it here.
    for (const std::string& page : giveEveryPageAWayOn(dialogs)) {
      progress(log, formatString("WARNING: The page \"%s\" has no button that moves on and does "
                                 "not move on by itself (AutoNext): the window gives it one",
                                 page.c_str())
                        .c_str());
    }
  }
  progress(log, "Getting control variables names");
  if (readControlVariables() == 1) {
    progress(log, "WARNING: There are no control variable names provided in the installation xml!");
  }
  readExcludedVariables();
  if (guiFlag) {
    progress(log, "Initializing GUI colour theme");
    prepareColourTheme();
  }

  const int installations = countInstalledProducts();
  if (log) log->logLine("QuillGroup installations found: %d", installations);
  if (!controlVariableNames[kRoleInstallationsCount].empty()) {
    char number[32] = {};
    TUtils::intToText(installations, number, 10, sizeof number);
    setControlVariable(kRoleInstallationsCount, number);
  }

  // A run of this product that stopped half way is finished or rolled back before anything else
  // looks at the machine.
  char fullName[kFullNameBuffer] = {};
  if (getFullName(fullName, sizeof fullName) != 0) fullName[0] = '\0';
  // The copy a relaunch started names its action-log copy: the relaunch's folder is in use.
  const int recovered =
      recoverStoppedRuns(fullName, uninstall ? actionLogPath.c_str() : nullptr, ui, nullptr);
  if (recovered != 0) {
    progress(log, "ERROR: A run of this product is in progress or could not be finished. Exiting!");
    return startUpFailed(
        recovered == kAnotherRunLiving
            ? anotherRunReason(fullName)
            : formatString("ERROR: A stopped run of %s could not be finished", fullName));
  }

  progress(log, "Checking for previous and legacy installations for this product");
  checkPreviousInstallations(ui, uninstall);
  if (previousInstallState != 0 || legacyInstallCount > 0) {
    setControlVariable(kRoleShouldUninstall, "1");
  }
  if (previousInstallState != 0) {
    progress(log, "Initializing previous install's variable values from log");
    try {
      readPreviousInstallVariables(nullptr);
    } catch (const GenericError& error) {
      progress(log, error.getMessage());
    }
  }

  progress(log, "Initializing default values");
  if (loadDefaultValues(ui) != 0) {
    progress(log,
             "ERROR: Parsing XML Default values (This may indicate wrong configuration file "
             "format)");
    return startUpFailed(
        "ERROR: Parsing XML Default values (This may indicate wrong configuration file format)");
  }
  if (uninstall) {
    // The uninstallation removes what the installation made, where it made it: the values the
    // installation recorded win over the script's defaults (which the DefValues just emptied and
    // rebuilt), before anything expands them.
    progress(log, "Taking the installation's variables from the action log");
    if (readActionLogVariables() != 0) progress(log, "ERROR: Failed to read variables from log");
  }
  detectPreviousInstallLogs(uninstall);
  if (legacyInstallCount > 0 || legacyLogCount > 0) {
    setControlVariable(kRoleLegacyInstallation, "1");
  }
  if (previousInstallState != 0) {
    const char state[2] = {static_cast<char>('0' + previousInstallState % 10), '\0'};
    setControlVariable(kRolePreviousInstallation, state);
    setControlVariable(kRoleShouldUninstall, "1");
  }
  checkExternalLegacyApps();

  // The run's journal, before its first change: a run that stops half way is finished or rolled
  // back by the next one. An installation does not start without it; an uninstallation, which only
  // takes away, does.
  ownUninstallation = uninstall ? 1 : 0;
  const bool journalled =
      runJournal().begin(uninstall ? RunJournal::kUninstallRun : RunJournal::kInstallRun, fullName);
  // Two runs of the product that started together: each saw no other before its journal was made,
  // one at least sees the other now. The relaunch that started this run holds its own journal.
  if (journalled &&
      livingRunOf(fullName, runJournal().path(), uninstall ? relaunchIdOf(actionLogPath) : "")) {
    runJournal().remove();
    progress(log, "ERROR: Another run of the installer for this product is in progress. Exiting!");
    return startUpFailed(anotherRunReason(fullName));
  }
  if (!journalled) {
    const std::string why =
        runJournal().refusal().empty()
            ? "its journal cannot be written in " + RunJournal::folder() + " (is the disk full?)"
            : runJournal().refusal();
    logDebug("ERROR: The run's journal cannot be written: %s", why.c_str());
    if (!uninstall) {
      // Told on the front end too: nothing else is shown before the run starts.
      const std::string line = "ERROR: The installation cannot start: " + why + ".";
      const char* text = line.c_str();
      progress(log, text);
      if (ui && ui->isGraphical()) {
        // Kept for the window, which never comes: ending the front end shows it.
        ui->messageBox(text, 1);
        ui->end();
      } else if (ui) {
        ui->addLogLine(text, true);
      }
      return -1;
    }
  }

  // The error variables tell the script how this run's steps went: values an earlier run left in
  // an action log read above are not this run's.
  for (const int role : {kRoleInstallError, kRoleUninstallError}) {
    if (isControlVariableSet(role)) setControlVariable(role, "0");
  }

  progress(log, "Starting installation UI");
  currentDialog = 0;
  const int result = ui->run();
  progress(log, "Ending installation UI");
  // A front end whose run failed has failed the run, whatever its pages showed.
  if (result != 0) markRunFailed();
  checkSavedAnswersEnd();
  // A cancelled installation is reverted before the front end ends, whose last line tells it.
  revertCancelledInstallation();
  // The uninstallation's last deletions that could not be made at its unregistration are tried
  // once more, and what is still left is told, before the last line.
  if (ownUninstallation && !finishUninstallation(ui, true)) {
    logFailure(
        "ERROR: The uninstallation could not remove all of its last files; the next run of the "
        "installer removes them");
  }
  ui->end();
  endRun(nullptr);
  if (result != 0) progress(log, "ERROR: There were errors during the installation");
  return result;
}
