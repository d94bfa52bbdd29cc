// The place of the action log that the product's own uninstallation replays (Wini::
// replayedLogPlace): the log it deletes last, once the product is unregistered, and beside which
// it removes what a rewrite of the log's variables block stopped half way left.
//
// It is the log the product's registration names. The uninstallation replays that log, or the copy
// a relaunch made of it (RelaunchCopies.h), and the registration vouched for the one replayed
// before the replay began (RegisteredLogDigest.h). Without a registration that names one, it is
// the log replayed itself; a relaunch's copy then names none (the relaunch removes its copy). The
// place is never made from the log's variables: they are the installation's values, not a place
// the registration vouches for.
#include <string>

#include "actions/wini/Wini.h"
#include "engine/RelaunchCopies.h"
#include "tutils/PathText.h"

std::string Wini::replayedLogPlace() {
  char name[kFullNameBuffer] = {};
  char registered[TUtils::kPathBufferSize] = {};
  if (getFullName(name, sizeof name) == 0 &&
      getAppUninstallLog(name, registered, sizeof registered) && registered[0]) {
    return registered;
  }
  if (isRelaunchLogCopy(actionLogPath)) return std::string();
  return actionLogPath;
}
