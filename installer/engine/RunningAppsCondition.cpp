/*
 * Tests the listed programs and redraws the front end's list only when it is out of date.
 * evaluate() first refreshes kRunning in every entry, then redraws if it differs anywhere from
 * kListed, the state last shown.
 */
#include "engine/RunningAppsCondition.h"

#include "engine/Installer.h"
#include "engine/InstallerUI.h"

namespace {

DlgConditionRef g_sharedRunningApps;

}  // namespace

DlgConditionRef& sharedRunningAppsCondition() { return g_sharedRunningApps; }

int RunningAppsCondition::evaluate(InstallExchangeInfo* engine, InstallerUI* ui) {
  Installer* installer = dynamic_cast<Installer*>(engine);
  if (!installer || !ui) return 1;
  bool anyRunning = false;
  bool changed = false;
  // No early exit at the first running program: the redraw below needs every entry's kRunning up
  // to date.
  for (Entry& entry : entries_) {
    const bool running = installer->isAppRunning(entry.name.text(), entry.directory.text());
    entry.flags =
        static_cast<uint8_t>(running ? (entry.flags | kRunning) : (entry.flags & ~kRunning));
    anyRunning = anyRunning || running;
    // Differs both for a program just started and for one that has stopped.
    if (((entry.flags & kListed) != 0) != running) changed = true;
  }
  if (changed) {
    ui->clearLog();
    for (Entry& entry : entries_) {
      entry.flags = static_cast<uint8_t>(entry.flags & ~kListed);
      if (entry.flags & kRunning) {
        ui->addLogLine(entry.name.text(), false);
        entry.flags = static_cast<uint8_t>(entry.flags | kListed);
      }
    }
    ui->addLogLine(nullptr, true);
  }
  return anyRunning ? 0 : 1;
}
