// The special dialogs that wait: "RunningApps" stops the programs its script names and holds the
// user while some of them still run; "ExternalUninstall" starts the uninstallers of other products
// once and holds the user until those products are gone.
#include <string>
#include <vector>

#include "engine/DialogScriptReader.h"
#include "engine/ExternalInstallationCondition.h"
#include "engine/Installer.h"
#include "engine/RunningAppsCondition.h"
#include "tutils/PathText.h"
#include "tutils/TextSplit.h"
#include "engine/InstallerUI.h"

using namespace dialogscript;

namespace {

// Shown by activateRunningApps when guiFlag is not set, after the condition's evaluation has found
// running programs.
const char kRunningMessage[] =
    "The installation can not continue, because the processes listed above are running.";

}  // namespace

// Walks the dialog's child elements once, stopping programs and collecting those to test, and
// evaluates the collected tests after the walk. A program still running puts the run into the
// pending state.
void Installer::activateRunningApps(int dialog, int subDialog, InstallerUI* ui, DialogSpec& record,
                                    bool* pageShown) {
  DlgConditionRef& shared = sharedRunningAppsCondition();
  if (!shared.get()) shared.reset(new RunningAppsCondition());
  // The cast holds only as long as nothing but a RunningAppsCondition is ever stored in the shared
  // reference.
  RunningAppsCondition* condition = static_cast<RunningAppsCondition*>(shared.get());
  // The condition object outlives one activation, so the programs collected by an earlier one must
  // go before new ones are added.
  condition->clear();

  // A Directory attribute, expanded; null when absent.
  auto directoryOf = [this](int element, std::vector<char>* buffer) -> const char* {
    // The returned pointer points into the caller's buffer, so that buffer has to live until the
    // call using the path is done.
    const char* directory = script.getAttribute(element, "Directory");
    if (!directory) return nullptr;
    buffer->assign(TUtils::kPathBufferSize, '\0');
    expandVariables(directory, buffer->data(), TUtils::kPathBufferSize, false);
    return buffer->data();
  };
  for (int child : childrenOf(script, record.elementIndex)) {
    if (evaluateCondition(script.getAttribute(child, "Condition")) == 0) continue;
    const char* text = script.elementAt(child).text;
    std::vector<char> directory;
    if (tagIs(script, child, "TerminateApp")) {
      const bool service = keywordIs(script.getAttribute(child, "Service"), "true");
      stopApp(text, service, directoryOf(child, &directory));
    } else if (tagIs(script, child, "TerminateSequence")) {
      // Its script actions fail as a trigger's do; the programs after it are still stopped and
      // tested.
      if (text && *text && runGuarded(ui, [&]() { runActions(ui, text); })) {
        markStepFailed(ui, static_cast<bool>(actionLog));
      }
    } else if (tagIs(script, child, "TestApp")) {
      // The program is merely noted here. Its test comes after the loop, so a TerminateApp placed
      // later in the script still takes effect before it.
      condition->add(text, directoryOf(child, &directory));
    }
  }

  // An evaluation of 0 means that the condition is not met: at least one noted program still runs.
  const bool running = condition->evaluate(this, ui) == 0;
  if (running && !guiFlag) condition->showMessage(ui, kRunningMessage);
  if (running) {
    logDebug("Running applications found");
    ui->showElements(dialog, subDialog, true);
    // The state is set before the buttons are updated from it; the other order would leave them
    // showing the previous state.
    setRunState(kRunConditionPending);
    ui->updateButtonsFromState(dialog, subDialog);
  }
  // Nothing running: the page's elements stay as they are.
  *pageShown = true;
  record.conditionRef.assign(shared);
}

// The record's condition doubles as the mark that the uninstallers were started. Each product is
// added to it before its uninstaller runs, and the evaluation at the end decides whether to wait.
void Installer::activateExternalUninstall(int dialog, int subDialog, InstallerUI* ui,
                                          DialogSpec& record, bool* pageShown) {
  auto waitOnPage = [&]() {
    ui->showElements(dialog, subDialog, true);
    setRunState(kRunConditionPending);
    ui->updateButtonsFromState(dialog, subDialog);
    *pageShown = true;
  };

  // The uninstallers are started at the first activation only; later ones only test.
  if (!record.conditionRef.get()) {
    ExternalInstallationCondition* condition = new ExternalInstallationCondition();
    // Stored before the loop: if a later step throws, the next activation finds a condition and
    // does not start the uninstallers again. The record owns the object from here on; the plain
    // pointer just fills it.
    record.conditionRef.reset(condition);
    for (int child : childrenOf(script, record.elementIndex)) {
      if (!tagIs(script, child, "ExternalLegacyApplication")) continue;
      const char* text = script.elementAt(child).text;
      if (!text || !*text) continue;
      if (evaluateCondition(script.getAttribute(child, "Condition")) == 0) continue;

      // The same flags go to the installed test, the condition and runAppUninstaller, so their
      // bits must mean the same in all three. Details of "substring;x86" sets substring and adds
      // kView32 to kOtherVendor.
      int flags = ExternalInstallationCondition::kOtherVendor;
      bool substring = false;
      PArray<TUtils::CharString> words(100);
      TUtils::splitText(script.getAttribute(child, "Details"), ';', words);
      for (const TUtils::CharString& word : words) {
        if (word.isEmpty()) continue;
        if (keywordIs(word.text(), "substring")) substring = true;
        if (keywordIs(word.text(), "x86")) flags |= ExternalInstallationCondition::kView32;
      }

      std::vector<std::string> names;
      if (!substring) {
        // A product that is not installed now is neither uninstalled nor waited for.
        if (isAppInstalled(text, flags)) {
          condition->add(text, flags);
          names.push_back(text);
        }
      } else {
        PArray<TUtils::CharString> found(100);
        // One element can match several products here; each gets its own entry in the condition
        // and its own uninstaller run.
        findInstalledApps(&found, text, script.getAttribute(child, "Publisher"), flags);
        for (const TUtils::CharString& product : found) {
          if (product.isNull()) continue;
          condition->add(product.text(), flags);
          names.push_back(product.text());
        }
      }

      const char* arguments = script.getAttribute(child, "Arguments");
      std::vector<char> expanded;
      if (arguments) {
        // The first call has no buffer and just measures; the second fills one with room for the
        // closing zero, so a result of 40 gives 41 bytes. The vector is declared outside this
        // block because arguments may point into it until the uninstallers have run. An empty
        // expansion leaves arguments at the attribute's own text.
        const int needed = expandVariables(arguments, nullptr, 0, false);
        if (needed > 0) {
          expanded.assign(static_cast<size_t>(needed) + 1, '\0');
          expandVariables(arguments, expanded.data(), needed + 1, false);
          if (expanded[0] != '\0') arguments = expanded.data();
        }
      }
      for (size_t i = 0; i < names.size(); ++i) {
        const std::string& product = names[i];
        // The page must be up before the first uninstaller starts, since runAppUninstaller can
        // block for minutes waiting for it to end.
        if (i == 0) waitOnPage();
        const std::string line = "Uninstalling \"" + product + "\" ...";
        ui->addLogLine(line.c_str(), true);
        // The result is not used: it can be true even when the wait timed out, so the evaluation
        // below asks whether the products are really gone.
        runAppUninstaller(product.c_str(), flags, ui, arguments);
      }
    }
  }
  // When an uninstaller was started in this call the page is already shown, so this wait mainly
  // serves later activations that still find a product installed.
  if (record.conditionRef.get()->evaluate(this, ui) == 0 && !*pageShown) waitOnPage();
  *pageShown = true;
}
