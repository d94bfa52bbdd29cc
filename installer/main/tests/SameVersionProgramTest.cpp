// The product installed again over the same version, whose script removes the installed product
// first: the files the new installation would write again unchanged stay where they are (neither
// deleted nor written: the same file, untouched since), the user's loader it installed over among
// them (BackupExisting: the user's saved copy goes on into the new backup file), the new
// installation owns them and the folders that hold them, so that its uninstallation leaves the
// machine as it was before the first installation (the user's own loader back); and a revert of
// that installation leaves the earlier one whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "KillPointRig.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

namespace fs = std::filesystem;
using namespace killpoints;

namespace {

// The product's files that the installation writes as the payload holds them (its settings file is
// expanded, the uninstall copy of the script saved and replaced: both are written again), and the
// loader it installs over the user's own.
const char* const kKeptFiles[] = {
    "C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins\\tarn_loader.rb",
    "C:\\Program Files\\Tarn\\bin\\TarnRender.dll",
    "C:\\Program Files\\Tarn\\bin\\tarncmd.exe",
    "C:\\Program Files\\Tarn\\docs\\readme.txt",
    "C:\\Program Files\\Tarn\\docs\\licence.txt",
    "C:\\Program Files\\Tarn\\shaders\\glsl\\basic.vert",
    "C:\\Program Files\\Tarn\\shaders\\glsl\\basic.frag",
};

// Which file a path is, and when its bytes last changed: equal only for a file left untouched.
std::string identityOf(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return "missing";
  return std::to_string(st.st_ino) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

std::map<std::string, std::string> identities(const std::string& root) {
  std::map<std::string, std::string> all;
  for (const char* path : kKeptFiles) all[path] = identityOf(inRoot(root, path));
  return all;
}

class SameVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = work_.file("setup");
    packSample(Sample::Product, setup_);
    if (HasFatalFailure()) return;
    root_ = work_.file("root");
    fs::create_directories(root_);
    prepareMachine(root_, Sample::Product);
    if (HasFatalFailure()) return;
    before_ = takeMachineState(root_, setup_);
    const ProgramRun first = runInRoot(root_, {setup_, "-gui=0", "-auto"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    kept_ = identities(root_);
  }

  plat::testing::ScopedTempFolder work_{"same-version"};
  std::string setup_, root_;
  MachineState before_;
  std::map<std::string, std::string> kept_;
};

TEST_F(SameVersion, TheFilesStayUntouchedAndTheUninstallationLeavesTheMachineAsBefore) {
  const ProgramRun again = runInRoot(root_, {setup_, "-gui=0", "-auto"});
  ASSERT_EQ(again.exitCode, 0) << again.output;
  for (const char* path : kKeptFiles) {
    EXPECT_NE(again.output.find(std::string("Keep ") + path), std::string::npos) << again.output;
  }
  EXPECT_EQ(identities(root_), kept_) << again.output;

  const SampleFacts facts = factsOf(Sample::Product);
  const ProgramRun removed = runInRoot(
      root_, {setup_, "-uninstallFile=" + facts.log, "-uninstallApp=" + facts.app, "-gui=0"});
  ASSERT_EQ(removed.exitCode, 0) << removed.output;
  EXPECT_EQ(stateDifference(before_, takeMachineState(root_, setup_)), "") << removed.output;
}

// The same version with one more file, whose folder cannot be made (a file of the user's stands
// where it would be): the installation fails after it removed the earlier one (keeping its files)
// and is reverted. The earlier installation is back whole: its files, its log and backup file, its
// registration; its uninstallation then leaves the machine as before.
TEST_F(SameVersion, ARevertOfItLeavesTheEarlierInstallationWhole) {
  const SampleFacts facts = factsOf(Sample::Product);
  const std::string sample = work_.file("sample");
  copyFolder(facts.folder, sample);
  std::string script = readHostFile(sample + "/install.xml");
  const std::string anchor = "    <FN Dest=\"[INSTALLDIR]\\docs\">files/docs/licence.txt</FN>\n";
  const size_t at = script.find(anchor);
  ASSERT_NE(at, std::string::npos);
  script.insert(at + anchor.size(),
                "    <FN Dest=\"C:\\Blocked\\sub\">files/docs/licence.txt</FN>\n");
  { std::ofstream(sample + "/install.xml", std::ios::binary | std::ios::trunc) << script; }
  const std::string blocked = work_.file("setup-blocked");
  const plat::testing::HostToolRun packed = plat::testing::runHostTool(
      {PACK_TOOL_PATH, "--out=" + blocked, "--installer=" + std::string(INSTALLER_PATH),
       sample + "/install.xml"},
      "", 120000);
  ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
  { std::ofstream(inRoot(root_, "C:\\Blocked"), std::ios::binary) << "the user's own file\n"; }
  const MachineState withBlock = takeMachineState(root_, setup_);

  const ProgramRun failed = runInRoot(root_, {blocked, "-gui=0", "-auto"});
  EXPECT_NE(failed.exitCode, 0) << failed.output;
  EXPECT_NE(failed.output.find("Keep C:\\Program Files\\Tarn\\docs\\readme.txt"), std::string::npos)
      << failed.output;
  EXPECT_EQ(stateDifference(withBlock, takeMachineState(root_, setup_)), "") << failed.output;

  fs::remove(inRoot(root_, "C:\\Blocked"));
  const ProgramRun removed = runInRoot(
      root_, {setup_, "-uninstallFile=" + facts.log, "-uninstallApp=" + facts.app, "-gui=0"});
  ASSERT_EQ(removed.exitCode, 0) << removed.output;
  EXPECT_EQ(stateDifference(before_, takeMachineState(root_, setup_)), "") << removed.output;
}

}  // namespace
