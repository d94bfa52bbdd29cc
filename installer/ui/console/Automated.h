// The input provider of unattended runs: every question is answered with the value it already
// has (the engine has loaded the defaults and the configuration file into the variables), and
// nothing waits.
#pragma once

#include "engine/FixedText.h"
#include "ui/console/InputProvider.h"

class Automated : public InputProvider {
 public:
  // configFile: the configuration file's path, or null or empty for none (cut to a path buffer).
  Automated(const char* configFile, bool uninstall);

  // 1 without a configuration file; with one, 1 when it exists and is XML holding a "DefValues"
  // element, else 0 after a message.
  int init() override;
  int askString(const char* prompt, char* answer, int size, const char* current,
                const char* defaultValue, bool echo) override;
  int askYesNo(const char* prompt, int defaultWord, const char* first, const char* second,
               unsigned char caseMode, unsigned char prefixMode) override;
  int askChoice(const char* prompt, int defaultIndex, const PArray<TUtils::CharString>& choices,
                const unsigned char* enabled) override;
  void pause(const char* text) override;
  int finish(bool error) override;
  // Adds no word of success: the page told that nothing was installed, and only that is told.
  int finishUnchanged() override;
  bool answersUnattended() const override { return true; }

 private:
  PathText configFile_;
  bool uninstall_;
};
