// A log console that passes everything on to a list of consoles it does not own.
#pragma once

#include "tutils/PConsole.h"
#include "tutils/PList.h"

class PMultiConsole : public PConsole {
 public:
  PMultiConsole() : list_(5) {}

  // Opens every listed console with the same name and mode, in list order; returns -1.
  int open(const char* name, int mode) override;
  // Closes every listed console.
  int close() override;
  // Writes the text to every listed console in list order.
  void write(const char* text, int length) override;

  void add(PConsole* console) { list_.append(console); }
  // The console at an index, null outside 0 .. count - 1.
  PConsole* get(int index);
  int count() { return list_.count(); }

 private:
  PList<PConsole*> list_;
};
