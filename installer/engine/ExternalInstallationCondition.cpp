/*
 * Checks the recorded products in order and stops at the first still installed; an empty list
 * counts as met.
 */
#include "engine/ExternalInstallationCondition.h"

#include "engine/Installer.h"

int ExternalInstallationCondition::evaluate(InstallExchangeInfo* engine, InstallerUI*) {
  Installer* installer = dynamic_cast<Installer*>(engine);
  // A null or non-Installer engine cannot be asked, so the dialog may be left.
  if (!installer) return 1;
  for (const Entry& entry : entries_) {
    if (installer->isAppInstalled(entry.name.text(), entry.productFlags)) return 0;
  }
  return 1;
}

void ExternalInstallationCondition::add(const char* name, int productFlags) {
  if (!name) return;
  entries_.append(Entry(name, productFlags));
}
