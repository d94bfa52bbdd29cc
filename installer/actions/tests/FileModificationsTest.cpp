// The copy step's text-file edits: lines added after an anchor in another program's file and
// removed again by the uninstallation; applied twice and undone once; lines the user changed stay;
// a rewrite that fails leaves the file as it was.
#include <gtest/gtest.h>

#include <string>

#include "ActionsTestSupport.h"
#include "plat/DiskSpace.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const char kTarget[] = "C:\\Host App\\loader.txt";
const char kActionLog[] = "C:\\Program Files\\Fixture App\\uninstall\\install.log";
const char kOriginal[] = "first\r\nanchor\r\nlast\r\n";

// The fixture product with a ModifyFiles section (and one whose condition never holds); the
// target and the specification are written into the machine.
std::string product(const plat::testing::ScopedTempFolder& temp) {
  writeMachineFile(kTarget, kOriginal);
  writeMachineFile("C:\\Specs\\add.mod", "1\nanchor\n2\nadded one\nadded two\n");
  const std::string edits =
      "<ModifyFiles>"
      "<File Path=\"[HOSTDIR]\\\\loader.txt\" Command=\"addafter\">C:\\Specs\\\\add.mod</File>"
      "<File Path=\"[HOSTDIR]\\loader.txt\" Command=\"Replace\">C:\\Specs\\add.mod</File>"
      "</ModifyFiles>"
      "<ModifyFiles Condition=\"[WITH_EXTRAS]==5\">"
      "<File Path=\"[HOSTDIR]\\loader.txt\" Command=\"AddAfter\">C:\\Specs\\add.mod</File>"
      "</ModifyFiles>";
  return packProduct(temp, copyFixtureProduct(temp, {{"</QuillGroupInstallation>",
                                                      edits + "</QuillGroupInstallation>"}}));
}

int install(const std::string& payload, bool keepPrevious = false) {
  EngineRun run;
  return run.install(payload, [&] {
    // Without removing the installation before (ShouldUninstall off), the edit is made again.
    if (keepPrevious) run.engine.setVariable("SHOULD_UNINSTALL", "0");
    return run.walk();
  });
}

int uninstall() {
  EngineRun run;
  return run.uninstall(kActionLog, [&] { return run.walk(); });
}

TEST(ActionsFileModifications, LinesAddedAfterTheAnchorAreRemovedByTheUninstallation) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("modify");
  const std::string payload = product(temp);
  ASSERT_EQ(install(payload), 0);
  EXPECT_EQ(readMachineFile(kTarget), "first\r\nanchor\r\nadded one\r\nadded two\r\nlast\r\n");
  EXPECT_NE(readMachineFile(kActionLog)
                .find("MODIFYFILE\tADDAFTER\tC:\\Host App\\loader.txt\tC:\\Specs\\add.mod\r\n"),
            std::string::npos);

  // Applied a second time, the lines are there twice; the log of the second installation carries
  // the first one's edit forward, and each undo removes one copy after the anchor.
  ASSERT_EQ(install(payload, true), 0);
  EXPECT_EQ(readMachineFile(kTarget),
            "first\r\nanchor\r\nadded one\r\nadded two\r\nadded one\r\nadded two\r\nlast\r\n");
  EXPECT_EQ(uninstall(), 0);
  EXPECT_EQ(readMachineFile(kTarget), kOriginal);
}

TEST(ActionsFileModifications, LinesTheUserChangedStay) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("modify");
  ASSERT_EQ(install(product(temp)), 0);
  const std::string edited = "first\r\nanchor\r\nadded ONE\r\nadded two\r\nlast\r\n";
  writeMachineFile(kTarget, edited);
  EXPECT_EQ(uninstall(), 0);
  EXPECT_EQ(readMachineFile(kTarget), edited);
}

// The disk is full while the files are edited: the edit fails the installation, the file keeps its
// content and no record names the edit.
TEST(ActionsFileModifications, AFailedRewriteKeepsTheOriginal) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("modify");
  const std::string payload = product(temp);
  EngineRun run;
  run.engine.stage = [&run](int bit) {
    plat::setSimulatedDiskSpace(bit == Wini::kStageFileModifications ? 4 : -1);
    return run.engine.runOwnStage(bit, &run.ui);
  };
  run.install(payload, [&] {
    run.walk();
    return 0;
  });
  plat::setSimulatedDiskSpace(-1);
  EXPECT_TRUE(run.log.hasLineContaining("ERROR: Modifying files: \"C:\\Host App\\loader.txt\""));
  EXPECT_TRUE(run.log.hasLineContaining("ERROR: Encountered an error during Modifying files"));
  EXPECT_EQ(readMachineFile(kTarget), kOriginal);
}

}  // namespace
