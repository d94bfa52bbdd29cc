/*
 * Keeps what the front ends share: the command-line flags and the owned source of console answers.
 * createInputProvider chooses that source by the mode word, and a later call or setInputProvider
 * replaces it.
 */
#include "ui/GenericUI.h"

#include <cstring>

#include "ui/console/Automated.h"
#include "ui/console/InputProvider.h"
#include "ui/console/User.h"

GenericUI::GenericUI(int uninstall, int ignoreErrors)
    : uninstall_(uninstall), ignoreErrors_(ignoreErrors) {}

GenericUI::~GenericUI() = default;

int GenericUI::ignoreErrors() { return ignoreErrors_; }

int GenericUI::createInputProvider(const char* word, bool* automated) {
  const char* w = word ? word : "";
  std::unique_ptr<InputProvider> provider;
  bool unattended = false;
  if (std::strcmp(w, "uninstall") == 0) {
    provider = std::make_unique<User>(true);
  } else if (std::strcmp(w, "autoUninstall") == 0) {
    provider = std::make_unique<Automated>(nullptr, true);
    unattended = true;
  } else if (std::strcmp(w, "autoInstall") == 0) {
    provider = std::make_unique<Automated>(nullptr, false);
    unattended = true;
  } else if (*w == '\0') {
    provider = std::make_unique<User>(false);
  } else {
    provider = std::make_unique<Automated>(w, false);
    // Initialised before it is stored, since a refused file leads to the interactive provider. The
    // early return keeps init from running twice.
    if (provider->init()) {
      if (automated) *automated = true;
      inputProvider_ = std::move(provider);
      return 0;
    }
    // The file cannot be used: its message is out, the user answers instead.
    provider = std::make_unique<User>(false);
  }
  const int ready = provider->init();
  // The fallback to interactive answers does not write the flag, so the caller must set it to
  // false beforehand. A provider that is not ready is still stored.
  if (unattended && automated) *automated = true;
  inputProvider_ = std::move(provider);
  return ready ? 0 : 1;
}

void GenericUI::setInputProvider(std::unique_ptr<InputProvider> provider) {
  inputProvider_ = std::move(provider);
}

void GenericUI::setError(const char*, const char*) {}

void GenericUI::showError() {}
