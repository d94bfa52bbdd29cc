// tarncefapi.so as the host meets it: the names it exports, and a host written in C that loads it
// with dlopen, binds every function by name and drives a scene.
#include "plat/Paths.h"
#include "plat/Process.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names of the list file (comments and empty lines skipped).
std::vector<std::string> listedExports() {
  std::vector<std::string> names;
  std::istringstream lines(readHostFile(TARNCEF_EXPORT_LIST));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

ProgramRun runProgram(const std::vector<std::string>& argv) {
  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess child;
  ProgramRun run;
  if (!plat::spawnProcess(argv, options, child)) return run;
  if (!plat::waitProcess(child, 120000, &run.exitCode)) run.exitCode = -2;
  run.output = child.output();
  return run;
}

// A folder holding a copy of the library beside the metadata file it reads from its own folder.
class TarnCefSharedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::copy_file(TARNCEF_LIBRARY, library);
    fs::copy_file(TARNCEF_METADATA, folder.file("TarnPlugins.json"));
  }

  plat::testing::ScopedTempFolder folder{"tarncefapi-test"};
  const std::string library = folder.file("tarncefapi.so");
};

TEST_F(TarnCefSharedLibrary, ExportsEveryInterfaceFunctionAndNothingElse) {
  const ProgramRun nm = runProgram({"nm", "-D", "--defined-only", library});
  ASSERT_EQ(nm.exitCode, 0) << nm.output;
  std::set<std::string> defined;
  std::istringstream lines(nm.output);
  for (std::string address, kind, name; lines >> address >> kind >> name;) defined.insert(name);
  for (const auto& name : listedExports()) EXPECT_EQ(defined.count(name), 1u) << name;
  for (const auto& name : defined)
    EXPECT_EQ(name.rfind("TarnCef_", 0), 0u) << name << " leaks out of the library";
}

TEST_F(TarnCefSharedLibrary, ACHostBindsEveryFunctionAndDrivesAScene) {
  const ProgramRun client = runProgram(
      {plat::toWindowsPath(TARNCEF_C_CLIENT), library, TARNCEF_EXPORT_LIST, folder.path()});
  EXPECT_EQ(client.exitCode, 0) << client.output;
  // The build information varies from build to build: its forms are checked, then it is replaced.
  const std::regex buildLines(
      "build number: [0-9]+\n"
      "build hash: [0-9a-f]{7}\n"
      "build date: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] [0-9]{4}\n"
      "build time: [0-9]{2}:[0-9]{2}:[0-9]{2}\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(client.output, match, buildLines)) << client.output;
  const std::string transcript =
      std::string(match.prefix()) + "build information\n" + std::string(match.suffix());
  EXPECT_EQ(transcript, readHostFile(std::string(TARNCEF_FIXTURES) + "/c-client.txt"));
}

}  // namespace
