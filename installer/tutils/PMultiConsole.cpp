/*
 * Hands open, close and write to the listed consoles one at a time in list order; the results of
 * their open and close are not looked at.
 */
#include "tutils/PMultiConsole.h"

int PMultiConsole::open(const char* name, int mode) {
  for (int i = 0; i < list_.count(); ++i) list_.at(i)->open(name, mode);
  return -1;
}

int PMultiConsole::close() {
  for (int i = 0; i < list_.count(); ++i) list_.at(i)->close();
  return 0;
}

void PMultiConsole::write(const char* text, int length) {
  for (int i = 0; i < list_.count(); ++i) list_.at(i)->write(text, length);
}

PConsole* PMultiConsole::get(int index) {
  if (index < 0 || index >= list_.count()) return nullptr;
  return list_.at(index);
}
