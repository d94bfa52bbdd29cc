/*
 * Supplies the neutral answers a derived engine inherits for each operation it does not override.
 * Lookups report nothing found, the run counts as neither finished, failed nor cancelled, and
 * actions do nothing. No body here touches its arguments, so output buffers and size variables
 * keep whatever the caller had in them. Callers therefore have to look at the result before they
 * use an output.
 */
#include "engine/InstallExchangeInfo.h"

// As the first virtual function defined outside the class, it also decides where compilers with a
// key-function rule place the vtable.
InstallExchangeInfo::~InstallExchangeInfo() = default;

// The -1 matters: dest is not even terminated, so reading it after this answer would read the
// caller's old bytes.
int InstallExchangeInfo::getFullName(char*, int) { return -1; }
int InstallExchangeInfo::getTitle(char*, int) { return -1; }
int InstallExchangeInfo::getMajorVersion(char*, int) { return -1; }
int InstallExchangeInfo::getVersionText(char*, int) { return -1; }
int InstallExchangeInfo::getWebsite(char*, int) { return -1; }
int InstallExchangeInfo::getSupportEmail(char*, int) { return -1; }
int InstallExchangeInfo::getInstallLogFile(char*, int) { return -1; }
int InstallExchangeInfo::getInstallBackupFile(char*, int) { return -1; }
int InstallExchangeInfo::getUninstallCmd(char*, int) { return -1; }
int InstallExchangeInfo::getUninstallXmlFile(char*, int) { return -1; }
int InstallExchangeInfo::getTempFileName(char*, int) { return -1; }
int InstallExchangeInfo::getInstallHelpUrl(char*, int) { return -1; }
int InstallExchangeInfo::getPreviousInstallState() { return 0; }
int InstallExchangeInfo::isUninstall() { return 0; }

// The empty buffer is the only sign that there is no entry, because *size is not set to 0.
TUtils::RefBuffer<unsigned char> InstallExchangeInfo::readPayloadFile(const char*, int*) {
  return TUtils::RefBuffer<unsigned char>();
}

int InstallExchangeInfo::getFileSetDest(const char*, char*, int) { return -1; }

// Null goes with the zero counts below: a loop bounded by the count never asks for a record, but a
// direct lookup must test the pointer.
DialogSpec* InstallExchangeInfo::getDialog(int, int) { return nullptr; }
int InstallExchangeInfo::getDialogCount() { return 0; }
int InstallExchangeInfo::getDialogWidth(int) { return 0; }
int InstallExchangeInfo::getDialogHeight(int) { return 0; }
int InstallExchangeInfo::getSubDialogCount(int) { return 0; }
// Indexes start at 0, so -1 can never be mistaken for the first dialog.
int InstallExchangeInfo::getCurrentDialog() { return -1; }
int InstallExchangeInfo::getCurrentSubDialog() { return -1; }
int InstallExchangeInfo::getVariableUsage(const char*, int, int) { return 0; }
ControlSpec* InstallExchangeInfo::getControl(int, int, int) { return nullptr; }
int InstallExchangeInfo::getControlCount(int, int) { return 0; }
ButtonSpec* InstallExchangeInfo::getButton(int, int, int) { return nullptr; }
int InstallExchangeInfo::getButtonCount(int, int) { return 0; }
FieldSpec* InstallExchangeInfo::getField(int, int, int) { return nullptr; }
int InstallExchangeInfo::getTaskCount(int) { return 0; }
TaskSpec* InstallExchangeInfo::getTask(int, int) { return nullptr; }
int InstallExchangeInfo::getFieldCount(int, int) { return 0; }

int InstallExchangeInfo::isAborted() { return 0; }
int InstallExchangeInfo::isFinished() { return 0; }
int InstallExchangeInfo::hasNothingToCancel() { return 0; }
int InstallExchangeInfo::hasErrors() { return 0; }
// Empty means there is no failure to tell of, in agreement with hasErrors giving 0.
std::string InstallExchangeInfo::getFailureSummary() { return std::string(); }
std::string InstallExchangeInfo::getCancelledLine() { return std::string(); }
std::string InstallExchangeInfo::getFailureReport() { return std::string(); }
void InstallExchangeInfo::failRun(const char*) {}
int InstallExchangeInfo::setInstallerDir(const char*) { return 1; }
int InstallExchangeInfo::getInstallerDir(char*, int) { return 1; }
// Answers that there is no run-time condition, which differs from 0, a condition that fails and
// would hold the user on the page.
int InstallExchangeInfo::evaluateDialogCondition(InstallerUI*) { return 2; }
int InstallExchangeInfo::setRunState(int) { return -1; }
int InstallExchangeInfo::getRunState() { return -1; }

// Nothing is written to dest here either, although the result is 0 and not the -1 of the variable
// lookups below.
int InstallExchangeInfo::expandVariables(const char*, char*, int, bool) { return 0; }
int InstallExchangeInfo::getVariableDefault(const char*, char*, int) { return -1; }
int InstallExchangeInfo::getVariable(const char*, char*, int) { return -1; }
int InstallExchangeInfo::setVariable(const char*, const char*) { return -1; }
// Callers test for non-zero, so 0 is the one answer that makes a condition false; even -1, for a
// malformed text, counts as holding.
int InstallExchangeInfo::evaluateCondition(const char*) { return 0; }

void InstallExchangeInfo::doButtonAction(InstallerUI*, const char*) {}
void InstallExchangeInfo::shiftDialog(InstallerUI*, int) {}
int InstallExchangeInfo::showHelp(InstallerUI*) { return 0; }
int InstallExchangeInfo::goBack(InstallerUI*, int) { return -1; }
int InstallExchangeInfo::goNext(InstallerUI*, int) { return -1; }
int InstallExchangeInfo::requestCancel(InstallerUI*) { return 0; }

void InstallExchangeInfo::cancelConfirmed() {}
// Installer::goNext adds this kind of result to its remaining steps, so 0 leaves a walk's length
// unchanged.
int InstallExchangeInfo::goToDialog(int, InstallerUI*) { return 0; }
int InstallExchangeInfo::goToSubDialog(int, int, InstallerUI*) { return 0; }
void InstallExchangeInfo::runTriggers(InstallerUI*, unsigned, int, int) {}
int InstallExchangeInfo::refreshTaskStates(InstallerUI*) { return 0; }
int InstallExchangeInfo::setTaskState(InstallerUI*, int, int, int) { return 0; }

unsigned char InstallExchangeInfo::hasColourTheme() { return 0; }
int InstallExchangeInfo::getThemeColour(int) { return -1; }
// A default pair holds kColourNone twice, matching the answer that there is no colour theme.
ColourPair InstallExchangeInfo::getDialogColours(int, int) { return ColourPair(); }
