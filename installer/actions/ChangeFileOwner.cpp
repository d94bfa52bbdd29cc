// The script's ChangeOwner action, which has no meaning on this system.
#include "actions/wini/Wini.h"

int Wini::changeFileOwner(const char*, const char*) {
  logDebug("WARNING: Change file owner is NOT implemented on Windows!");
  return -1;
}
