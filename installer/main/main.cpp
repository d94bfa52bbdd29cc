// The installer program.
#include "InstallerServices.h"
#include "engine/ProgramEntry.h"

int main(int argc, char** argv) {
  InstallerServices services;
  return wmain(argc, argv, services);
}
