#include "ui/console/ConsoleUI.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/CancelRequest.h"
#include "engine/DialogCodes.h"
#include "engine/DialogSpec.h"
#include "engine/FieldSpec.h"
#include "engine/InstallExchangeInfo.h"
#include "engine/RunningStepNotice.h"
#include "plat/ConsoleInput.h"
#include "tutils/TerminalPrint.h"
#include "ui/console/CheckboxField.h"
#include "ui/console/DirectoryField.h"
#include "ui/console/InputProvider.h"
#include "ui/console/PasswordField.h"
#include "ui/console/PlainTextField.h"
#include "ui/console/RadioField.h"

namespace {

// How long an automated dialog waits between two tests of its condition.
constexpr int kAutomatedPollMs = 100;
// The run states the engine refuses a cancel in (Part of the engine's state model).
constexpr int kRunStateInstalling = 1;
constexpr int kRunStateBusy = 5;
// The product's full name in a cancel notice is read into this many bytes.
constexpr int kCancelNameBuffer = 512;
// The engine's evaluateDialogCondition answer for a dialog without a run-time condition.
constexpr int kNoDialogCondition = 2;

constexpr int64_t kPageBlockSize = 1024;

void print(const char* text) { TUtils::printLaidOut(text); }
void flush() { std::fflush(stdout); }

}  // namespace

ConsoleUI::ConsoleUI(int uninstall, int ignoreErrors, int quiet)
    : GenericUI(uninstall, ignoreErrors), quiet_(quiet), pageBuilder_(kPageBlockSize) {}

ConsoleUI::~ConsoleUI() = default;

void ConsoleUI::takeCancelRequest() {
  if (cancelRequestPending()) handleCancelRequest();
}

void ConsoleUI::checkInputEnded() {
  if (!inputProvider_ || !engine_ || !inputProvider_->inputEnded() || engine_->isAborted()) {
    return;
  }
  endOfInput_ = true;
  engine_->requestCancel(this);
  endOfInput_ = false;
}

int ConsoleUI::run() {
  if (!engine_) return -1;
  engine_->goToDialog(engine_->getCurrentDialog(), this);
  if (engine_->isAborted()) return 0;
  int result = 0;
  while (!engine_->isFinished() && result == 0) {
    takeCancelRequest();
    if (engine_->isAborted()) return result;
    const int dialog = engine_->getCurrentDialog();
    const int subDialog = engine_->getCurrentSubDialog();
    const DialogSpec* record = engine_->getDialog(dialog, subDialog);
    if (record) {
      int condition = engine_->evaluateDialogCondition(this);
      if (condition != kNoDialogCondition && (record->flags & kDialogAutomated)) {
        // The first repeat follows at once, the others each after a wait in which a CTRL-C is
        // taken up.
        condition = engine_->evaluateDialogCondition(this);
        while (condition == 0 && !engine_->isAborted()) {
          plat::waitConsoleWake(kAutomatedPollMs);
          takeCancelRequest();
          if (engine_->isAborted()) break;
          condition = engine_->evaluateDialogCondition(this);
        }
      }
    }
    if (engine_->isAborted()) return result;
    result = engine_->goNext(this, 1);
    if (engine_->isAborted()) return result;
  }
  return result;
}

// The run's outcome ends the output: why a failed run failed (and where its debug log is), then
// the input provider's last word, both from the one outcome the engine keeps. The reason is shown
// also in quiet mode: it is what the user needs most.
int ConsoleUI::end() {
  clearStatusLine();
  // A quiet run (saved answers) shows no page; one that ends on a page for the runs that install
  // nothing says so in that page's words.
  const DialogSpec* final = engine_ ? engine_->getDialog(engine_->getCurrentDialog(), -1) : nullptr;
  if (quiet_ && !uninstall_ && final && (final->flags & kDialogBadFinish)) {
    printPageTexts(engine_->getCurrentDialog());
  }
  const bool failed = engine_ && engine_->hasErrors() != 0;
  if (failed) tellFailureSummary();
  // A cancelled run ends with what became of its changes (its exit code says it failed).
  const std::string cancelled = engine_ ? engine_->getCancelledLine() : std::string();
  if (!cancelled.empty()) {
    TUtils::printfLaidOut("%s\n", cancelled.c_str());
    flush();
  }
  if (!inputProvider_) return 0;
  if (!cancelled.empty()) {
    inputProvider_->finishUnchanged();
    return 0;
  }
  // An installation that ended on a page for the runs that fail, without failing, changed
  // nothing (a declined licence: the user's choice); its page said so.
  const DialogSpec* last = engine_ ? engine_->getDialog(engine_->getCurrentDialog(), -1) : nullptr;
  if (!failed && !uninstall_ && last && (last->flags & kDialogBadFinish)) {
    inputProvider_->finishUnchanged();
  } else {
    inputProvider_->finish(failed);
  }
  return 0;
}

void ConsoleUI::tellFailureSummary() {
  if (failureTold_ || !engine_ || engine_->hasErrors() == 0) return;
  failureTold_ = true;
  const std::string summary = engine_->getFailureSummary();
  if (summary.empty()) return;
  clearStatusLine();
  TUtils::printfLaidOut("%s\n", summary.c_str());
  flush();
}

int ConsoleUI::showDialog(int dialog) {
  if (dialog == 0 && !quiet_) {
    print("*******************************\n");
    print(uninstall_ ? "* Quill Group uninstaller     *\n" : "* Quill Group installer       *\n");
    print("*******************************\n");
    flush();
  }
  return showSubDialog(dialog, -1);
}

int ConsoleUI::confirmCancel() {
  if (!inputProvider_ || !engine_) return 0;
  if (sessionEnding()) {
    // Nobody is left to answer: the run ends whatever it is doing.
    print("\nThe session is ending. Aborting installation...\n");
    inputProvider_->abort();
    flush();
    return 1;
  }
  const int state = engine_->getRunState();
  if (state == kRunStateInstalling || state == kRunStateBusy) {
    // Standard input that ended while a step runs only ends the question.
    if (endOfInput_) return 0;
    if (state == kRunStateInstalling) {
      char name[kCancelNameBuffer] = {};
      if (engine_->getFullName(name, sizeof name) != 0) name[0] = '\0';
      print(("\n[CTRL-C] " + runningStepNotice(uninstall_ != 0, name) + "\n").c_str());
    } else {
      print("\n[CTRL-C] The installer is busy and cannot be interrupted\n");
    }
    flush();
    return 0;
  }
  print(endOfInput_ ? "\nThe input has ended. Aborting installation...\n"
                    : "\n[CTRL-C] Aborting installation...\n");
  inputProvider_->abort();
  flush();
  return 1;
}

void ConsoleUI::pumpEvents() { takeCancelRequest(); }

int ConsoleUI::pumpEventsNow() {
  takeCancelRequest();
  return 0;
}

int ConsoleUI::setOverallProgress(int percent) {
  overallProgress_ = percent;
  takeCancelRequest();
  return 0;
}

int ConsoleUI::setCurrentProgress(int percent) {
  currentProgress_ = percent;
  statusLine_ = true;
  return 0;
}

int ConsoleUI::setStatusText(const char* text) {
  takeCancelRequest();
  if (quiet_) return 0;
  std::string kept = text ? text : "";
  if (!kept.empty() && kept.back() == '\n') kept.pop_back();
  statusText_ = kept;
  if (!statusLine_) {
    TUtils::printfLaidOut("%s\n", statusText_.c_str());
    flush();
  }
  return 0;
}

int ConsoleUI::addLogLine(const char* text, bool) {
  takeCancelRequest();
  if (quiet_ || !text) return 0;
  TUtils::printfLaidOut("%s\n", text);
  return 0;
}

int ConsoleUI::messageBox(const char* text, int kind) {
  if (quiet_) return 1;
  if (!inputProvider_) return 0;
  print("\n");
  int result = 1;
  switch (kind) {
    case 0:
      // An aborted question accepts nothing.
      result = inputProvider_->askYesNo(text, 0, "OK", "Cancel", 1, 1) == 0 ? 1 : 0;
      break;
    case 1:
      inputProvider_->pause(text);
      result = 0;
      break;
    case 2:
      result = inputProvider_->askYesNo(text, 0, "yes", "no", 0, 0) == 0 ? 1 : 0;
      break;
    default:
      break;
  }
  checkInputEnded();
  return result;
}

int ConsoleUI::beginStatusLine() {
  statusLine_ = true;
  return 0;
}

int ConsoleUI::endStatusLine() {
  clearStatusLine();
  return 0;
}

// Status texts are held back while the status line is on, so nothing stands on it to be blanked
// out: a line that earlier output left open is ended, so that what follows starts at the left,
// and no line of blanks (nor an empty line) comes between the last lines.
void ConsoleUI::clearStatusLine() {
  if (quiet_) return;
  statusLine_ = false;
  if (TUtils::printedColumn() > 0) print("\n");
  flush();
}

int ConsoleUI::askFields(int dialog, int subDialog) {
  if (!inputProvider_ || !engine_) return -1;
  const int count = engine_->getFieldCount(dialog, subDialog);
  // A refused answer ends the run: the questions after it are not asked.
  for (int i = 0; i < count && !engine_->isAborted() && !engine_->isFinished(); ++i) {
    const FieldSpec* field = engine_->getField(dialog, i, subDialog);
    if (!field || field->type == 0) continue;
    std::unique_ptr<ConsoleInterface::ConsoleField> question;
    switch (field->type) {
      case kFieldDirectory:
        question = std::make_unique<ConsoleInterface::DirectoryField>();
        break;
      case kFieldCheckBox:
        question = std::make_unique<ConsoleInterface::CheckboxField>();
        break;
      case kFieldRadioButtons:
        question = std::make_unique<ConsoleInterface::RadioField>();
        break;
      case kFieldEditBox:
        question = std::make_unique<ConsoleInterface::PlainTextField>();
        break;
      case kFieldPassword:
        question = std::make_unique<ConsoleInterface::PasswordField>();
        break;
      default:
        continue;
    }
    const int asked = question->ask(field, inputProvider_.get(), engine_);
    checkInputEnded();
    if (asked > 0 &&
        (engine_->getVariableUsage(field->variable, dialog, subDialog) & kUpdateFields)) {
      engine_->runTriggers(this, kTriggerDynamic, dialog, subDialog);
    }
  }
  return 0;
}
