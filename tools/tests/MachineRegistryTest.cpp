// machine_registry run as a user runs it, on a machine root of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

using plat::testing::HostToolRun;
using plat::testing::runHostTool;

// An export is the program's output: the same export written to a pipe and to a full disk
// (standard output on /dev/full) succeeds whole in the first case and fails, saying so, in the
// second; an import that is refused fails.
TEST(ToolsMachineRegistry, AnExportThatCannotBeWrittenFails) {
  plat::testing::ScopedMachineRoot root;
  const std::string reg = root.path() + "/tarn.reg";
  std::ofstream(reg)
      << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarn]\n\"Folder\"=\"C:\\\\Tarn\"\n";
  const HostToolRun imported = runHostTool({MACHINE_REGISTRY_PATH, "import", reg});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;

  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarn";
  const HostToolRun piped = runHostTool({MACHINE_REGISTRY_PATH, "export", key});
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_NE(piped.out.find("\"Folder\"=\"C:\\\\Tarn\""), std::string::npos) << piped.out;

  const HostToolRun full = runHostTool(
      {"/bin/sh", "-c", "exec \"$0\" export \"$1\" > /dev/full", MACHINE_REGISTRY_PATH, key});
  EXPECT_EQ(full.exitCode, 1) << full.err;
  EXPECT_NE(full.err.find("cannot write the export of " + key), std::string::npos) << full.err;

  std::ofstream(reg, std::ios::trunc) << "not a registry file\n";
  EXPECT_EQ(runHostTool({MACHINE_REGISTRY_PATH, "import", reg}).exitCode, 1);
}

}  // namespace
