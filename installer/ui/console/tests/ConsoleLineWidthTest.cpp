// Every line the console front end prints is laid out to the terminal's width: on pseudo-terminals
// of 40 and 80 columns a long dialog text, log line, status text, run reason, message box,
// question and refusal come out in lines that fit, each word whole and in its place; a prompt laid
// out on two lines leaves the cursor after its last word, and the line after the user's answer
// starts at the left. Output that is no terminal keeps its lines as they are.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "ScopedTerminalStdout.h"
#include "engine/FieldSpec.h"
#include "ui/console/DirectoryField.h"
#include "ui/console/InputProvider.h"

namespace {

// (No full stop at its end: the reason of a failed run is shown without one.)
const std::string kLong =
    "The installation of Tarn for SketchUp needs about two hundred megabytes of free space on the "
    "chosen drive; please close every running copy of SketchUp before you go on";

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool holdsInOrder(const std::vector<std::string>& all, const std::vector<std::string>& part) {
  for (size_t at = 0; at + part.size() <= all.size(); ++at) {
    if (std::equal(part.begin(), part.end(), all.begin() + static_cast<long>(at))) return true;
  }
  return false;
}

std::string dialogWithText(const std::string& text) {
  return ScriptedEngine::script(
      "<First><Text x=\"0\" y=\"0\" Name=\"t\">" + text +
      "</Text><Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button></First>");
}

// A directory question on the variable DIR.
FieldSpec folderField(const char* label) {
  return FieldSpec(label, "DIR", kFieldDirectory, 0, 0, "", "", -1, -1, "", "", "", nullptr,
                   nullptr, 0, 0, -1, -1, -1, -1, -1, -1, -1);
}

TEST(ConsoleLineWidth, EveryKindOfLineFitsTheTerminalWithItsWordsWhole) {
  struct Case {
    const char* name;
    std::string input;  // typed on standard input (an interactive run)
    std::function<void(ConsoleFixture&)> print;
    std::string words;  // the words that must come out whole and in order
    // The terminal here does not echo: the line end of each answer is put back after its prompt.
    std::vector<std::string> answeredPrompts;
  };
  const std::string folder = "Tarn\\" + std::string(12, 'x');
  const Case cases[] = {
      {"a dialog text", "", [](ConsoleFixture& f) { f.console->showSubDialog(0, -1); }, kLong, {}},
      {"a log line",
       "",
       [](ConsoleFixture& f) { f.console->addLogLine(kLong.c_str(), true); },
       kLong,
       {}},
      {"a status text",
       "",
       [](ConsoleFixture& f) { f.console->setStatusText(kLong.c_str()); },
       kLong,
       {}},
      {"the reason of a failed run",
       "",
       [](ConsoleFixture& f) {
         f.engine.failRun(kLong.c_str());
         f.console->end();
       },
       kLong,
       {}},
      {"a message box",
       "\n",
       [](ConsoleFixture& f) { f.console->messageBox(kLong.c_str(), 1); },
       kLong + " Press Enter to continue...",
       {"continue..."}},
      {"a question asked again",
       "maybe\nyes\n",
       [](ConsoleFixture& f) { f.console->messageBox(kLong.c_str(), 2); },
       kLong + " ([yes] or no): Please, answer with yes or no:",
       {"no): ", "no: "}},
      {"a folder refused",
       folder + "\nC:\\Tarn\n",
       [](ConsoleFixture& f) {
         const FieldSpec field = folderField("Install into");
         ConsoleInterface::DirectoryField().ask(&field, f.console->inputProvider(), &f.engine);
       },
       "Install into: ERROR: The folder \"" + folder +
           "\" is not a full path (such as C:\\Folder): please enter another. Install into:",
       {"into:"}},
  };
  for (int columns : {40, 80}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(columns) + " columns");
      ConsoleFixture f;
      f.load(dialogWithText(kLong));
      f.start("", c.input);
      std::string out;
      {
        ScopedTerminalStdout terminal(columns, 200);
        ASSERT_TRUE(terminal.ok());
        c.print(f);
        out = terminal.output();
      }
      for (const std::string& prompt : c.answeredPrompts) {
        for (size_t at = out.find(prompt); at != std::string::npos;
             at = out.find(prompt, at + prompt.size() + 1)) {
          out.insert(at + prompt.size(), "\n");
        }
      }
      std::istringstream lines(out);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), static_cast<size_t>(columns)) << "'" << line << "' in\n" << out;
      }
      EXPECT_TRUE(holdsInOrder(wordsOf(out), wordsOf(c.words))) << out;
    }
  }
}

// A question of two lines: the answer is typed after its last word, and what follows the answer
// starts the next line (the user's Enter ended the line). The terminal here does not echo, so the
// answer and its Enter are not in the output.
TEST(ConsoleLineWidth, APromptOfTwoLinesKeepsTheCursorAfterItsLastWord) {
  ConsoleFixture f;
  f.load(dialogWithText("x"));
  f.start("", "maybe\nno\n");
  std::string out;
  {
    ScopedTerminalStdout terminal(40, 24);
    ASSERT_TRUE(terminal.ok());
    EXPECT_EQ(f.console->messageBox("Do you accept the licence agreement of Tarn?", 2), 0);
    out = terminal.output();
  }
  EXPECT_EQ(out,
            "\nDo you accept the licence agreement of\n"
            "Tarn? ([yes] or no): "
            "Please, answer with yes or no: ");
}

// The choices of a question laid out on a narrow terminal: a label longer than the line goes on
// under its first word, the next choice starts at the left again.
TEST(ConsoleLineWidth, ALongChoiceGoesOnUnderItsLabel) {
  ConsoleFixture f;
  f.load(dialogWithText("x"));
  f.start("", "2\n");
  PArray<TUtils::CharString> choices(4);
  choices.append("Full (the renderer, its extension and the sample scenes)");
  choices.append("Viewer");
  std::string out;
  {
    ScopedTerminalStdout terminal(30, 24);
    ASSERT_TRUE(terminal.ok());
    EXPECT_EQ(f.console->inputProvider()->askChoice("Edition", 0, choices, nullptr), 1);
    out = terminal.output();
  }
  EXPECT_EQ(out,
            "Edition\n"
            "  1) Full (the renderer, its\n"
            "     extension and the sample\n"
            "     scenes)\n"
            "  2) Viewer\n"
            "Enter your choice [1-2,\n"
            "default is 1]: ");
}

// Output that is no terminal (a file, a pipe) gets the lines as they are, however long.
TEST(ConsoleLineWidth, OutputThatIsNoTerminalKeepsItsLines) {
  ConsoleFixture f;
  f.load(dialogWithText(kLong));
  f.start("", "");
  f.console->addLogLine(kLong.c_str(), true);
  f.console->showSubDialog(0, -1);
  EXPECT_EQ(f.output(), kLong + "\n" + kLong + "\n");
}

}  // namespace
