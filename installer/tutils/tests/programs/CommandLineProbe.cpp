// Test program: prints the command line that TUtils::commandLine makes of its arguments.
#include <cstdio>

#include "tutils/SystemInfo.h"

int main() {
  std::fputs(TUtils::commandLine(), stdout);
  return 0;
}
