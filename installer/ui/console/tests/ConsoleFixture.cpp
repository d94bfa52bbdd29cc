/*
 * Answers the console's questions from a script and sets up a console front end on the scripted
 * engine. The question methods first add the question as one line of text to a shared list, which
 * tests compare as a whole, and then hand back the prepared answer. start replaces standard input
 * and output, builds the console on the engine and lets it create the provider of the mode word;
 * startScripted runs the same steps and then swaps in the scripted provider.
 */
#include "ConsoleFixture.h"

#include <cstdio>

int ScriptedProvider::askString(const char* prompt, char* answer, int size, const char* current,
                                const char*, bool echo) {
  asked.push_back(std::string(echo ? "string " : "hidden ") + prompt + " [" + current + "]");
  // A used-up list and a scripted "" look the same: both accept the current value, so a script
  // cannot type an empty answer.
  const std::string text = next_ < answers.size() ? answers[next_++] : "";
  std::snprintf(answer, static_cast<size_t>(size), "%s", text.empty() ? current : text.c_str());
  return 1;
}

int ScriptedProvider::askYesNo(const char* prompt, int defaultWord, const char* first,
                               const char* second, unsigned char, unsigned char) {
  asked.push_back(std::string("yesno ") + prompt + " " + first + "/" + second + " default " +
                  std::to_string(defaultWord));
  return yesNo;
}

int ScriptedProvider::askChoice(const char* prompt, int defaultIndex,
                                const PArray<TUtils::CharString>& choices,
                                const unsigned char* enabled) {
  std::string line = std::string("choice ") + prompt + " default " + std::to_string(defaultIndex);
  for (int i = 0; i < choices.count(); ++i) {
    // A disabled choice is recorded with "!" before its label, so enabled must hold one flag for
    // each choice.
    line += std::string(" ") + (enabled[i] ? "" : "!") + choices.at(i).text();
  }
  asked.push_back(line);
  return choice;
}

void ScriptedProvider::pause(const char* text) { asked.push_back(std::string("pause ") + text); }

void ScriptedProvider::promptAndWait(const char* text) {
  asked.push_back(std::string("prompt ") + text);
  if (onPrompt) onPrompt(text);
}

int ScriptedProvider::finish(bool error) {
  asked.push_back(error ? "finish error" : "finish");
  return 1;
}

void ConsoleFixture::start(const std::string& word, const std::string& input, int quiet,
                           int uninstall, ScopedConsoleIo::Input mode) {
  io = std::make_unique<ScopedConsoleIo>(input, mode);
  console = std::make_unique<ConsoleUI>(uninstall, 0, quiet);
  console->setEngine(&engine);
  bool automated = false;
  console->createInputProvider(word.c_str(), &automated);
}

ScriptedProvider& ConsoleFixture::startScripted(int quiet) {
  start("autoInstall", "", quiet);
  auto provider = std::make_unique<ScriptedProvider>();
  // Taken before the move, because the local pointer is null afterwards; the console then holds
  // the provider, so the reference must not outlive it there.
  ScriptedProvider& ref = *provider;
  console->setInputProvider(std::move(provider));
  return ref;
}
