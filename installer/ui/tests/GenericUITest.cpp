// The common part of the front ends: the input provider chosen by the mode word, and the
// ignore-errors flag.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plat/testing/ScopedMachineRoot.h"
#include "ui/GenericUI.h"
#include "ui/console/Automated.h"
#include "ui/console/User.h"

namespace {

// GenericUI with the interface's remaining operations doing nothing.
class TestUI : public GenericUI {
 public:
  // Passes both flags on in the same order, uninstall first and then ignoreErrors; the last test
  // depends on that order.
  TestUI(int uninstall, int ignoreErrors) : GenericUI(uninstall, ignoreErrors) {}
  int run() override { return 0; }
  int end() override { return 0; }
  int showDialog(int) override { return 0; }
  int showSubDialog(int, int) override { return 0; }
  int updateButtonsFromState(int, int) override { return 0; }
  int refreshDialog(int, int, int, bool) override { return 0; }
  int reloadFields(int, int) override { return 0; }
  int updateElementVisibility() override { return 0; }
  void showElements(int, int, bool) override {}
  int leaveDialog(int) override { return 0; }
  int leaveSubDialog(int, int) override { return 0; }
  int storeDialogFields(int) override { return 0; }
  int storeSubDialogFields(int, int) override { return 0; }
  int clearTasks() override { return 0; }
  int closeSubDialog() override { return 0; }
  int retainElement(const char*) override { return 0; }
  int confirmCancel() override { return 0; }
  int enableButtons(bool) override { return 0; }
  void pumpEvents() override {}
  int setOverallProgress(int) override { return 0; }
  int setCurrentProgress(int) override { return 0; }
  int setStatusText(const char*) override { return 0; }
  int pumpEventsNow() override { return 0; }
  int addLogLine(const char*, bool) override { return 0; }
  void clearLog() override {}
  int messageBox(const char*, int) override { return 0; }
  int isGraphical() override { return 0; }
  int setTaskState(const char*, const char*, int) override { return 0; }
};

// The first two kinds are both a User provider and differ only in what skipsFinish() answers;
// kAutomated is a separate class.
enum class Kind { kUser, kUserSkippingFinish, kAutomated };

// One row of the table: the word handed in, the provider expected back and the expected value of
// the flag.
struct WordCase {
  const char* word;
  Kind kind;
  bool automated;  // the flag written (or left false)
};

// Runs each word through createInputProvider and checks three results: the return value 0, the
// automated flag, and the dynamic type of the provider. A word that cannot be used still returns
// 0, so the return value alone does not tell the cases apart.
TEST(UiGenericUI, TheModeWordPicksTheInputProvider) {
  plat::testing::ScopedMachineRoot root;
  std::ofstream(root.hostPath("C:\\config.xml")) << "<Config><DefValues/></Config>";
  const WordCase cases[] = {
      {"uninstall", Kind::kUserSkippingFinish, false},
      {"autoUninstall", Kind::kAutomated, true},
      {"autoInstall", Kind::kAutomated, true},
      {"", Kind::kUser, false},
      {"C:\\config.xml", Kind::kAutomated, true},
      // A missing file, or a word that differs from a mode word only in letter case, is a path
      // that cannot be used: the user answers.
      {"C:\\missing.xml", Kind::kUser, false},
      {"AutoInstall", Kind::kUser, false},
  };
  for (const WordCase& c : cases) {
    // A new object for each row, so that a provider left by an earlier word cannot satisfy the
    // checks of the next one.
    TestUI ui(0, 0);
    // Starts as false, so a row that expects false passes whether the call writes false or leaves
    // the flag alone.
    bool automated = false;
    // Keeps what the call prints out of the test output; the text is dropped here and checked for
    // a missing file in the next test.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ui.createInputProvider(c.word, &automated), 0) << c.word;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(automated, c.automated) << c.word;
    InputProvider* provider = ui.inputProvider();
    ASSERT_NE(provider, nullptr);
    if (c.kind == Kind::kAutomated) {
      EXPECT_NE(dynamic_cast<Automated*>(provider), nullptr) << c.word;
    } else {
      auto* user = dynamic_cast<User*>(provider);
      // An assertion rather than an expectation, because the pointer is dereferenced on the next
      // line.
      ASSERT_NE(user, nullptr) << c.word;
      // One comparison covers both user kinds: true is expected for "uninstall", false for the
      // empty word and the unusable paths.
      EXPECT_EQ(user->skipsFinish(), c.kind == Kind::kUserSkippingFinish) << c.word;
    }
  }
}

TEST(UiGenericUI, AMissingConfigurationFileIsToldAndTheUserAnswers) {
  plat::testing::ScopedMachineRoot root;
  TestUI ui(0, 0);
  bool automated = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ui.createInputProvider("C:\\nowhere\\config.xml", &automated), 0);
  // The whole output is compared, so the path as given, the quotes and the closing line break all
  // count, and any further output would fail the test.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "The file \"C:\\nowhere\\config.xml\" does not exist! Please specify existing "
            "file!\n");
  EXPECT_FALSE(automated);
  EXPECT_NE(dynamic_cast<User*>(ui.inputProvider()), nullptr);
}

// The two arguments always differ, so a swap would show: (0, 1) must give ignoreErrors 1, while
// (1, 0) must give ignoreErrors 0 and uninstallFlag 1. The engine and the provider are null on a
// new object.
TEST(UiGenericUI, IgnoreErrorsIsTheFlagOfTheCommandLine) {
  EXPECT_EQ(TestUI(0, 1).ignoreErrors(), 1);
  EXPECT_EQ(TestUI(1, 0).ignoreErrors(), 0);
  EXPECT_EQ(TestUI(1, 0).uninstallFlag(), 1);
  EXPECT_EQ(TestUI(1, 0).engine(), nullptr);
  EXPECT_EQ(TestUI(1, 0).inputProvider(), nullptr);
}

}  // namespace
