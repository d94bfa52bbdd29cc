// Product texts and uninstall paths of the install script (waiting for the script document).
#include "engine/Installer.h"

int Installer::getFullName(char* dest, int size) { return InstallExchangeInfo::getFullName(dest, size); }
int Installer::getTitle(char* dest, int size) { return InstallExchangeInfo::getTitle(dest, size); }
int Installer::getMajorVersion(char* dest, int size) { return InstallExchangeInfo::getMajorVersion(dest, size); }
int Installer::getVersionText(char* dest, int size) { return InstallExchangeInfo::getVersionText(dest, size); }
int Installer::getWebsite(char* dest, int size) { return InstallExchangeInfo::getWebsite(dest, size); }
int Installer::getSupportEmail(char* dest, int size) { return InstallExchangeInfo::getSupportEmail(dest, size); }
int Installer::getInstallLogFile(char* dest, int size) { return InstallExchangeInfo::getInstallLogFile(dest, size); }
int Installer::getInstallBackupFile(char* dest, int size) { return InstallExchangeInfo::getInstallBackupFile(dest, size); }
int Installer::getUninstallCmd(char* dest, int size) { return InstallExchangeInfo::getUninstallCmd(dest, size); }
int Installer::getUninstallXmlFile(char* dest, int size) { return InstallExchangeInfo::getUninstallXmlFile(dest, size); }
int Installer::getInstallHelpUrl(char* dest, int size) { return InstallExchangeInfo::getInstallHelpUrl(dest, size); }
int Installer::getFileSetDest(const char* alias, char* dest, int size) { return InstallExchangeInfo::getFileSetDest(alias, dest, size); }
