// The packing tool as a user runs it on an installer it made: the listing finds the payload behind
// the program by itself, and the usage asked for is no error.
#include <gtest/gtest.h>

#include <string>

#include "ProgramMachine.h"

namespace {

TEST(InstallerPackTool, TheListingFindsThePayloadOfAPackedInstallerAndHelpIsNoError) {
  ProgramMachine m(std::string(CONSOLE_SAMPLE) + "/install.xml");
  const plat::testing::HostToolRun found =
      plat::testing::runHostTool({PACK_TOOL_PATH, "--list=" + m.program});
  EXPECT_EQ(found.exitCode, 0) << found.out << found.err;
  EXPECT_NE(found.out.find(" install.xml\n"), std::string::npos) << found.out;
  const plat::testing::HostToolRun asked =
      plat::testing::runHostTool({PACK_TOOL_PATH, "--list=" + m.program, "--offset=image"});
  EXPECT_EQ(asked.exitCode, 0) << asked.err;
  EXPECT_EQ(found.out, asked.out);
  // An offset given is taken as it stands: the program's start is no payload.
  const plat::testing::HostToolRun wrong =
      plat::testing::runHostTool({PACK_TOOL_PATH, "--list=" + m.program, "--offset=0"});
  EXPECT_NE(wrong.exitCode, 0) << wrong.out;

  struct Case {
    const char* argument;
    int exitCode;
    bool usageOnStandardOutput;
  } cases[] = {{"--help", 0, true}, {"-h", 0, true}, {"--no-such-switch", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const plat::testing::HostToolRun run = plat::testing::runHostTool({PACK_TOOL_PATH, c.argument});
    EXPECT_EQ(run.exitCode, c.exitCode);
    const std::string& usage = c.usageOnStandardOutput ? run.out : run.err;
    EXPECT_EQ(usage.rfind("usage: installer_pack", 0), 0u) << run.out << run.err;
    EXPECT_NE(usage.find("installer_pack --help\n"), std::string::npos) << usage;
  }
}

}  // namespace
