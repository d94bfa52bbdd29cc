// The interactive input provider: answers typed on standard input, over-long lines, hidden input,
// defaults, retries and the end of input.
#include <gtest/gtest.h>

#include <string>

#include "ScopedConsoleIo.h"
#include "ui/console/User.h"

namespace {

// One askYesNo call with its typed input and expected outcome. result is 0 for the first word, 1
// for the second and -1 when the input ends without a usable answer; defaultWord counts the same
// way, with -1 for no default.
struct YesNoCase {
  const char* input;
  int defaultWord;
  const char* first;
  const char* second;
  unsigned char caseMode;
  unsigned char prefixMode;
  int result;
  int retries;  // "Please, answer with ..." lines printed
};

TEST(ConsoleUser, YesNoAnswersFollowTheCaseAndPrefixModes) {
  // Case mode 0 takes YES for yes, while mode 1 refuses ok for OK. In these rows the beginning of
  // a word counts only with both modes at 1: O gives OK, but y under case mode 0 is asked again.
  const YesNoCase cases[] = {
      {"O\n", -1, "OK", "Cancel", 1, 1, 0, 0},
      {"OK\n", -1, "OK", "Cancel", 1, 1, 0, 0},
      {"C\n", -1, "OK", "Cancel", 1, 1, 1, 0},
      {"Canc\n", -1, "OK", "Cancel", 1, 1, 1, 0},
      {"ok\nOKAY\nCancel\n", -1, "OK", "Cancel", 1, 1, 1, 2},
      {"O\nOK\n", -1, "OK", "OK", 1, 1, -1, 2},  // both words match: unusable, then input ends
      {"YES\n", 0, "no", "yes", 0, 1, 1, 0},
      {"y\nNo\n", 0, "no", "yes", 0, 1, 0, 1},
      {"\n", 1, "no", "yes", 0, 0, 1, 0},
      {"\n\nyes\n", -1, "no", "yes", 0, 0, 1, 2},  // no default: an empty line asks again
      {"Y\nyes\n", 0, "yes", "no", 1, 0, 0, 1},
      {"y\nyes\n", 0, "yes", "no", 2, 0, -1, 2},  // another case mode never matches
  };
  for (const YesNoCase& c : cases) {
    // A new pipe for each case keeps unread lines of one case out of the next. User is declared
    // after io, so it is destroyed first, while the replaced streams are still in place.
    ScopedConsoleIo io(c.input);
    User user(false);
    EXPECT_EQ(user.askYesNo("Go on?", c.defaultWord, c.first, c.second, c.caseMode, c.prefixMode),
              c.result)
        << c.input;
    const std::string out = io.output();
    const std::string retry =
        std::string("Please, answer with ") + c.first + " or " + c.second + ": ";
    int retries = 0;
    // Each refused answer prints this line once, so the number of matches is the number of
    // refusals.
    for (size_t at = out.find(retry); at != std::string::npos; at = out.find(retry, at + 1)) {
      ++retries;
    }
    EXPECT_EQ(retries, c.retries) << c.input << "\n" << out;
  }
}

// The brackets follow the default word, not the position; without a default neither word has them.
TEST(ConsoleUser, YesNoPromptMarksTheDefault) {
  struct Case {
    int defaultWord;
    const char* prompt;
  };
  for (const Case& c :
       {Case{0, "Q ([yes] or no): "}, Case{1, "Q (yes or [no]): "}, Case{-1, "Q (yes or no): "}}) {
    ScopedConsoleIo io("\n");
    User user(false);
    user.askYesNo("Q", c.defaultWord, "yes", "no", 0, 0);
    // Only the start is compared: without a default the empty line is refused, and more text
    // follows the first prompt.
    EXPECT_EQ(io.output().substr(0, std::string(c.prompt).size()), c.prompt);
  }
}

// Default index 1 is the disabled "two", so the prompt names no default and the empty line just
// asks again. Typing 2 picks that same choice and is told why it fails; 3 is accepted and returned
// as index 2.
TEST(ConsoleUser, ChoicesWithADisabledDefault) {
  ScopedConsoleIo io("\n2\n3\n");
  User user(false);
  PArray<TUtils::CharString> choices(4);
  choices.append("one");
  choices.append("two");
  choices.append("three");
  const unsigned char enabled[] = {1, 0, 1};
  EXPECT_EQ(user.askChoice("Pick", 1, choices, enabled), 2);
  EXPECT_EQ(io.output(),
            "Pick\n  1) one\n  2) two\n  3) three\n"
            "Enter your choice [1-3]: Enter your choice [1-3]: "
            "Choice 2 is disabled, choose something else!\n"
            "Enter your choice [1-3]: ");
}

TEST(ConsoleUser, AnOverLongChoiceIsRefusedAndItsRestAnswersNothing) {
  // The long number must be refused once as a whole: read in pieces, its last digit could pass for
  // the valid choice 2. x and 0 are refused as well, then 2 gives index 1, which makes three
  // refusals and four prompts.
  ScopedConsoleIo io("1111111111111112\nx\n0\n2\n\nfollowing\n");
  User user(false);
  PArray<TUtils::CharString> choices(4);
  choices.append("a");
  choices.append("b");
  EXPECT_EQ(user.askChoice("Pick", 0, choices, nullptr), 1);
  const std::string out = io.output();
  EXPECT_EQ(out,
            "Pick\n  1) a\n  2) b\n"
            "Enter your choice [1-2, default is 1]: Please, answer with a number (1 to 2)\n"
            "Enter your choice [1-2, default is 1]: Please, answer with a number (1 to 2)\n"
            "Enter your choice [1-2, default is 1]: Please, answer with a number (1 to 2)\n"
            "Enter your choice [1-2, default is 1]: ");
  // The empty line takes the default of the next question, then the next line is read whole.
  EXPECT_EQ(user.askChoice("Again", 0, choices, nullptr), 0);
  char answer[16];
  EXPECT_EQ(user.askString("Name", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "following");
}

TEST(ConsoleUser, ChoicesWithoutAnyChoiceAskNothing) {
  ScopedConsoleIo io("1\n");
  User user(false);
  PArray<TUtils::CharString> none(4);
  // The result is the same -1 as at the end of input, but inputEnded stays false.
  EXPECT_EQ(user.askChoice("Pick", 0, none, nullptr), -1);
  EXPECT_FALSE(user.inputEnded());
}

TEST(ConsoleUser, StringsTakeTheCurrentValueThenTheDefaultAndCutLongLines) {
  ScopedConsoleIo io("\n\n\nabcdefghijkl\nnext\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n");
  User user(false);
  // Room for 7 bytes and the terminator. abcdefghijkl is cut to abcdefg; four characters of 2
  // bytes each are cut to three, 6 bytes, because the seventh byte would be half of the fourth.
  char answer[8];
  // An empty line takes the current value first, then the default, then the empty string. The
  // prompt shows the value it would take.
  EXPECT_EQ(user.askString("Dir", answer, sizeof answer, "C:\\cur", "C:\\def", true), 1);
  EXPECT_STREQ(answer, "C:\\cur");
  EXPECT_EQ(user.askString("Dir", answer, sizeof answer, "", "C:\\def", true), 1);
  EXPECT_STREQ(answer, "C:\\def");
  EXPECT_EQ(user.askString("Dir", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "");
  EXPECT_EQ(user.askString("Dir", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "abcdefg");  // size - 1 bytes; the rest of the line is gone
  EXPECT_EQ(user.askString("Dir", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "next");
  EXPECT_EQ(user.askString("Dir", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "\xC3\xA9\xC3\xA9\xC3\xA9");  // a character is never cut in two
  EXPECT_EQ(io.output(), "Dir [C:\\cur]:Dir [C:\\def]:Dir:Dir:Dir:Dir:");
}

TEST(ConsoleUser, HiddenInputShowsAMaskAndReadsKeys) {
  // The literal is split because a hex escape runs on over every hex digit: \x7f directly followed
  // by ab or cd would be one longer escape.
  ScopedConsoleIo io(
      "se\x7f\x7f"
      "ab\x7f"
      "cd\rnext\n0123456789\n\n");
  User user(false);
  char answer[8];
  // The two erasures remove s and e, the third removes b and leaves a; c and d then make acd, and
  // the carriage return ends the answer.
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "s3cret", "", false), 1);
  EXPECT_STREQ(answer, "acd");  // 127 erases a character
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "next");
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "", "", false), 1);
  EXPECT_STREQ(answer, "0123456");  // keys beyond the buffer are dropped
  // The current value wins over the default for hidden input too.
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "s3cret", "d3fault", false), 1);
  EXPECT_STREQ(answer, "s3cret");  // an empty answer keeps the current value
  const std::string out = io.output();
  EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
  EXPECT_EQ(out.find("d3fault"), std::string::npos) << out;
  // The mask has eight stars for a value of six characters, so it does not give the length away.
  // Hidden questions end with a printed line feed, visible ones do not.
  EXPECT_EQ(out, "Password [********]:\nPassword:Password:\nPassword [********]:\n");
}

// Answers piped from a file written on Windows end their lines with CR LF: the CR ends a hidden
// answer, and its LF must not answer the next question as an empty line. A last hidden answer
// without a line end counts, as a last line does.
TEST(ConsoleUser, HiddenAnswersEndedByCrLfOrByTheEndOfInput) {
  ScopedConsoleIo io("se\r\nnext\r\npw\r\npw2\r\nlast");
  User user(false);
  char answer[16];
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "", "", false), 1);
  EXPECT_STREQ(answer, "se");
  // The current value "cur" exposes a leftover line feed: taken as an empty line, it would give
  // "cur" instead of "next".
  EXPECT_EQ(user.askString("Dir", answer, sizeof answer, "cur", "", true), 1);
  EXPECT_STREQ(answer, "next");
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "", "", false), 1);
  EXPECT_STREQ(answer, "pw");
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "cur", "", false), 1);
  EXPECT_STREQ(answer, "pw2");
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "cur", "", false), 1);
  EXPECT_STREQ(answer, "last");
  // The end of input that completes "last" is not reported yet. Only the next question, which gets
  // nothing at all, returns 0, and it does not fall back on its current value.
  EXPECT_FALSE(user.inputEnded());
  EXPECT_EQ(user.askString("Password", answer, sizeof answer, "cur", "", false), 0);
  EXPECT_TRUE(user.inputEnded());
}

// pause and promptAndWait each use up one whole line, here the long one and the empty one. If
// either left part of it behind, the following askString would return that instead of its own
// answer.
TEST(ConsoleUser, PauseAndPromptWaitForAWholeLine) {
  ScopedConsoleIo io("a long line that is read whole\nanswer\n\nlast\n");
  User user(false);
  user.pause("Note");
  char answer[16];
  EXPECT_EQ(user.askString("Q", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "answer");
  user.promptAndWait("Press Enter");
  EXPECT_EQ(user.askString("Q", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "last");
  EXPECT_EQ(io.output(), "Note\nPress Enter to continue...Q:Press EnterQ:");
}

TEST(ConsoleUser, TheEndOfInputAbortsTheQuestionAndEveryLaterOne) {
  ScopedConsoleIo io("partial");
  User user(false);
  char answer[16] = "x";
  EXPECT_EQ(user.askString("Q", answer, sizeof answer, "", "", true), 1);
  EXPECT_STREQ(answer, "partial");  // a last line without a line feed counts
  EXPECT_FALSE(user.inputEnded());
  EXPECT_EQ(user.askString("Q", answer, sizeof answer, "", "", true), 0);
  EXPECT_TRUE(user.inputEnded());
  EXPECT_TRUE(user.aborted());
  // Default 0 is not taken here or in askChoice below: the end of input is not an empty line.
  EXPECT_EQ(user.askYesNo("Q", 0, "yes", "no", 0, 0), -1);
  PArray<TUtils::CharString> choices(4);
  choices.append("a");
  EXPECT_EQ(user.askChoice("Q", 0, choices, nullptr), -1);
  EXPECT_EQ(user.askString("Q", answer, sizeof answer, "", "", false), 0);
}

TEST(ConsoleUser, AnAbortBeforeAQuestionAnswersItAtOnce) {
  // The pipe stays open and empty, so a question that tried to read would block; returning at all
  // shows that the abort is checked first.
  ScopedConsoleIo io("", ScopedConsoleIo::Input::kStaysOpen);
  User user(false);
  user.abort();
  char answer[16];
  EXPECT_EQ(user.askString("Q", answer, sizeof answer, "", "", true), 0);
  EXPECT_EQ(user.askYesNo("Q", 0, "yes", "no", 0, 0), -1);
  EXPECT_FALSE(user.inputEnded());
  EXPECT_EQ(user.finish(false), 1);
}

}  // namespace
