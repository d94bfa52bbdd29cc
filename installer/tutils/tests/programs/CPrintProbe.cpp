// Test program: tutils_cprint(argv[1] as the colour flag, argv[2] with "\e" standing for ESC).
#include <cstdlib>
#include <string>

#include "tutils/ConsoleOutput.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string text;
  for (const char* p = argv[2]; *p; ++p) {
    if (p[0] == '\\' && p[1] == 'e') {
      text += '\x1b';
      ++p;
    } else {
      text += *p;
    }
  }
  tutils_cprint(std::atoi(argv[1]), text.c_str());
  return 0;
}
