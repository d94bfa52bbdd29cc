/*
 * Default bodies for the optional operations a front end need not override.
 */
#include "engine/InstallerUI.h"

InstallerUI::~InstallerUI() = default;

int InstallerUI::beginStatusLine() { return -1; }

int InstallerUI::endStatusLine() { return -1; }

void InstallerUI::showHelp() {}
