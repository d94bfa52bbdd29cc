// The start-up of an engine that uninstalls another installation from its action log
// (Installer::prepareLogUninstall): the install script named on the log's first line, the
// product description, the file sets, and the variables the installation stored in its log.
#include <string>

#include "actions/logs/ActionLogFields.h"
#include "actions/logs/ActionLogReader.h"
#include "engine/GenericError.h"
#include "engine/Installer.h"
#include "engine/InstallerError.h"
#include "tutils/PBufStream.h"
#include "tutils/RefBuffer.h"
#include "tutils/WholeFile.h"

// Each step needs the one before: the log's first line gives the script's path, and the parsed
// script gives the product description and file sets. The variables come last, read on from the
// same log handle.
void Installer::prepareLogUninstall(InstallerUI* ui, PConsole* log) {
  if (log) debugLog = log;
  if (!actionLog) throw InstallerError("ERROR: Uninstallation action file is NOT opened!");

  logDebug("Uninstall: Reading installation file name from action log");
  // The script's path is the first line, wherever earlier reading left the handle.
  std::rewind(actionLog.get());
  std::string scriptPath;
  if (!readActionLogLine(actionLog.get(), &scriptPath)) {
    logDebug("Could not obtain installation file from action log");
    throw InstallerError("ERROR: Unable to obtain installation file from action log");
  }
  // Trailing blanks would otherwise become part of the file name opened below.
  trimRight(scriptPath);

  logDebug("Uninstall: Reading installation file");
  int size = 0;
  TUtils::RefBuffer<char> bytes;
  if (readFile(scriptPath.c_str(), &size, bytes) != 0) {
    throw InstallerError("ERROR: Unable to read installation file (%s)", scriptPath.c_str());
  }

  logDebug("Uninstall: Parsing installation file");
  {
    // The block ends the stream before bytes is released, so it never outlives the buffer it was
    // attached to.
    PBufStream stream;
    stream.attach(bytes.data ? bytes.data : const_cast<char*>(""),
                  bytes.data ? static_cast<uint32_t>(size) : 0);
    if (script.loadStream(&stream) != 0) {
      if (!script.refusal().empty()) {
        throw InstallerError("ERROR: The installation file %s", script.refusal().c_str());
      }
      throw InstallerError("ERROR: Error parsing installation file");
    }
  }
  bytes.release();

  logDebug("Uninstall: Getting product description");
  if (readProductDesc() != 0) throw InstallerError("ERROR: Unable to get product description");
  logDebug("Uninstall: Getting file sets");
  readFileSets();

  logDebug("Uninstall: Initializing values from previous log");
  try {
    // Unreadable variables do not stop the uninstallation: a GenericError is logged and the
    // default values are loaded instead. If that fails too, the start-up ends with an
    // InstallerError.
    readVariablesFromLog(actionLog.get());
  } catch (const GenericError& error) {
    logDebug("%s", error.getMessage());
    logDebug("Uninstall: Initializing default values");
    if (loadDefaultValues(ui) != 0) {
      throw InstallerError("ERROR: Unable to initialize default values");
    }
  }
}
