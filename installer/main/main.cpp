// The installer program.
//
// Whatever error escapes the program entry ends the program with a message on standard error and
// the exit code -1, never with a silent abort.
#include <cstdio>
#include <exception>

#include "InstallerServices.h"
#include "engine/GenericError.h"
#include "engine/ProgramEntry.h"
#include "plat/ConsoleCtrl.h"

int main(int argc, char** argv) {
  plat::ignoreBrokenPipeSignal();
  try {
    InstallerServices services;
    return wmain(argc, argv, services);
  } catch (const GenericError& error) {
    std::fprintf(stderr, "ERROR: The installer stopped: %s\n", error.getMessage());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ERROR: The installer stopped: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "ERROR: The installer stopped because of an unknown error\n");
  }
  return -1;
}
