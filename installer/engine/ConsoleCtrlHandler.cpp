#include "engine/ConsoleCtrlHandler.h"

#include "engine/ActivePointers.h"
#include "engine/CancelRequest.h"
#include "plat/ConsoleCtrl.h"

bool consoleCtrlHandler(unsigned ctrlType) {
  switch (ctrlType) {
    case plat::CTRL_C_EVENT:
    case plat::CTRL_CLOSE_EVENT:
      // Before the engine or the front end exists (or after the run) the event is swallowed.
      if (activeEngine.load() && activeFrontEnd.load()) postCancelRequest();
      return true;
    case plat::CTRL_LOGOFF_EVENT:
    case plat::CTRL_SHUTDOWN_EVENT:
      // The session ends: nobody is left to answer a question.
      if (activeEngine.load() && activeFrontEnd.load()) postTerminationRequest();
      return true;
    default:
      return false;
  }
}

void installConsoleCtrlHandler() { plat::setConsoleCtrlHandler(consoleCtrlHandler); }
