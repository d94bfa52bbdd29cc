/*
 * Gives the engine a front end that prints text instead of showing pages. Quiet silences the log
 * lines and the closing line, but not messages, which go to standard error.
 */
#include "StandInFrontEnd.h"

#include <cstdio>
#include <string>

#include "engine/Installer.h"

int StandInFrontEnd::createInputProvider(const char* word, bool* automated) {
  // The flag is only ever set to true, so the caller initialises it; a null or empty word or
  // "uninstall" leaves it unchanged.
  if (automated && word && *word && std::string(word) != "uninstall") *automated = true;
  return 0;
}

int StandInFrontEnd::run() {
  if (!quiet_ && engine_) {
    char title[512] = {};
    engine_->getTitle(title, sizeof title);
    std::printf(
        "installer: start-up read \"%s\" (%d dialogs); the front ends and the install "
        "actions are not built yet, so nothing was %s.\n",
        title, engine_->getDialogCount(), uninstall_ ? "uninstalled" : "installed");
    std::fflush(stdout);
  }
  return 1;
}

int StandInFrontEnd::addLogLine(const char* text, bool) {
  if (!quiet_ && text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
  }
  return 0;
}

int StandInFrontEnd::messageBox(const char* text, int) {
  std::fprintf(stderr, "%s\n", text ? text : "");
  std::fflush(stderr);
  return 1;
}
