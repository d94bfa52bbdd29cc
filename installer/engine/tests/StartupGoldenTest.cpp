// The harness's start-up run: the variables listing of a script whose defaults come from the
// registry (a .reg fixture), saved answers (config.xml), -VARIABLE_ arguments and the environment,
// compared byte for byte with the golden file. To accept a deliberate change, run the harness with
// the arguments below and review the difference.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/Env.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

std::string readGolden(const std::string& name) {
  std::ifstream in(std::string(ENGINE_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(EngineStartupGolden, VariablesListingFromEverySource) {
  plat::testing::ScopedMachineRoot root;
  plat::setEnv("TARN_HARNESS_ENV", "from the environment");
  const std::string dir = ENGINE_GOLDEN_DIR;
  std::vector<std::string> argv{plat::toWindowsPath(ENGINE_HARNESS_PATH),
                                "--reg",
                                dir + "/startup.reg",
                                "--config",
                                dir + "/startup-config.xml",
                                "--startup",
                                dir + "/startup.xml",
                                "--",
                                "-MODE=lite",
                                "-VARIABLE_INSTALLDIR=D:\\Tarn",
                                "-VARIABLE_EXTRA=cli",
                                "-VARIABLE_INSTALLDIR=E:\\ignored"};
  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess child;
  ASSERT_TRUE(plat::spawnProcess(argv, options, child));
  int exitCode = -1;
  ASSERT_TRUE(plat::waitProcess(child, 60000, &exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(child.output(), readGolden("startup.out"));
  plat::setEnv("TARN_HARNESS_ENV", "");
}

}  // namespace
