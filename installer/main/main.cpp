// The installer program.
#include "InstallerServices.h"
#include "engine/ProgramEntry.h"
#include "plat/console_ctrl.h"

int main(int argc, char** argv) {
  plat::ignoreBrokenPipeSignal();
  InstallerServices services;
  return wmain(argc, argv, services);
}
