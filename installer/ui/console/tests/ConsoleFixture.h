// A console front end on a scripted engine for one test: the engine of the engine's tests (a
// private machine root, the fake Windows engine, dialogs read from a script), the console front
// end talking to it, and standard input and output replaced.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScopedConsoleIo.h"
#include "engine/testing/ScriptedEngine.h"
#include "engine/DlgCondition.h"
#include "ui/console/ConsoleUI.h"
#include "ui/console/InputProvider.h"

// A run-time condition with a fixed answer.
class FixedCondition : public DlgCondition {
 public:
  explicit FixedCondition(int answer) : answer_(answer) {}
  int evaluate(InstallExchangeInfo*, InstallerUI*) override { return answer_; }

 private:
  int answer_;
};

// An input provider that records what it was asked and answers from a list.
class ScriptedProvider : public InputProvider {
 public:
  std::vector<std::string> asked;
  std::vector<std::string> answers;  // askString answers in order; "" when none is left
  int yesNo = 0;
  int choice = 0;
  std::function<void(const char*)> onPrompt;  // called by promptAndWait

  int init() override { return 1; }
  int askString(const char* prompt, char* answer, int size, const char* current,
                const char* defaultValue, bool echo) override;
  int askYesNo(const char* prompt, int defaultWord, const char* first, const char* second,
               unsigned char caseMode, unsigned char prefixMode) override;
  int askChoice(const char* prompt, int defaultIndex, const PArray<TUtils::CharString>& choices,
                const unsigned char* enabled) override;
  void pause(const char* text) override;
  void promptAndWait(const char* text) override;
  int finish(bool error) override;
  void abort() override { asked.push_back("abort"); }

 private:
  size_t next_ = 0;
};

struct ConsoleFixture : ScriptedEngine {
  std::unique_ptr<ScopedConsoleIo> io;
  std::unique_ptr<ConsoleUI> console;

  // The console front end (uninstall, ignore-errors and quiet flags) on the engine, with the
  // provider of the mode word and the given standard input.
  void start(const std::string& word, const std::string& input = "", int quiet = 0,
             int uninstall = 0, ScopedConsoleIo::Input mode = ScopedConsoleIo::Input::kEnds);
  // The same with a scripted provider.
  ScriptedProvider& startScripted(int quiet = 0);
  std::string output() { return io->output(); }
  std::string variable(const char* name) { return value(name); }
};
