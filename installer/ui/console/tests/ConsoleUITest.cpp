// The console front end on a scripted engine: the banner, the dialog texts and their progress,
// texts from the payload as markup or RTF, field questions and their triggers, message boxes,
// cancel requests, status and log lines, and whole runs.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ConsoleFixture.h"
#include "tutils/TerminalPrint.h"
#include "engine/DialogSpec.h"
#include "plat/DebugOutput.h"
#include "plat/testing/Utf16Bytes.h"

namespace {

// The text line is padded to the 31 columns of the star lines. The uninstaller's banner has a
// longer word and fewer blanks, so its test spells it out.
const char kBanner[] =
    "*******************************\n"
    "* Quill Group installer       *\n"
    "*******************************\n";

// Builds one dialog element for a script; the attributes, if there are some, go after a blank in
// the opening tag. For example dialog("Done", "x", "Special=\"Finish\"") gives <Done
// Special="Finish">x</Done>. Nothing is escaped, so the body can hold nested elements.
std::string dialog(const std::string& name, const std::string& body,
                   const std::string& attributes = "") {
  return "<" + name + (attributes.empty() ? "" : " " + attributes) + ">" + body + "</" + name + ">";
}

TEST(ConsoleUI, TheBannerAndTheTextsWhoseConditionHolds) {
  // X is 0, so the condition [X]==1 of the second text fails and "hidden" must not appear. The
  // image between the texts leaves no line on the console either, which is why only Hello and
  // World are expected.
  const std::string script =
      ScriptedEngine::script(dialog("First",
                                    "<Text x=\"0\" y=\"0\" Name=\"a\">Hello</Text><Text x=\"0\" "
                                    "y=\"0\" Name=\"b\" Condition=\"[X]==1\">hidden</Text>"
                                    "<Image x=\"0\" y=\"0\" Name=\"i\">pic</Image><Text x=\"0\" "
                                    "y=\"0\" Name=\"c\">World</Text>"),
                             "<Value Name=\"X\" DataType=\"value\">0</Value>");
  {
    ConsoleFixture f;
    f.load(script);
    f.start("autoInstall");
    f.console->showDialog(0);
    EXPECT_EQ(f.output(), std::string(kBanner) + "Hello\nWorld\n");
  }
  {
    ConsoleFixture f;
    f.load(script);
    // The last argument is the uninstall flag: it changes the banner's wording, while the dialog's
    // texts stay the same.
    f.start("autoUninstall", "", 0, 1);
    f.console->showDialog(0);
    EXPECT_EQ(f.output(),
              "*******************************\n* Quill Group uninstaller     *\n"
              "*******************************\nHello\nWorld\n");
  }
  {
    // Quiet: no banner, and texts only for a dialog that carries a run-time condition.
    ConsoleFixture f;
    f.load(script);
    f.start("autoInstall", "", 1);
    f.console->showDialog(0);
    EXPECT_EQ(f.output(), "");
    f.engine.dialogs.at(0).conditionRef.reset(new FixedCondition(1));
    f.console->showSubDialog(0, -1);
    EXPECT_EQ(f.output(), "Hello\nWorld\n");
  }
}

TEST(ConsoleUI, PayloadTextsAreShownAsMarkupOrRtfAfterTheirPrompt) {
  ConsoleFixture f;
  // Six controls, four of them shown: the markup, the RTF, the missing file (as a notice) and the
  // plain text with the markup word. The plain text without that word and the one whose condition
  // fails give neither output nor a prompt. The odd case of "quillMARKDOWN" checks that the word
  // is matched whatever its case.
  f.load(ScriptedEngine::script(
      dialog("Licence",
             "<RichEditText x=\"0\" y=\"0\" Name=\"m\" "
             "Details=\"quillMARKDOWN\">terms.md</RichEditText>"
             "<RichEditText x=\"0\" y=\"0\" Name=\"r\">terms.rtf</RichEditText>"
             "<RichEditText x=\"0\" y=\"0\" Name=\"x\">missing.rtf</RichEditText>"
             "<PlainEditText x=\"0\" y=\"0\" Name=\"p\" "
             "Details=\"QuillMarkdown\">terms.md</PlainEditText>"
             "<PlainEditText x=\"0\" y=\"0\" Name=\"q\">terms.md</PlainEditText>"
             "<RichEditText x=\"0\" y=\"0\" Name=\"off\" "
             "Condition=\"[X]==1\">terms.rtf</RichEditText>"),
      "<Value Name=\"X\" DataType=\"value\">0</Value>"));
  f.engine.payload["terms.md"] = "# Terms\n\n- Read *this*.";
  // The font table must not leak "Arial" into the output, and the escaped byte E9 must come out as
  // the two UTF-8 bytes C3 A9.
  f.engine.payload["terms.rtf"] = "{\\rtf1{\\fonttbl{\\f0 Arial;}}Caf\\'e9 \\b ok\\b0\\par}";
  ScriptedProvider& provider = f.startScripted();
  f.console->showSubDialog(0, -1);
  // A text missing from the payload is not left out without a word.
  EXPECT_EQ(f.output(),
            "Terms\n\n\n- Read this.\n\n"
            "Caf\xC3\xA9 ok\n\n"
            "This text cannot be shown: it is missing or damaged.\n"
            "Terms\n\n\n- Read this.\n\n");
  // One prompt for each text shown, the notice for the missing file included.
  const std::vector<std::string> prompts(4, "prompt Press Enter to continue...");
  EXPECT_EQ(provider.asked, prompts);
}

using plat::testing::utf16Bytes;

TEST(ConsoleUI, PayloadTextsMarkedByTheirEditorAreReadInTheirEncoding) {
  // One payload and what the console must print for it, always in UTF-8 and without the encoding
  // mark. An empty details string leaves the text to be read as RTF.
  struct Case {
    const char* what;
    const char* details;
    std::string payload;
    const char* shown;
  };
  // The UTF-16 markup mixes Cyrillic, Greek, a Chinese character and U+1F600, which takes two
  // UTF-16 units and must come out as the single four-byte sequence F0 9F 98 80. Its carriage
  // returns must not reach the output. The UTF-16 RTF case holds both an escaped byte and a
  // character written directly, and both must survive.
  const Case cases[] = {
      {"markup in UTF-8 with its mark", "QuillMarkdown", "\xEF\xBB\xBF# Terms\n\n- Read *this*.",
       "Terms\n\n\n- Read this.\n\n"},
      {"markup in UTF-16 with Windows line ends", "QuillMarkdown",
       utf16Bytes(u"# \u0423\u0441\u043B\u043E\u0432\u0438\u044F\r\n\r\n- \u03B1 *\u4E2D*"
                  u"\U0001F600.\r\n"),
       "\xD0\xA3\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x8F\n\n\n- \xCE\xB1 "
       "\xE4\xB8\xAD\xF0\x9F\x98\x80.\n\n"},
      {"markup in big-endian UTF-16", "QuillMarkdown", utf16Bytes(u"Caf\u00E9", true),
       "Caf\xC3\xA9\n"},
      {"RTF in UTF-8 with its mark", "", "\xEF\xBB\xBF{\\rtf1 Caf\\'e9\\par}", "Caf\xC3\xA9\n\n"},
      {"RTF in UTF-16", "", utf16Bytes(u"{\\rtf1 Caf\\'e9 \u0436\\par}"),
       "Caf\xC3\xA9 \xD0\xB6\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleFixture f;
    f.load(ScriptedEngine::script(
        dialog("Licence", std::string("<RichEditText x=\"0\" y=\"0\" Name=\"m\" Details=\"") +
                              c.details + "\">terms</RichEditText>")));
    f.engine.payload["terms"] = c.payload;
    f.startScripted();
    f.console->showSubDialog(0, -1);
    EXPECT_EQ(f.output(), c.shown);
  }
}

// An RTF text the reader cannot read whole is shown as far as it was read, with a line saying
// that the rest cannot be shown, and reported to the debug output.
TEST(ConsoleUI, AnUnreadableRtfTextShowsWhatWasReadAndSaysSo) {
  ConsoleFixture f;
  f.load(ScriptedEngine::script(
      dialog("Licence",
             "<RichEditText x=\"0\" y=\"0\" Name=\"r\">bad.rtf</RichEditText><Text x=\"0\" y=\"0\" "
             "Name=\"t\">after"
             "</Text>")));
  // The first brace already closes the document, so the second one closes nothing. By then "x" has
  // been read, so it is shown ahead of the notice, and the control after it still gets its turn.
  f.engine.payload["bad.rtf"] = "{\\rtf1 x}}";
  std::string debug;
  plat::setDebugOutputCapture([&debug](std::string_view text) { debug += text; });
  ScriptedProvider& provider = f.startScripted();
  f.console->showSubDialog(0, -1);
  // The capture writes to the local string debug through a reference, so it has to be removed
  // before that string goes out of scope.
  plat::setDebugOutputCapture(nullptr);
  const std::string shown =
      "x\nThe rest of this text cannot be shown: it is damaged or cut short.\nafter\n";
  EXPECT_EQ(f.output(), shown);
  EXPECT_NE(debug.find("WARNING: The RTF text \"bad.rtf\" cannot be read"), std::string::npos)
      << debug;
  // It counts as handled: a second showing of the dialog starts after both controls.
  provider.asked.clear();
  f.console->showSubDialog(0, -1);
  EXPECT_TRUE(provider.asked.empty());
  EXPECT_EQ(f.output(), shown);
}

TEST(ConsoleUI, ASecondShowingContinuesAfterTheControlsHandled) {
  ConsoleFixture f;
  // The controls in order are q, a, b, c and the button. The first showing prints a and c, because
  // q lacks the markup word and b's condition fails while SHOW is 0.
  f.load(ScriptedEngine::script(
      dialog("First",
             "<PlainEditText x=\"0\" y=\"0\" Name=\"q\">never.md</PlainEditText><Text x=\"0\" "
             "y=\"0\" Name=\"a\">a</Text>"
             "<Text x=\"0\" y=\"0\" Name=\"b\" Condition=\"[SHOW]==1\">b</Text><Text x=\"0\" "
             "y=\"0\" Name=\"c\">c</Text>"
             "<Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button>") +
          dialog("Second", ""),
      "<Value Name=\"SHOW\" DataType=\"value\">0</Value>"));
  f.startScripted();
  f.console->showSubDialog(0, -1);
  EXPECT_EQ(f.output(), "a\nc\n");
  // Two controls were handled: the plain text without the markup word and the text skipped for
  // its condition do not count, so the next showing starts at the third control.
  f.engine.setVariable("SHOW", "1");
  // Counting from zero, the third control is b, which SHOW now lets through. This showing
  // therefore adds b and c: c appears a second time and a does not. The captured output grows over
  // the whole test, so each expectation repeats what came before.
  f.console->showSubDialog(0, -1);
  EXPECT_EQ(f.output(), "a\nc\nb\nc\n");
  // Another dialog in between starts the walk again.
  f.console->showSubDialog(1, -1);
  // SHOW is still 1, so the walk from the first control now gives a, b and c.
  f.console->showSubDialog(0, -1);
  EXPECT_EQ(f.output(), "a\nc\nb\nc\na\nb\nc\n");
}

TEST(ConsoleUI, AFieldThatFeedsADynamicTriggerRunsItBeforeTheNextQuestion) {
  // EXTRAS feeds both the condition of the Name question and the value the trigger writes into
  // NAME, so the outcome depends on the trigger running between the two questions. The
  // InstallParameter field is never asked.
  const std::string script = ScriptedEngine::script(
      dialog("Options",
             "<Field Type=\"CheckBox\" Label=\"Extras\">EXTRAS</Field>"
             "<Field Type=\"EditBox\" Label=\"Name\" Condition=\"[EXTRAS]==1\">NAME</Field>"
             "<Field Type=\"InstallParameter\" Label=\"Summary\">SUMMARY</Field>"
             "<Trigger EvaluateOn=\"Dynamic\" Type=\"VarChange\" Variable=\"NAME\" "
             "Value=\"chosen [EXTRAS]\"/>"),
      "<Value Name=\"EXTRAS\" DataType=\"value\">0</Value>"
      "<Value Name=\"NAME\" DataType=\"value\">none</Value>");
  // The answer is the index of the word chosen from no/yes. With 1, the trigger sets NAME to
  // "chosen 1", the Name question offers that as its current value, and the typed text replaces it
  // with its outer blanks removed. With 0, the Name question is skipped, but the trigger has still
  // run and NAME ends as "chosen 0".
  for (int answer : {1, 0}) {
    ConsoleFixture f;
    f.load(script);
    ScriptedProvider& provider = f.startScripted();
    provider.yesNo = answer;
    provider.answers = {"  typed  "};
    EXPECT_EQ(f.console->askDialogFields(0), 0);
    if (answer == 1) {
      EXPECT_EQ(provider.asked, (std::vector<std::string>{"yesno Extras no/yes default 0",
                                                          "string Name [chosen 1]"}));
      EXPECT_EQ(f.variable("NAME"), "typed");
    } else {
      EXPECT_EQ(provider.asked, (std::vector<std::string>{"yesno Extras no/yes default 0"}));
      EXPECT_EQ(f.variable("NAME"), "chosen 0");
    }
    EXPECT_EQ(f.variable("EXTRAS"), std::to_string(answer));
  }
}

TEST(ConsoleUI, MessageBoxesAskByKind) {
  ConsoleFixture f;
  f.load(ScriptedEngine::script(dialog("First", "")));
  ScriptedProvider& provider = f.startScripted();
  // yesNo is the index of the word chosen: 0 stands for OK or yes and gives the result 1, while 1
  // stands for Cancel or no and gives 0.
  provider.yesNo = 0;
  EXPECT_EQ(f.console->messageBox("Retry?", 0), 1);
  EXPECT_EQ(f.console->messageBox("Sure?", 2), 1);
  provider.yesNo = 1;
  EXPECT_EQ(f.console->messageBox("Retry?", 0), 0);
  EXPECT_EQ(f.console->messageBox("Sure?", 2), 0);
  provider.yesNo = -1;  // aborted: nothing was accepted
  EXPECT_EQ(f.console->messageBox("Retry?", 0), 0);
  EXPECT_EQ(f.console->messageBox("Sure?", 2), 0);
  // Kind 1 only pauses and returns 0. The unknown kind 7 returns 1 without asking the provider, so
  // "Odd" is missing from the recorded questions.
  EXPECT_EQ(f.console->messageBox("Note", 1), 0);
  EXPECT_EQ(f.console->messageBox("Odd", 7), 1);
  EXPECT_EQ(provider.asked,
            (std::vector<std::string>{
                "yesno Retry? OK/Cancel default 0", "yesno Sure? yes/no default 0",
                "yesno Retry? OK/Cancel default 0", "yesno Sure? yes/no default 0",
                "yesno Retry? OK/Cancel default 0", "yesno Sure? yes/no default 0", "pause Note"}));
  // One line end for each of the eight calls, the one of unknown kind included.
  EXPECT_EQ(f.output(), std::string(8, '\n'));

  ConsoleFixture quiet;
  quiet.load(ScriptedEngine::script(dialog("First", "")));
  ScriptedProvider& silent = quiet.startScripted(1);
  // This answer would mean Cancel and give 0. The result 1 with nothing recorded shows that quiet
  // mode accepts without consulting the provider.
  silent.yesNo = 1;
  EXPECT_EQ(quiet.console->messageBox("Retry?", 0), 1);
  EXPECT_TRUE(silent.asked.empty());
}

TEST(ConsoleUI, AMessageBoxAnsweredByTheEndOfInputAcceptsNothingAndAbortsTheRun) {
  ConsoleFixture f;
  f.load(ScriptedEngine::script(dialog("First", "")));
  // The empty mode word gives the provider that reads standard input, which ends at once here. The
  // end of input must not count as an Enter that takes the default, since the default is OK and
  // would give 1.
  f.start("", "");
  EXPECT_EQ(f.console->messageBox("Retry?", 0), 0);
  EXPECT_TRUE(f.engine.isAborted());
  EXPECT_NE(f.output().find("The input has ended. Aborting installation..."), std::string::npos);
}

TEST(ConsoleUI, CancelRequestsAreAnsweredByTheRunState) {
  struct Case {
    int runState;
    int result;
    const char* message;
  };
  // Run states 1 and 5 refuse the cancel, each with its own message; states 0 and 3 grant it.
  const Case cases[] = {
      {1, 0,
       "\n[CTRL-C] The installation of Tarn is running and cannot be stopped now: it will run to "
       "its end. To remove Tarn afterwards, uninstall it from the list of installed programs.\n"},
      {5, 0, "\n[CTRL-C] The installer is busy and cannot be interrupted\n"},
      {0, 1, "\n[CTRL-C] Aborting installation...\n"},
      {3, 1, "\n[CTRL-C] Aborting installation...\n"},
  };
  for (const Case& c : cases) {
    ConsoleFixture f;
    f.load(ScriptedEngine::script(dialog("First", "")));
    ScriptedProvider& provider = f.startScripted();
    f.engine.setRunState(c.runState);
    EXPECT_EQ(f.console->confirmCancel(), c.result) << c.runState;
    EXPECT_EQ(f.output(), c.message);
    // A granted cancel goes through the provider once, with yesNo left at 0, the first word. A
    // refusal only prints its message and asks nothing.
    EXPECT_EQ(provider.asked.size(), c.result == 1 ? 1u : 0u);
  }
  // A console without an engine has no run to cancel, so the request gives 0.
  ConsoleUI bare(0, 0, 0);
  EXPECT_EQ(bare.confirmCancel(), 0);
}

TEST(ConsoleUI, StatusAndLogLines) {
  ConsoleFixture f;
  f.load(ScriptedEngine::script(dialog("First", "")));
  f.start("autoInstall");
  // The line end is dropped from the stored status text, and the printed line still ends just
  // once.
  f.console->setStatusText("Copying files\n");
  EXPECT_STREQ(f.console->statusText(), "Copying files");
  f.console->addLogLine("Create C:\\x", true);
  // A null log line is accepted and prints nothing.
  f.console->addLogLine(nullptr, true);
  // Between beginStatusLine and endStatusLine a status text is stored but not printed, so
  // statusText returns "held back" although the output never shows it.
  f.console->beginStatusLine();
  f.console->setStatusText("held back");
  EXPECT_STREQ(f.console->statusText(), "held back");
  f.console->endStatusLine();
  // With the current progress at 50 the next status text is not printed either, and neither
  // progress call leaves a trace in the output.
  f.console->setCurrentProgress(50);
  f.console->setStatusText("held back too");
  f.console->setOverallProgress(100);
  // The error flag alone, with no reason given, makes end print the general failed-step line
  // before the closing error line.
  f.engine.errorFlag = 1;
  f.console->end();
  // Nothing stood on the status line: clearing it adds no line of blanks nor an empty line. The
  // failed run without a reason of its own is told as a failed step.
  EXPECT_EQ(f.output(),
            "Copying files\nCreate C:\\x\nERROR: A step of the installation failed\nThe automatic "
            "installer has encountered an ERROR!\n");

  // A line that output left open is ended before what follows.
  ConsoleFixture open;
  open.load(ScriptedEngine::script(dialog("First", "")));
  open.start("autoInstall");
  open.console->beginStatusLine();
  // Leaves the cursor behind the colon, so without an added line end the log line would be glued
  // to "Your name:".
  TUtils::printLaidOut("Your name:");
  open.console->endStatusLine();
  open.console->addLogLine("Create C:\\x", true);
  EXPECT_EQ(open.output(), "Your name:\nCreate C:\\x\n");

  ConsoleFixture quiet;
  quiet.load(ScriptedEngine::script(dialog("First", "")));
  quiet.start("autoInstall", "", 1);
  // Quiet mode drops status and log lines, but end still tells the result of the run.
  quiet.console->setStatusText("x");
  quiet.console->addLogLine("y", false);
  quiet.console->endStatusLine();
  quiet.console->end();
  EXPECT_EQ(quiet.output(), "Automatic installation was successful!\n");
}

// The first page asks for a folder; the second, marked as the finish page, only shows a text.
// "Finished." in the output therefore shows that a run got past the question.
const std::string kTwoPages =
    dialog("Folder", "<Field Type=\"Directory\" Label=\"Install into\">DIR</Field>") +
    dialog("Done", "<Text x=\"0\" y=\"0\" Name=\"t\">Finished.</Text>", "Special=\"Finish\"");
// The default is untidy on purpose of the checks below: forward slashes, a doubled one and a blank
// at the end.
const std::string kFolderDefault = "<Value Name=\"DIR\" DataType=\"value\">C:/Tarn//x </Value>";

TEST(ConsoleUI, AnUnattendedRunWalksEveryDialogWithTheDefaults) {
  ConsoleFixture f;
  f.load(ScriptedEngine::script(kTwoPages, kFolderDefault));
  // Standard input is empty here too, yet the run does not abort, because this mode takes the
  // default without asking. The folder is stored tidied: "C:/Tarn//x " becomes C:\Tarn\x, and no
  // prompt appears in the output.
  f.start("autoInstall");
  EXPECT_EQ(f.console->run(), 0);
  EXPECT_TRUE(f.engine.isFinished());
  EXPECT_EQ(f.variable("DIR"), "C:\\Tarn\\x");
  EXPECT_EQ(f.output(), std::string(kBanner) + "Finished.\n");
}

TEST(ConsoleUI, AnInteractiveRunTakesTheTypedAnswers) {
  ConsoleFixture f;
  f.load(ScriptedEngine::script(kTwoPages, kFolderDefault));
  f.start("", "D:/Other/\n");
  EXPECT_EQ(f.console->run(), 0);
  EXPECT_TRUE(f.engine.isFinished());
  // The typed slashes are turned into backslashes, and the one at the end is kept.
  EXPECT_EQ(f.variable("DIR"), "D:\\Other\\");
  // The prompt shows the default without the doubled slash and the blank, but still with forward
  // slashes. "Finished." follows the colon directly because the typed answer and its Enter are not
  // part of the captured output.
  EXPECT_EQ(f.output(), std::string(kBanner) + "Install into [C:/Tarn/x]:Finished.\n");
}

TEST(ConsoleUI, TheEndOfInputAbortsAnInteractiveRun) {
  ConsoleFixture f;
  f.load(ScriptedEngine::script(kTwoPages, kFolderDefault));
  f.start("", "");
  // The result is not checked; the engine's state tells how the run ended. It must be aborted and
  // not finished, and the second page's text must not appear.
  f.console->run();
  EXPECT_TRUE(f.engine.isAborted());
  EXPECT_FALSE(f.engine.isFinished());
  EXPECT_EQ(f.output(), std::string(kBanner) +
                            "Install into [C:/Tarn/x]:\n\nThe input has ended. Aborting "
                            "installation...\n");
}

}  // namespace
