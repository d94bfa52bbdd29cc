// runPostInstall: the last word of an installation (the "PostInstall" dialog). The script's
// PostInstall actions run, the action log's variables block is brought up to date, and a console
// installation that was not itself driven by saved answers saves its answers next to the installer.
#include <string>

#include "engine/FormatText.h"
#include "engine/GenericError.h"
#include "engine/Installer.h"
#include "engine/TextCut.h"
#include "tutils/PathText.h"
#include "engine/InstallerUI.h"

namespace {

bool endsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

int Installer::runPostInstall(InstallerUI* ui) {
  if (postInstallDone) return 0;
  postInstallDone = 1;
  runActions(ui, "PostInstall");
  try {
    rewriteLogVariables();
  } catch (const GenericError& error) {
    logDebug("%s", error.getMessage());
  }

  char configPath[TUtils::kPathBufferSize] = {};
  getConfigFilePath(configPath, sizeof configPath);
  if (guiFlag || configPath[0]) return 0;

  char folder[TUtils::kPathBufferSize] = {};
  getInstallerDir(folder, sizeof folder);
  std::string path = folder;
  if (!path.empty() && !endsWithSeparator(path)) path += '\\';
  path = cutText(path + "config.xml", TUtils::kPathBufferSize - 1);

  const int result = writeConfigFile(path.c_str());
  if (!ui) return 0;
  if (result != 0) {
    ui->addLogLine("The installer could not create configuration file!", true);
    return 0;
  }
  ui->addLogLine(
      cutText(formatString("Successfully created configuration file:\n\t\"%s\"", path.c_str()),
              TUtils::kPathBufferSize - 1)
          .c_str(),
      false);
  ui->addLogLine(
      "You can use the file to automatically install the same product on different "
      "machine with the same settings, by running the installer with the following "
      "arguments:",
      false);
  ui->addLogLine(cutText(formatString(" -configFile=\"%s\" {-ignoreErrors=1}", path.c_str()),
                         TUtils::kPathBufferSize - 1)
                     .c_str(),
                 true);
  return 0;
}
