// The common part of the two front ends: the engine they talk to, the source of console answers
// and the two flags of the command line.
#pragma once

#include <memory>

#include "engine/InstallerUI.h"

class InputProvider;
class InstallExchangeInfo;

class GenericUI : public InstallerUI {
 public:
  // uninstall: the front end was made for an uninstallation; ignoreErrors: the program's
  // "ignoreErrors" option. No input provider and no engine yet.
  GenericUI(int uninstall, int ignoreErrors);
  ~GenericUI() override;

  // The ignore-errors flag.
  int ignoreErrors() override;

  // Picks the source of console answers by the mode word (exact comparisons):
  //   "uninstall"      interactive answers, finish does nothing; automated not written;
  //   "autoUninstall"  unattended answers of an uninstallation; automated = true;
  //   "autoInstall"    unattended answers of an installation; automated = true;
  //   ""               interactive answers;
  //   anything else    the path of a configuration file: unattended answers (automated = true)
  //                    when the file can be used, otherwise (its message printed) interactive
  //                    answers, automated left false.
  // 0 when the provider is ready, 1 when it is not.
  virtual int createInputProvider(const char* word, bool* automated);
  // Lets a front end remember an error for later display; nothing here.
  virtual void setError(const char* title, const char* text);
  // Shows the remembered error; nothing here.
  virtual void showError();

  // The engine this front end talks to (not owned); the program entry sets it before the run.
  void setEngine(InstallExchangeInfo* engine) { engine_ = engine; }
  InstallExchangeInfo* engine() const { return engine_; }
  InputProvider* inputProvider() const { return inputProvider_.get(); }
  // Puts a provider of the caller's in place of the one createInputProvider made (tests).
  void setInputProvider(std::unique_ptr<InputProvider> provider);
  int uninstallFlag() const { return uninstall_; }

 protected:
  std::unique_ptr<InputProvider> inputProvider_;
  int uninstall_;
  int ignoreErrors_;
  InstallExchangeInfo* engine_ = nullptr;
};
