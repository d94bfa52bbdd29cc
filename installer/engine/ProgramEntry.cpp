#include "engine/ProgramEntry.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "engine/ActivePointers.h"
#include "engine/BoxText.h"
#include "engine/CanWriteProgramFiles.h"
#include "engine/CancelRequest.h"
#include "engine/CollectArguments.h"
#include "engine/ConsoleCtrlHandler.h"
#include "engine/EntryServices.h"
#include "engine/FormatText.h"
#include "engine/GenericError.h"
#include "engine/Installer.h"
#include "engine/OpenDebugLog.h"
#include "engine/LivingRuns.h"
#include "engine/RelaunchCopies.h"
#include "engine/SystemErrorText.h"
#include "engine/RunJournal.h"
#include "engine/TestHoldPoint.h"
#include "engine/TextCut.h"
#include "engine/UninstallerEvents.h"
#include "plat/Errors.h"
#include "plat/Events.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Process.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"
#include "tutils/InstallerChecksum.h"
#include "tutils/PFileConsole.h"
#include "tutils/ParamList.h"
#include "tutils/PathText.h"
#include "tutils/ProgramPath.h"
#include "tutils/TerminalPrint.h"
#include "engine/InstallerUI.h"

namespace {

const char kCaption[] = "Quill Software installer";

// Tells the user: a message box for the graphical front end (without the "ERROR: " of a log
// line), a line on standard output otherwise.
void tellUser(EntryServices& services, bool graphical, const char* text, unsigned style) {
  if (graphical) {
    services.messageBox(boxText(text).c_str(), kCaption, style);
  } else {
    TUtils::printfLaidOut("%s\n", text);
    std::fflush(stdout);
  }
}

// The exit code of a road: 0 only for a run that succeeded, -1 otherwise. It comes from the run's
// outcome, as the console's last line does (a run the user cancelled, one with a failed step, and
// one that ended with its install or uninstall error variable set fail, whatever the front end's
// result).
int exitCode(int result, Installer& engine) { return result != 0 || engine.runFailed() ? -1 : 0; }

// Tells the user why the road failed before the run could (its reasons, and where the debug log
// is).
void tellFailure(Installer& engine, EntryServices& services, bool graphical) {
  const std::string summary = engine.getFailureSummary();
  if (!summary.empty()) tellUser(services, graphical, summary.c_str(), kMessageIconError);
}

// Why a road that took over the stopped runs of its product (recoverStoppedRuns) cannot go on. A
// road given only a file to uninstall (an action log, a journal) names the file.
std::string recoveryFailure(int recovered, const std::string& product, const std::string& file) {
  if (recovered == Installer::kAnotherRunLiving && product.empty()) {
    return "ERROR: Another run of the installer is in progress; try again once it has ended (" +
           file + ")";
  }
  if (recovered == Installer::kAnotherRunLiving) return anotherRunReason(product);
  if (product.empty()) {
    return "ERROR: A stopped run of the installer could not be finished (" + file + ")";
  }
  return "ERROR: A stopped run of " + product + " could not be finished";
}

// An uninstallation of a product that is not registered any more and whose action log is gone
// (the product was removed, by an earlier run of the same command for one): nothing is left to
// uninstall. Told in one line, and no failure: the machine is as the user asks. Empty when there
// is something to uninstall, or no product is named.
std::string nothingToUninstall(Installer& engine, const std::string& product,
                               const std::string& log) {
  if (product.empty() || plat::exists(log) || engine.isAppInstalled(product.c_str(), 0)) {
    return std::string();
  }
  return product + " is not installed: there is nothing to uninstall";
}

// Why an action log cannot be opened, with the system's reason when it has one.
std::string actionLogFailure(const std::string& log) {
  plat::FileHandle file(TUtils::fopenUtf8(log.c_str(), "rb"));
  const std::string reason = file ? std::string() : lastSystemErrorText();
  return "ERROR: Could not open the action log (" + log + ")" +
         (reason.empty() ? std::string() : ": " + reason);
}

// The result of a run that an error nobody caught ended; its road exits with -1.
constexpr int kRunBroken = -2;

// Runs the engine with the front end. An error that escaped every step of the run ends it as a
// failure: it is logged and told, and the road goes on with its clean-up.
int runEngine(Installer& engine, InstallerUI* ui, PConsole& log, EntryServices& services,
              bool graphical) {
  std::string message;
  try {
    return engine.run(ui, &log);
  } catch (const GenericError& error) {
    message = error.getMessage();
  } catch (const std::exception& error) {
    message = error.what();
  }
  log.logLine("ERROR: The run ended with an unexpected error: %s", message.c_str());
  engine.markRunFailed();
  const std::string text =
      cutText("The installer stopped because of an unexpected error:\n" + message, 1023);
  tellUser(services, graphical, text.c_str(), kMessageIconError);
  return kRunBroken;
}

int roadExitCode(int result, Installer& engine) {
  return result == kRunBroken ? -1 : exitCode(result, engine);
}

// Makes the front end current for the run and clears it afterwards, with any cancel request that
// came too late to be taken up.
class ActiveFrontEnd {
 public:
  ActiveFrontEnd(InstallerUI* ui, WxGUI* wx) {
    dropCancelRequest();
    activeFrontEnd = ui;
    if (wx) activeWxGUI = wx;
  }
  ~ActiveFrontEnd() {
    activeFrontEnd = nullptr;
    activeWxGUI = nullptr;
    dropCancelRequest();
  }
  ActiveFrontEnd(const ActiveFrontEnd&) = delete;
  ActiveFrontEnd& operator=(const ActiveFrontEnd&) = delete;
};

// Ends a graphical front end that did not run: what it was told waits for its window, which never
// comes, and is shown now.
void endUnrun(InstallerUI* ui, WxGUI* wx) {
  if (!ui || !wx) return;
  ActiveFrontEnd active(ui, wx);
  ui->end();
}

}  // namespace

int runRelaunchRoad(Installer& engine, const EntrySwitches& switches, int debugLevel, PConsole& log,
                    EntryServices& services) {
  log.logLine("Uninstalling. Uninstall file: %s", switches.uninstall.c_str());
  // Unless the copy was started (it signals the end itself), a waiting installer learns that the
  // uninstallation is over however the road is left, an error that escapes it included.
  struct SignalEndUnlessStarted {
    bool started = false;
    ~SignalEndUnlessStarted() {
      if (!started) signalUninstallerEnd();
    }
  } signalEnd;
  // A failure of the road is told before it ends (the copy that tells its own never starts), with
  // the debug log's path when there is one.
  const auto fail = [&](const std::string& line) {
    engine.logFailure("%s", line.c_str());
    tellFailure(engine, services, switches.gui != 0);
    return -1;
  };
  const std::string program = services.moduleFileName();
  if (program.empty()) return fail("ERROR: Unable to obtain module file name. Exiting!");
  // A command that names the log alone (a registration written without -uninstallApp, or a user
  // typing the log's place) uninstalls the product whose registration names that log: the relaunch
  // holds that product, and its copy is told which registration vouches for the log it replays
  // (the copy's log lies where no registration names it).
  const std::string product = switches.uninstallApp.empty()
                                  ? engine.productRegisteredWithLog(switches.uninstall.c_str())
                                  : switches.uninstallApp;
  // A stopped run of the product is finished or rolled back first: a stopped installation over it
  // may have taken its log away, which its roll-back brings back. A log that a roll-back took away
  // with the rest of its installation leaves nothing to uninstall.
  // In the window's road what the recovery tells is shown in message boxes (this process has no
  // window of its own: a front end shows them alone).
  bool logRolledBack = false;
  int recovered = 0;
  {
    WxGUI* wx = nullptr;
    std::unique_ptr<InstallerUI> teller(switches.gui ? services.createGraphicalFrontEnd(1, &wx)
                                                     : nullptr);
    recovered = engine.recoverStoppedRuns(product.c_str(), switches.uninstall.c_str(), teller.get(),
                                          &logRolledBack);
    endUnrun(teller.get(), wx);
  }
  if (recovered != 0) return fail(recoveryFailure(recovered, product, switches.uninstall));
  if (logRolledBack && !plat::exists(switches.uninstall)) return 0;
  const std::string nothing = nothingToUninstall(engine, product, switches.uninstall);
  if (!nothing.empty()) {
    log.logLine("%s", nothing.c_str());
    tellUser(services, switches.gui != 0, nothing.c_str(), kMessageIconWarning);
    return 0;
  }
  // Only the log the product's registration vouches for is replayed: nothing is touched otherwise,
  // and the product stays registered.
  const std::string logFault =
      engine.registeredLogFault(product.c_str(), switches.uninstall.c_str());
  if (!logFault.empty()) return fail(logFault);
  // A folder of our own for the copies, made anew: nobody else can have put a file there, and the
  // names inside stay the same from one relaunch to the next. It is named after this run's journal,
  // so that a relaunch stopped before the copy started leaves nothing behind for good.
  RunJournal journal;
  const std::string temp = plat::tempFolder();
  const std::string folder = temp.empty() ? std::string()
                             : journal.begin(RunJournal::kRelaunchRun, product)
                                 ? journal.newRelaunchFolder()
                                 : plat::createTempFolder(temp, kRelaunchFolderPrefix);
  if (folder.empty()) {
    if (journal.active()) journal.remove();
    return fail("ERROR: Unable to obtain temporary path for uninstaller log. Exiting!");
  }
  const std::string journalPath = journal.path();
  // The relaunch holds the product from the copy of its log until its copy has ended: an
  // installation that committed in between would be uninstalled from a stale log. One that
  // started together with this relaunch is seen now that the relaunch's journal is made.
  if (journal.active() && livingRunOf(product, journalPath, "")) {
    journal.remove();
    plat::removeDirectory(folder);
    return fail(anotherRunReason(product));
  }
  const std::string logCopy =
      cutText(folder + "\\" + kRelaunchLogName, TUtils::kPathBufferSize - 1);
  const std::string programCopy =
      cutText(folder + "\\" + kRelaunchProgramName, TUtils::kPathBufferSize - 1);
  // The copies, their folder and the relaunch's journal go however the road is left, once the copy
  // (when it was started) has ended: nothing else would ever remove them. A copy stopped half way
  // through its uninstallation needs none of them: its own journal names the product's action
  // log, which the next run replays. The log copy of a copy that ran with a debug log stays for
  // inspection, as that copy left it, and its folder with it.
  struct RemoveCopies {
    const std::string& folder;
    const std::string& logCopy;
    const std::string& programCopy;
    const SignalEndUnlessStarted& signal;
    bool debugLog;
    RunJournal& journal;
    const std::string& journalPath;
    ~RemoveCopies() {
      plat::removeFile(programCopy);
      if (!signal.started || !debugLog) plat::removeFile(logCopy);
      plat::removeDirectory(folder);
      if (journal.active()) {
        journal.remove();
      } else {
        removeRelaunchJournalAt(journalPath);
      }
    }
  } removeCopies{folder, logCopy, programCopy, signalEnd, debugLevel > 0, journal, journalPath};

  if (!plat::exists(switches.uninstall)) return fail(actionLogFailure(switches.uninstall));
  if (!engine.copyFile(switches.uninstall.c_str(), logCopy.c_str())) {
    return fail(
        formatString("ERROR: Unable to copy uninstaller log to %s. Exiting!", logCopy.c_str()));
  }
  // The program copy keeps the program's permission bits, so that it can be started.
  if (!plat::copyFile(program, programCopy)) {
    return fail(cutText(formatString("Error copying file %s - Error Number = %d",
                                     programCopy.c_str(), static_cast<int>(plat::lastError())),
                        1023));
  }

  testHoldPoint("relaunch");

  const std::string commandLine = buildRelaunchCommandLine(
      programCopy, logCopy, product, switches.gui != 0, switches.quiet != 0, debugLevel);
  log.logLine("Calling uninstaller process. Command line: %s", commandLine.c_str());
  plat::SpawnOptions options;
  options.workingFolder = temp;
  plat::ChildProcess child;
  // A relaunch stopped from here on may have seen its copy take the action log away (the
  // uninstallation done): the run that takes it over then finds nothing left to uninstall.
  if (journal.active()) journal.note({RunJournal::kStarted});
  if (!plat::spawnProcess(commandLine, options, child)) {
    return fail("ERROR: Unable to create uninstall process. Exiting!");
  }
  // The copy signals the uninstallation's start and end itself. It is waited for, so that whoever
  // started the registered uninstall command (a package manager, a script, the control panel)
  // learns its outcome: its exit code is this program's.
  // The relaunch's journal stays held while the copy runs, and goes once it has ended.
  signalEnd.started = true;
  int copyExitCode = -1;
  if (!plat::waitProcess(child, plat::INFINITE, &copyExitCode)) {
    log.logLine("ERROR: Unable to wait for the uninstall process. Exiting!");
    return -1;
  }
  log.logLine("The uninstall process ended with exit code %d", copyExitCode);
  return copyExitCode;
}

int runUninstallRoad(Installer& engine, const EntrySwitches& switches, int debugLevel,
                     PConsole& log, EntryServices& services) {
  log.logLine("Real uninstall");
  signalUninstallerStart();
  // However the road is left (an error that escapes it included), a waiting installer learns that
  // the uninstallation is over.
  struct SignalEndOnExit {
    ~SignalEndOnExit() { signalUninstallerEnd(); }
  } signalEnd;
  // A stopped run of the product, or of this log, is finished or rolled back first. The
  // uninstallation of a stopped installation's temporary log is that roll-back.
  // The window's front end is made first: what the recovery tells waits for its window.
  WxGUI* wx = nullptr;
  std::unique_ptr<InstallerUI> ui;
  if (switches.gui) {
    ui.reset(services.createGraphicalFrontEnd(1, &wx));
    if (!ui) log.logLine("ERROR: Unable to start GUI uninstall");
  }
  bool logRolledBack = false;
  const int recovered = engine.recoverStoppedRuns(
      switches.uninstallApp.c_str(), switches.uninstallFile.c_str(), ui.get(), &logRolledBack);
  if (recovered != 0) {
    engine.logFailure(
        "%s", recoveryFailure(recovered, switches.uninstallApp, switches.uninstallFile).c_str());
    endUnrun(ui.get(), wx);
    tellFailure(engine, services, switches.gui != 0);
    return -1;
  }
  if (logRolledBack && !plat::exists(switches.uninstallFile)) {
    endUnrun(ui.get(), wx);
    return 0;
  }
  const std::string nothing =
      nothingToUninstall(engine, switches.uninstallApp, switches.uninstallFile);
  if (!nothing.empty()) {
    log.logLine("%s", nothing.c_str());
    endUnrun(ui.get(), wx);
    tellUser(services, switches.gui != 0, nothing.c_str(), kMessageIconWarning);
    return 0;
  }
  // A log that the registration of its product does not vouch for is not replayed.
  const std::string logFault =
      engine.registeredLogFault(switches.uninstallApp.c_str(), switches.uninstallFile.c_str());
  if (!logFault.empty()) {
    engine.logFailure("%s", logFault.c_str());
    endUnrun(ui.get(), wx);
    tellFailure(engine, services, switches.gui != 0);
    return -1;
  }
  int result = services.loadPayload(engine, switches.uninstallFile.c_str(), 0, switches.modeFlags);
  if (result != 0) {
    engine.logFailure("%s", actionLogFailure(switches.uninstallFile).c_str());
    tellFailure(engine, services, switches.gui != 0);
    endUnrun(ui.get(), wx);
  }

  if (result == 0) {
    if (!switches.gui) {
      ui.reset(services.createConsoleFrontEnd(1, switches.ignoreErrors, switches.quiet));
      if (!ui) log.logLine("ERROR: Unable to start Console uninstall");
    }
    if (!ui) {
      result = -1;
    } else {
      ActiveFrontEnd active(ui.get(), wx);
      services.setFrontEndEngine(*ui, engine);
      if (!switches.gui) {
        // A console uninstall answers every question with its default, whatever the switches say.
        bool automated = false;
        services.createInputProvider(*ui, "autoUninstall", &automated);
      }
      log.logLine("Running uninstallation");
      result = runEngine(engine, ui.get(), log, services, switches.gui != 0);
    }
  }
  services.closeActionLog(engine);
  ui.reset();

  // Only the copy that a relaunch made is removed (and kept for inspection with a debug log): an
  // action log named directly stays, so that a failed uninstallation can be tried again.
  if (debugLevel == 0 && isRelaunchLogCopy(switches.uninstallFile)) {
    TUtils::deleteFile(switches.uninstallFile.c_str());
  }
  if (isRelaunchLogCopy(switches.uninstallFile)) removeRelaunchJournal(switches.uninstallFile);
  return roadExitCode(result, engine);
}

int runInstallRoad(Installer& engine, const EntrySwitches& switches, PConsole& log,
                   EntryServices& services) {
  const bool graphical = switches.gui != 0;
  int result = -1;
  if (switches.hasBin) {
    log.logLine("Initializing with bin file: %s and offset: %d", switches.bin.c_str(),
                switches.binaryOffset);
    // A file that cannot be opened is told with the system's reason.
    std::string unopened;
    {
      plat::FileHandle file(TUtils::fopenUtf8(switches.bin.c_str(), "rb"));
      if (!file) {
        unopened = "ERROR: The payload file " + switches.bin +
                   " cannot be opened: " + lastSystemErrorText();
      }
    }
    result = unopened.empty() ? services.loadPayload(engine, switches.bin.c_str(),
                                                     switches.binaryOffset, switches.modeFlags)
                              : -1;
    if (!unopened.empty()) {
      engine.logFailure("%s", unopened.c_str());
      tellFailure(engine, services, graphical);
    } else if (result != 0) {
      log.logLine("ERROR: Initialization with bin file failed with result: %d", result);
      tellUser(services, graphical,
               "The installer failed to initialize with the supplied binary file!",
               kMessageIconError);
    }
  } else {
    const int64_t offset = services.payloadOffset();
    const std::string program = services.moduleFileName();
    if (program.empty()) {
      log.logLine("ERROR: Failed to obtain module file name");
    } else {
      log.logLine("Initializing with file=\"%s\", offset=%i", program.c_str(),
                  static_cast<int>(offset));
      if (!TUtils::verifyInstallerChecksum(program.c_str())) {
        tellUser(services, graphical,
                 "The checksum of the installer doesn't match. This could indicate a broken "
                 "download.\nPlease, try downloading again!",
                 kMessageIconError);
        log.logLine("ERROR: The installer checksum failed!");
      } else {
        log.logLine("Checksum successfuly verified");
        result = services.loadPayload(engine, program.c_str(), offset, switches.modeFlags);
        // The self-check passed, yet the payload cannot be read: the user learns it here.
        if (result != 0) {
          engine.logFailure("ERROR: The installer's payload could not be read (error %d)", result);
          tellFailure(engine, services, graphical);
        }
      }
    }
  }

  std::unique_ptr<InstallerUI> ui;
  if (result == 0) {
    WxGUI* wx = nullptr;
    bool ready = false;
    if (graphical) {
      ui.reset(services.createGraphicalFrontEnd(0, &wx));
      if (!ui) log.logLine("ERROR: Unable to initialize GUI installation");
      ready = ui != nullptr;
    } else {
      ui.reset(services.createConsoleFrontEnd(0, switches.ignoreErrors, switches.quiet));
      std::string word;
      if (switches.hasConfigFile) {
        word = switches.configFile;
      } else if (switches.autoMode) {
        word = "autoInstall";
      }
      word = cutText(word, TUtils::kPathBufferSize - 1);
      log.logLine("Initializing with input: \"%s\"", word.c_str());
      bool automated = false;
      if (ui) services.setFrontEndEngine(*ui, engine);
      ready = ui && services.createInputProvider(*ui, word.c_str(), &automated) == 0;
      if (!ready) log.logLine("ERROR: Unable to initialize Console installation");
    }
    if (!ready) {
      result = -1;
    } else {
      ActiveFrontEnd active(ui.get(), wx);
      services.setFrontEndEngine(*ui, engine);
      log.logLine("Running installation");
      result = runEngine(engine, ui.get(), log, services, graphical);
    }
  }
  // The last line names the run's outcome, as the exit code does: a run the user cancelled (the
  // front end ended well after the revert) or whose error variable is set fails.
  const int outcome = roadExitCode(result, engine);
  const std::string cancelled = engine.getCancelledLine();
  if (cancelled.empty()) {
    log.logLine("Installation finished (res=%i)", outcome);
  } else {
    log.logLine("Installation finished (res=%i): %s", outcome, cancelled.c_str());
  }
  services.closeActionLog(engine);
  ui.reset();
  return outcome;
}

int wmain(int argc, char** argv, EntryServices& services) {
  installConsoleCtrlHandler();
  // The program's own path, in the Windows form that the system's path logic expects.
  setProgramPath(services.moduleFileName().c_str());

  PArray<TUtils::CharString> arguments(100);
  collectArguments(arguments, argc > 1 ? argv + 1 : nullptr, argc - 1);
  TUtils::ParamList parameters;
  if (parameters.parseArgs(arguments) == -1) {
    TUtils::printLaidOut("ERROR: Command line couldn't be parsed. Exiting!\n");
    std::fflush(stdout);
    return -1;
  }

  EntrySwitches switches;
  switches.debug = readDebugSwitch(parameters);
  PFileConsole log;
  std::string logPath;
  const int level = openDebugLog(&log, switches.debug, nullptr, &logPath);
  log.logLine("Installer build: %s from %s, %s", services.buildRevision().c_str(),
              services.buildDate().c_str(), services.buildTime().c_str());
  log.logLine("Parsing command line arguments");
  if (level >= 2) logArguments(log, parameters);
  readSwitches(parameters, &switches);
  log.logLine("Installation started");

  std::unique_ptr<Installer> engine =
      services.createEngine(level, switches.gui, switches.ignoreErrors);
  if (!engine) {
    log.logLine("ERROR: Unable to create the installer engine. Exiting!");
    return -1;
  }
  activeEngine = engine.get();
  // No late console event may reach the engine once it is gone, however wmain is left.
  struct ClearActiveEngine {
    ~ClearActiveEngine() { activeEngine = nullptr; }
  } clearActiveEngine;
  engine->setDebugLog(&log, level);
  engine->setDebugLogPath(logPath);
  if (switches.hasConfigFile) services.setConfigFile(*engine, switches.configFile.c_str());
  engine->setParameterList(&parameters);

  int result;
  if (!canWriteProgramFiles()) {
    if (switches.gui) {
      services.messageBox(
          "This program requires Administrative privileges.\nPlease right-click "
          "the installer and select \"Run as Administrator...\"",
          kCaption, kMessageIconWarning);
    } else {
      TUtils::printLaidOut("This program requires administrative privileges.\n");
      std::fflush(stdout);
    }
    result = -1;
  } else if (switches.hasUninstall) {
    result = runRelaunchRoad(*engine, switches, level, log, services);
  } else if (switches.hasUninstallFile) {
    result = runUninstallRoad(*engine, switches, level, log, services);
  } else {
    result = runInstallRoad(*engine, switches, log, services);
  }

  return result;
}
