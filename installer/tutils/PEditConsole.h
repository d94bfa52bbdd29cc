// A log console shown in a Windows edit control. This platform has no edit controls: the console
// exists so that code using it builds, creates nothing (each creating call reports "not available"
// on the debugger output and returns -1) and discards what is written to it.
#pragma once

#include "tutils/PConsole.h"

class PEditConsole : public PConsole {
 public:
  PEditConsole() = default;

  int close() override;
  void clear() override;
  void write(const char* text, int length) override;

  // Create a window of class "Edit", place one in a dialog item, or attach an existing one.
  int create(void* instance);
  int createInDialog(void* instance, void* dialog, int itemId);
  int setWindow(void* window);

  // False: there are no edit controls here.
  static bool isAvailable() { return false; }

  void* window() const { return window_; }

 private:
  void* window_ = nullptr;
};
