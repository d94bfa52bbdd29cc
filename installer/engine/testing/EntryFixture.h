// Shared support of the program-entry tests: a machine root, the entry's services, an install
// script and an action log in the machine, the program run with a list of arguments, and the debug
// logs it wrote.
#pragma once

#include <string>
#include <vector>

#include "engine/testing/FakeEntryServices.h"
#include "plat/testing/ScopedMachineRoot.h"

struct EntryFixture {
  plat::testing::ScopedMachineRoot root;
  FakeEntryServices services;

  // Writes a file of the machine (Windows path), creating its folder.
  void writeFile(const std::string& windowsPath, const std::string& bytes);
  // The content of a file of the machine; empty when it cannot be read.
  std::string readFile(const std::string& windowsPath) const;
  // An install script with a product, one dialog and default values, at C:\Product\install.xml;
  // and an action log naming it, at C:\Product\install.log. Returns the script's path.
  std::string installProduct();
  // wmain with the program name and these arguments.
  int run(const std::vector<std::string>& args);
  // The names in a folder of the machine that match a wildcard.
  std::vector<std::string> names(const std::string& folder, const char* wildcard = "*") const;
  // The text of the one debug log in the temporary folder; empty when there is none.
  std::string debugLog() const;
};
