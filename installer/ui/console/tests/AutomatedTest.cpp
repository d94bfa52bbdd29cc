// The unattended input provider: the configuration file it accepts, the answers it gives and its
// final message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ScopedConsoleIo.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "ui/console/Automated.h"

namespace {

// The file must be whole XML and also hold a DefValues element: other.xml is well formed but has
// none, so it is refused like plain text. DefValues may sit below another element (good.xml) or be
// the root itself, even without values (empty.xml).
TEST(ConsoleAutomated, TheConfigurationFileMustExistAndHoldDefValues) {
  plat::testing::ScopedMachineRoot root;
  std::ofstream(root.hostPath("C:\\good.xml")) << "<Config><DefValues><Value Name=\"A\">1</Value>"
                                                  "</DefValues></Config>";
  std::ofstream(root.hostPath("C:\\other.xml")) << "<Config><Values/></Config>";
  std::ofstream(root.hostPath("C:\\text.xml")) << "not xml at all";
  // Saved answers whose writing stopped half way: in a value's attribute, before the root's end.
  std::ofstream(root.hostPath("C:\\cut.xml")) << "<DefValues><Value Name=\"A\" DataType=\"lit";
  std::ofstream(root.hostPath("C:\\open.xml")) << "<DefValues><Value Name=\"A\">1</Value>\r\n";
  std::ofstream(root.hostPath("C:\\empty.xml")) << "<DefValues/>\r\n";
  // A whole file that declares its document type (an internal subset with a '>' inside).
  std::ofstream(root.hostPath("C:\\doctype.xml"))
      << "<?xml version=\"1.0\"?>\r\n<!DOCTYPE DefValues [<!ENTITY dir \"C:\\Tarn\">]>\r\n"
         "<DefValues><Value Name=\"A\">1</Value></DefValues>\r\n";
  struct Case {
    const char* path;
    int result;
    const char* message;
  };
  // An empty path means no configuration file, which is accepted silently. A missing file and an
  // unusable one get different messages, and both make init return 0.
  const Case cases[] = {
      {"", 1, ""},
      {"C:\\good.xml", 1, ""},
      {"C:\\missing.xml", 0,
       "The file \"C:\\missing.xml\" does not exist! Please specify existing file!\n"},
      {"C:\\other.xml", 0,
       "The file \"C:\\other.xml\" is not a propper XML installation config file. The "
       "installation can not continue!\n"},
      {"C:\\text.xml", 0,
       "The file \"C:\\text.xml\" is not a propper XML installation config file. The "
       "installation can not continue!\n"},
      {"C:\\cut.xml", 0,
       "The file \"C:\\cut.xml\" is not a propper XML installation config file. The "
       "installation can not continue!\n"},
      {"C:\\open.xml", 0,
       "The file \"C:\\open.xml\" is not a propper XML installation config file. The "
       "installation can not continue!\n"},
      {"C:\\empty.xml", 1, ""},
      {"C:\\doctype.xml", 1, ""},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so that the output compared below holds this case's message
    // alone.
    ScopedConsoleIo io("");
    Automated automated(c.path, false);
    EXPECT_EQ(automated.init(), c.result) << c.path;
    EXPECT_EQ(io.output(), c.message) << c.path;
  }
}

// Standard input stays open with nothing typed, so a provider that read from it would hang here
// instead of meeting the end of input.
TEST(ConsoleAutomated, AnswersWithWhatEachQuestionAlreadyHasAndNeverWaits) {
  ScopedConsoleIo io("", ScopedConsoleIo::Input::kStaysOpen);
  Automated automated(nullptr, false);
  // Room for four characters and the terminating zero, so "current" is cut to "curr".
  char answer[5];
  EXPECT_EQ(automated.askString("Q", answer, sizeof answer, "current", "default", true), 1);
  EXPECT_STREQ(answer, "curr");
  EXPECT_EQ(automated.askString("Q", answer, sizeof answer, "", "default", true), 1);
  EXPECT_STREQ(answer, "");  // the default is not used
  // The default comes back unchanged, even -1, which stands for no answer.
  EXPECT_EQ(automated.askYesNo("Q", 1, "a", "b", 0, 0), 1);
  EXPECT_EQ(automated.askYesNo("Q", -1, "a", "b", 0, 0), -1);
  // No label is added to the list, yet index 3 is returned as given.
  PArray<TUtils::CharString> choices(4);
  EXPECT_EQ(automated.askChoice("Q", 3, choices, nullptr), 3);
  automated.promptAndWait("not shown");
  automated.pause("shown");
  automated.abort();
  // Only the text of pause is printed, without the line that asks for Enter; the questions,
  // promptAndWait and abort print nothing.
  EXPECT_EQ(io.output(), "shown");
}

// Install or uninstall is fixed by the constructor, success or failure by the argument of finish.
// The result is 1 even after an error, so it says nothing about the run.
TEST(ConsoleAutomated, TheFinalMessageSaysInstallOrUninstallAndWhetherItFailed) {
  struct Case {
    bool uninstall;
    bool error;
    const char* message;
  };
  const Case cases[] = {
      {false, false, "Automatic installation was successful!\n"},
      {true, false, "Automatic uninstallation was successful!\n"},
      {false, true, "The automatic installer has encountered an ERROR!\n"},
      {true, true, "The automatic uninstaller has encountered an ERROR!\n"},
  };
  for (const Case& c : cases) {
    ScopedConsoleIo io("");
    Automated automated(nullptr, c.uninstall);
    EXPECT_EQ(automated.finish(c.error), 1);
    EXPECT_EQ(io.output(), c.message);
  }
}

}  // namespace
