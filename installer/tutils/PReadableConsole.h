// Reading back the entries that a console keeps, one by one.
#pragma once

class PReadableConsole;

// A caller-owned cursor over a readable console. A fresh one holds position -1, index -1, no owner.
struct PConsoleIterator {
  int position = -1;
  int index = -1;
  PReadableConsole* owner = nullptr;
};

class PReadableConsole {
 public:
  // Puts the cursor on the oldest entry; returns the position.
  virtual int first(PConsoleIterator& it) = 0;
  // Puts the cursor behind the newest entry; returns the position.
  virtual int last(PConsoleIterator& it) = 0;
  virtual void endIteration(PConsoleIterator& it) = 0;
  // The entry under the cursor, moving forwards; null behind the newest.
  virtual const char* next(PConsoleIterator& it) = 0;
  // Moves back one entry and returns it; null at the oldest.
  virtual const char* previous(PConsoleIterator& it) = 0;
  virtual bool isFirst(const PConsoleIterator& it) = 0;
  virtual bool isLast(const PConsoleIterator& it) = 0;

 protected:
  ~PReadableConsole() = default;
};
