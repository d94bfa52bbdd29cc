// A test fixture with a fresh machine root of its own and small helpers for host files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "plat/testing/ScopedMachineRoot.h"

namespace tutils_test {

class MachineTest : public ::testing::Test {
 protected:
  // Host path of a Windows path on this test's machine.
  std::string host(const std::string& windowsPath) const { return root_.hostPath(windowsPath); }
  // Writes bytes to the file at a Windows path (its folder must exist).
  void put(const std::string& windowsPath, const std::string& bytes) const;
  // The bytes of the file at a Windows path ("" when it cannot be read).
  std::string get(const std::string& windowsPath) const;
  // Creates a folder and its parents at a Windows path.
  void makeFolder(const std::string& windowsPath) const;
  bool hostExists(const std::string& windowsPath) const;
  // Permission bits of the file at a Windows path (0 when it cannot be read).
  unsigned modeOf(const std::string& windowsPath) const;
  // Temporary files ("*.tmp") left in a folder by a writer that replaces files.
  static int leftovers(const std::string& windowsFolder);

  plat::testing::ScopedMachineRoot root_;
};

// Windows path ("Z:\...") of a host path.
std::string windowsPathOf(const std::string& hostPath);
// Host path of a test program built beside the tests (tutils_<name>).
std::string testProgram(const std::string& name);

}  // namespace tutils_test
