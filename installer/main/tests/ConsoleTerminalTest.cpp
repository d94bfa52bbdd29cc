// The installer on a real terminal (tmux), driven as a user drives it: the licence paged to the
// terminal's height (also when the terminal is resized between two pages), each kind of question,
// a password that never shows, CTRL-C at a question and during the copy step, the terminal
// settings restored afterwards, standard output redirected to a file (no paging), and every line
// laid out to a narrow terminal in whole words. The product is the console sample, or one whose
// copy step holds (HeldProduct.h) for CTRL-C during that step.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeldProduct.h"
#include "TmuxSession.h"
#include "tutils/TerminalColumns.h"
#include "plat/FileOps.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"
#include "ui/rtf/RTFReader.h"

namespace {

const std::string kSample = CONSOLE_SAMPLE;
const char kEnterPrompt[] = "Press Enter to continue...";
const char kNextPage[] = "Press ENTER for the next page...";

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A machine with the console sample packed into an installer at C:\Setup (where a console
// installation saves its answers) and a terminal running it.
struct TerminalRun {
  plat::testing::ScopedMachineRoot root;
  std::unique_ptr<TmuxSession> terminal;

  // The installer runs with the switches, after the launch words (such as "env -u DISPLAY").
  explicit TerminalRun(int columns = 80, int rows = 24, const std::string& redirect = "",
                       const std::string& switches = " -gui=0", const std::string& launch = "") {
    if (!plat::testing::hostToolExists("tmux")) return;
    plat::createDirectory("C:\\Setup");
    const std::string program = root.hostPath("C:\\Setup\\installer");
    const plat::testing::HostToolRun packed =
        plat::testing::runHostTool({PACK_TOOL_PATH, "--installer=" + std::string(INSTALLER_PATH),
                                    "--out=" + program, kSample + "/install.xml"});
    if (packed.exitCode != 0) return;
    terminal =
        std::make_unique<TmuxSession>(launch + "'" + program + "'" + switches + redirect, columns,
                                      rows, std::vector<std::string>{"PLAT_ROOT=" + root.path()});
  }
  bool ok() const { return terminal && terminal->started(); }
  std::string config() { return readHostFile(root.hostPath("C:\\Setup\\config.xml")); }
};

#define ASSERT_SEEN(run, text, ...)                                                                \
  ASSERT_TRUE((run).terminal->waitFor(text, ##__VA_ARGS__)) << "waiting for " << text << "\n---\n" \
                                                            << (run).terminal->output()

// The lines of the licence with text, as the console lays it out for 80 columns.
std::vector<std::string> licenceLines() {
  const std::string rtf = readHostFile(kSample + "/licence.rtf");
  RTFReader reader;
  const char* text = reader.convert(rtf.c_str(), 2, 78);
  std::vector<std::string> lines;
  for (const std::string& line : linesOf(text ? text : "")) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The number of licence lines with text shown on each page: the lines between the prompt before
// the licence and each page prompt that belong to the licence.
std::vector<int> pageSizes(const std::string& output, const std::vector<std::string>& licence) {
  std::vector<int> sizes;
  const size_t start = output.find(kEnterPrompt);
  size_t from = start;
  size_t next = output.find(kNextPage, from);
  size_t line = 0;
  while (next != std::string::npos) {
    int count = 0;
    for (const std::string& l : linesOf(output.substr(from, next - from))) {
      std::string shown = l;
      if (shown.rfind(kEnterPrompt, 0) == 0) shown = shown.substr(sizeof kEnterPrompt - 1);
      if (line < licence.size() && shown == licence[line]) {
        ++line;
        ++count;
      }
    }
    sizes.push_back(count);
    from = next;
    next = output.find(kNextPage, from + 1);
  }
  return sizes;
}

TEST(InstallerConsoleTerminal, AUserInstallsWithPagesQuestionsAndAHiddenKey) {
  TerminalRun run(80, 24);
  ASSERT_TRUE(run.ok()) << "tmux is needed (scripts/install-deps.sh)";
  TmuxSession& t = *run.terminal;
  ASSERT_SEEN(run, "* Quill Group installer       *");
  ASSERT_SEEN(run, kEnterPrompt);
  t.type("");
  // The licence: a page of 22 lines; then the terminal shrinks to 8 rows: pages of 6 lines. Its
  // last lines fill the second page, and the empty lines after them make no page of their own.
  const std::vector<std::string> licence = licenceLines();
  ASSERT_GE(licence.size(), 28u);
  const int rest = static_cast<int>(licence.size()) - 22 - 6;
  ASSERT_SEEN(run, kNextPage, 1);
  t.resize(80, 8);
  t.type("");
  ASSERT_SEEN(run, kNextPage, 2);
  t.resize(80, 24);
  t.type("");
  std::vector<int> pages = {22, 6};
  if (rest > 0) {
    ASSERT_SEEN(run, kNextPage, 3);
    t.type("");
    pages.push_back(rest);
  }
  EXPECT_EQ(pageSizes(t.output(), licence), pages) << t.output();
  const int licencePages = static_cast<int>(pages.size());

  ASSERT_SEEN(run, "Do you accept the licence agreement? ([no] or yes): ");
  t.type("maybe");
  ASSERT_SEEN(run, "Please, answer with no or yes: ");
  t.type("yes");
  ASSERT_SEEN(run, kEnterPrompt, 2);
  t.type("");
  ASSERT_SEEN(run, "Before you install");
  // The notes fit on one page, which ends with its prompt.
  ASSERT_SEEN(run, kNextPage, licencePages + 1);
  t.type("");
  ASSERT_SEEN(run, "Install into [C:\\Program Files\\Tarn]:");
  t.type("C:/Tarn Test/");
  ASSERT_SEEN(run, "Enter your choice [1-3, default is 1]: ");
  t.type("1111111111111112");
  ASSERT_SEEN(run, "Please, answer with a number (1 to 3)");
  t.type("2");
  ASSERT_SEEN(run, "Install the example scenes? (no or [yes]): ");
  t.type("no");
  ASSERT_SEEN(run, "Your name:");
  t.type("Ada");
  ASSERT_SEEN(run, "Licence key:");
  t.type("s3cret");
  ASSERT_SEEN(run, "Tarn for SketchUp is ready.");
  ASSERT_TRUE(t.waitForEnd());

  EXPECT_EQ(t.exitStatus(), "0");
  // The last lines follow the copy's log lines directly: no line of blanks, no empty line.
  const std::vector<std::string> lines = linesOf(t.output());
  for (const std::string& line : lines) {
    EXPECT_FALSE(!line.empty() && line.find_first_not_of(' ') == std::string::npos)
        << "a line of blanks in\n"
        << t.output();
  }
  const auto success = std::find(lines.begin(), lines.end(), "The files were installed.");
  ASSERT_TRUE(success != lines.end() && success != lines.begin()) << t.output();
  EXPECT_EQ(success[-1].rfind("Create ", 0), 0u) << t.output();
  EXPECT_EQ(t.settingsAfter(), t.settingsBefore());
  EXPECT_EQ(t.output().find("s3cret"), std::string::npos);
  EXPECT_EQ(t.screen().find("s3cret"), std::string::npos);
  const std::string config = run.config();
  EXPECT_NE(config.find(">C:\\Tarn Test\\<"), std::string::npos) << config;
  EXPECT_NE(config.find("<Value Name=\"EDITION\" DataType=\"literal\">1</Value>"),
            std::string::npos)
      << config;
  // The licence and the notes were installed into the folder typed, the slashes turned round.
  for (const char* name : {"licence.rtf", "notes.md"}) {
    EXPECT_TRUE(readHostFile(run.root.hostPath(std::string("C:\\Tarn Test\\docs\\") + name)) ==
                readHostFile(kSample + "/" + name))
        << name;
  }
}

// The words of the text (cut at blanks and line ends).
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// An installation walked on a terminal of the given columns (and rows enough for each text to
// fit on one page): a folder that is not a full path refused and asked again, then the defaults.
// The terminal's whole output, or "" when the walk went wrong (the failure reported).
std::string walkOnTerminalOf(int columns) {
  TerminalRun run(columns, 200);
  if (!run.ok()) {
    ADD_FAILURE() << "tmux is needed (scripts/install-deps.sh)";
    return "";
  }
  TmuxSession& t = *run.terminal;
  const auto seen = [&](const std::string& text, int count = 1) {
    if (t.waitFor(text, count)) return true;
    ADD_FAILURE() << "at " << columns << " columns, waiting for " << text << "\n---\n"
                  << t.output();
    return false;
  };
  // Each prompt is waited for by its last words, which stay on one line at any width.
  if (!seen(kEnterPrompt)) return "";
  t.type("");
  if (!seen(kNextPage)) return "";
  t.type("");
  if (!seen("yes): ")) return "";
  t.type("yes");
  if (!seen(kEnterPrompt, 2)) return "";
  t.type("");
  if (!seen(kNextPage, 2)) return "";
  t.type("");
  if (!seen("Files\\Tarn]:")) return "";
  t.type("Tarn");
  if (!seen("Files\\Tarn]:", 2)) return "";
  for (const char* answer : {"", "", "", "Ada", "key"}) t.type(answer);
  if (!seen("is ready.") || !t.waitForEnd()) return "";
  EXPECT_EQ(t.exitStatus(), "0") << t.output();
  return t.output();
}

// On a terminal of 50 columns every line the installer prints fits, and its words are those of the
// same walk on a terminal wide enough for every line, in the same order: no word was cut (the
// report had "please enter an" / "other"). A prompt laid out on two lines takes its answer after
// its last word.
TEST(InstallerConsoleTerminal, ANarrowTerminalGetsEveryLineInWholeWords) {
  const std::string narrow = walkOnTerminalOf(50);
  ASSERT_FALSE(narrow.empty());
  const std::string wide = walkOnTerminalOf(250);
  ASSERT_FALSE(wide.empty());
  for (const std::string& line : linesOf(narrow)) {
    EXPECT_LE(TUtils::utf8TerminalColumns(line.data(), line.size()), 50) << "'" << line << "'";
  }
  EXPECT_EQ(wordsOf(narrow), wordsOf(wide)) << narrow << "\n---\n" << wide;
  // The lines that the wide terminal shows as one were laid out again on the narrow one.
  EXPECT_NE(narrow.find("\nyes): yes\n"), std::string::npos) << narrow;
  EXPECT_NE(narrow.find("Welcome to the installation of Tarn for SketchUp\n3.1.07."),
            std::string::npos)
      << narrow;
  EXPECT_NE(wide.find("ERROR: The folder \"Tarn\" is not a full path (such as C:\\Folder): please "
                      "enter another."),
            std::string::npos)
      << wide;
}

// Without a display the window cannot open: the message that says how to install on the console
// is laid out to the terminal too (the report had "Run the in" / "staller" at 80 columns).
TEST(InstallerConsoleTerminal, TheMessageWithoutADisplayIsLaidOutToTheTerminal) {
  for (int columns : {50, 80}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    TerminalRun run(columns, 24, "", "", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    ASSERT_TRUE(run.ok()) << "tmux is needed (scripts/install-deps.sh)";
    ASSERT_TRUE(run.terminal->waitForEnd());
    EXPECT_NE(run.terminal->exitStatus(), "0");
    const std::string out = run.terminal->output();
    const std::string expected =
        columns == 50
            ? "The installer cannot open its window: no display\n"
              "is available. To install on the console, run the\n"
              "installer again with -gui=0.\n"
            : "The installer cannot open its window: no display is available. To install on the\n"
              "console, run the installer again with -gui=0.\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
  }
}

TEST(InstallerConsoleTerminal, CtrlCAtAHiddenQuestionAbortsAndRestoresTheTerminal) {
  TerminalRun run(80, 24);
  ASSERT_TRUE(run.ok()) << "tmux is needed (scripts/install-deps.sh)";
  TmuxSession& t = *run.terminal;
  ASSERT_SEEN(run, kEnterPrompt);
  t.type("");
  ASSERT_SEEN(run, kNextPage);
  t.type("");
  ASSERT_SEEN(run, kNextPage, 2);
  t.type("");
  ASSERT_SEEN(run, "Do you accept the licence agreement?");
  t.type("yes");
  ASSERT_SEEN(run, kEnterPrompt, 2);
  t.type("");
  ASSERT_SEEN(run, kNextPage, 3);
  t.type("");
  for (const char* answer : {"", "", "", "Ada"}) {
    t.type(answer);
  }
  ASSERT_SEEN(run, "Licence key:");
  t.type("half", false);
  t.keys("C-c");
  ASSERT_SEEN(run, "[CTRL-C] Aborting installation...");
  ASSERT_TRUE(t.waitForEnd());
  EXPECT_EQ(t.exitStatus(), "255");  // a cancelled run fails
  EXPECT_EQ(t.settingsAfter(), t.settingsBefore());
  EXPECT_EQ(t.output().find("Tarn for SketchUp is ready."), std::string::npos);
  EXPECT_EQ(t.output().find("half"), std::string::npos);
}

TEST(InstallerConsoleTerminal, CtrlCWhileWaitingAtAPromptAborts) {
  TerminalRun run(80, 24);
  ASSERT_TRUE(run.ok()) << "tmux is needed (scripts/install-deps.sh)";
  TmuxSession& t = *run.terminal;
  ASSERT_SEEN(run, kEnterPrompt);
  t.keys("C-c");
  ASSERT_SEEN(run, "[CTRL-C] Aborting installation...");
  ASSERT_TRUE(t.waitForEnd());
  EXPECT_EQ(t.exitStatus(), "255");  // a cancelled run fails
  EXPECT_EQ(t.settingsAfter(), t.settingsBefore());
  EXPECT_EQ(t.output().find("Licence Agreement"), std::string::npos);
}

// The process running the program at that path (its executable), 0 when none runs.
pid_t processOf(const std::string& program) {
  std::error_code error;
  const std::string wanted = std::filesystem::canonical(program, error).string();
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path() / "exe", ignored).string() == wanted) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return 0;
}

// Whether the process is stopped (by SIGSTOP).
bool stopped(pid_t pid) {
  const std::string stat = readHostFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// Keys typed before the licence was shown answer none of its page's questions: the run is stopped
// at the prompt before the licence (a machine too busy to print it), Enter, Enter and "yes" are
// typed meanwhile, and the run goes on. The Enters show the licence and pass its page; the "yes"
// typed ahead of the question is dropped, and the question waits for an answer typed after it was
// asked ("no": nothing is installed). Before, the "yes" accepted the licence on the spot.
TEST(InstallerConsoleTerminal, KeysTypedBeforeTheLicenceWasShownAnswerNoQuestion) {
  TerminalRun run(80, 200);  // the licence on one page
  ASSERT_TRUE(run.ok()) << "tmux is needed (scripts/install-deps.sh)";
  TmuxSession& t = *run.terminal;
  ASSERT_SEEN(run, kEnterPrompt);
  const pid_t pid = processOf(run.root.hostPath("C:\\Setup\\installer"));
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  for (int tries = 0; tries < 1000 && !stopped(pid); ++tries) ::usleep(10000);
  ASSERT_TRUE(stopped(pid));
  t.type("");
  t.type("");
  t.type("yes");
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_SEEN(run, "yes): ");
  ASSERT_SEEN(run, "Licence Agreement");
  t.type("no");
  ASSERT_SEEN(run, "The licence agreement was not accepted: nothing was installed.");
  ASSERT_TRUE(t.waitForEnd());
  EXPECT_EQ(t.exitStatus(), "0") << t.output();
  EXPECT_EQ(t.output().find("Before you install"), std::string::npos) << t.output();
  EXPECT_FALSE(plat::exists("C:\\Program Files\\Tarn")) << t.output();
}

// CTRL-C while the copy step writes: refused, with what comes (the installation runs to its end)
// and how to take it back afterwards; the installation then completes.
TEST(InstallerConsoleTerminal, CtrlCDuringTheCopyStepSaysTheInstallationCompletesAndHowToRemoveIt) {
  if (!plat::testing::hostToolExists("tmux")) GTEST_SKIP() << "tmux is needed";
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("held-terminal");
  const std::string hold = temp.file("hold");
  plat::createDirectory("C:\\Setup");
  const std::string program = root.hostPath("C:\\Setup\\installer");
  ASSERT_TRUE(packHeldProduct(temp.path(), hold, program));
  TmuxSession t("'" + program + "' -gui=0 -auto", 80, 24, {"PLAT_ROOT=" + root.path()});
  ASSERT_TRUE(t.started());
  // The step holds once its files are in place.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists(hold + ".started") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(std::filesystem::exists(hold + ".started")) << t.output();
  t.keys("C-c");
  ASSERT_TRUE(t.waitFor("[CTRL-C] The installation of Held Product is running")) << t.output();
  std::ofstream(hold + ".go") << "go\n";
  ASSERT_TRUE(t.waitForEnd()) << t.output();
  EXPECT_EQ(t.exitStatus(), "0") << t.output();
  // The notice is laid out to the terminal's width: its words, whatever line they fall on.
  std::string words = t.output();
  std::replace(words.begin(), words.end(), '\n', ' ');
  EXPECT_NE(words.find("[CTRL-C] The installation of Held Product is running and cannot be "
                       "stopped now: it will run to its end. To remove Held Product afterwards, "
                       "uninstall it from the list of installed programs."),
            std::string::npos)
      << t.output();
  EXPECT_EQ(words.find("Aborting"), std::string::npos) << t.output();
  EXPECT_TRUE(plat::exists("C:\\Program Files\\Held\\docs\\readme.txt"));
}

TEST(InstallerConsoleTerminal, OutputRedirectedToAFileIsNotPaged) {
  TerminalRun probe;  // a machine root for the output file's path
  if (!probe.ok()) GTEST_SKIP() << "tmux is needed (scripts/install-deps.sh)";
  const std::string file = probe.root.hostPath("C:\\out.txt");
  TerminalRun run(80, 24, " > '" + file + "'");
  ASSERT_TRUE(run.ok());
  TmuxSession& t = *run.terminal;
  // The prompts go to the file: the user answers without seeing them.
  t.type("");
  t.type("yes");
  t.type("");
  for (const char* answer : {"", "3", "yes", "Ada", "key"}) t.type(answer);
  ASSERT_TRUE(t.waitForEnd());
  EXPECT_EQ(t.exitStatus(), "0");
  const std::string out = readHostFile(file);
  EXPECT_EQ(out.find(kNextPage), std::string::npos) << out;
  EXPECT_NE(out.find("6. Governing law"), std::string::npos) << out;
  EXPECT_NE(out.find("Tarn for SketchUp is ready."), std::string::npos) << out;
}

}  // namespace
