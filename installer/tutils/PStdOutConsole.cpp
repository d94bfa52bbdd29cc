/*
 * Prints length-bounded text to a C stream, with standard output as this console's target; open
 * and close do nothing.
 */
#include "tutils/PStdOutConsole.h"

#include <cstdio>
#include <string>

#include "tutils/BoundedText.h"

int PStdOutConsole::open(const char*, int) { return 0; }

int PStdOutConsole::close() { return 0; }

void printConsoleText(FILE* stream, const char* text, int length) {
  if (!stream || !text || length <= 0) return;
  // fputs needs a terminator, which the bounded text may lack.
  std::string copy(text, static_cast<size_t>(TUtils::boundedLength(text, length)));
  std::fputs(copy.c_str(), stream);
}

void PStdOutConsole::write(const char* text, int length) { printConsoleText(stdout, text, length); }
