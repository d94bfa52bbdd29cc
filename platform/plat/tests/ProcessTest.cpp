/*
 * Exercises command-line splitting and the life of child processes: start, output capture, wait,
 * listing and termination. The fixture holds a scoped machine root and the probe's Windows path;
 * install() copies the probe into that machine, and run() takes one command line from spawn
 * through wait to the collected output. The probe prints what it received, so the tests compare
 * real arguments, folder and environment with what was asked for. Error codes are read from
 * lastError() straight after the failing call.
 */
#include "plat/Process.h"

#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/Events.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using Args = std::vector<std::string>;

// Backslashes are special only before a quote: in a\\\"b the first two give one backslash and the
// third escapes the quote, so the argument is a\"b. A doubled quote inside quotes gives one quote
// and leaves the quoting open, which is why a"b"" c d stays one argument. In the program name
// backslashes are plain even before a quote, as the C:\dir\"a b"\x.exe case shows.
TEST(PlatSplitCommandLineTest, WindowsRules) {
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {R"(prog "a b" c)", {"prog", "a b", "c"}},
      {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
      {R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
      {R"(prog "" x)", {"prog", "", "x"}},
      {R"(prog "")", {"prog", ""}},
      {R"(prog "a b c" d e)", {"prog", "a b c", "d", "e"}},
      {R"(prog "ab\"c" "\\" d)", {"prog", R"(ab"c)", R"(\)", "d"}},
      {R"(prog a\\\b d"e f"g h)", {"prog", R"(a\\\b)", "de fg", "h"}},
      {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
      {R"(prog a"b"" c d)", {"prog", R"(ab" c d)"}},
      {"  prog\t x  \t y  ", {"prog", "x", "y"}},
      {R"("C:\Program Files\Tarn\app.exe" -gui=0)", {R"(C:\Program Files\Tarn\app.exe)", "-gui=0"}},
      {R"(C:\dir\"a b"\x.exe y)", {R"(C:\dir\a b\x.exe)", "y"}},
      {R"(C:\dir\ x)", {R"(C:\dir\)", "x"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::splitCommandLine(c.line), c.args) << c.line;
}

class PlatProcessTest : public ::testing::Test {
 protected:
  // Declared before probe, so the machine root is in place when probe's path is worked out.
  plat::testing::ScopedMachineRoot root;
  const std::string probe = plat::toWindowsPath(PLAT_PROBE);

  // Copies the probe into the machine under the given Windows path.
  void install(const std::string& win) {
    std::string folder = win.substr(0, win.rfind('\\'));
    std::string sofar;
    // Runs one step past the end so that the last folder is created too. For C:\Apps\app.exe the
    // step at index 2 holds just "C:" and is skipped by the size test, and the step at index 7
    // creates C:\Apps. Results of createDirectory are ignored because a folder may exist already;
    // the copy below fails if one is really absent.
    for (size_t i = 0; i <= folder.size(); ++i) {
      if (i == folder.size() || folder[i] == '\\') {
        if (sofar.size() > 2) plat::createDirectory(sofar);
      }
      if (i < folder.size()) sofar += folder[i];
    }
    ASSERT_TRUE(plat::copyFile(probe, win)) << plat::lastError();
  }

  // Uses EXPECT rather than ASSERT because a function that returns a value cannot hold a fatal
  // assertion. The output is taken after the wait, and the code stays -1 if the wait gives none.
  static std::string run(const std::string& commandLine, int* code = nullptr,
                         const std::string& workDir = "") {
    plat::ChildProcess child;
    plat::SpawnOptions opts;
    opts.captureOutput = true;
    opts.workingFolder = workDir;
    EXPECT_TRUE(plat::spawnProcess(commandLine, opts, child))
        << commandLine << " error " << plat::lastError();
    int exitCode = -1;
    EXPECT_TRUE(plat::waitProcess(child, 30000, &exitCode));
    if (code) *code = exitCode;
    return child.output();
  }
};

TEST_F(PlatProcessTest, CapturesOutputAndExitCode) {
  int code = -1;
  std::string out = run("\"" + probe + "\" --echo --exit=3 \"a b\" c\\\"d \"\" tail", &code);
  // Brackets around each argument make the empty one visible as [] and show that "a b" was not
  // split.
  EXPECT_EQ(out, "[a b]\n[c\"d]\n[]\n[tail]\n");
  EXPECT_EQ(code, 3);
  run("\"" + probe + "\"", &code);
  EXPECT_EQ(code, 0);
}

TEST_F(PlatProcessTest, NoShellEverSeesTheArguments) {
  std::string marker = root.path() + "/marker";
  int code = -1;
  // The marker file would appear if a shell ran either the substitution or the redirection. The
  // last argument is unquoted, so the expected text relies on a root path without blanks.
  std::string out =
      run("\"" + probe + "\" --echo \"$(touch " + marker + ")\" ; | * `id` > " + marker, &code);
  EXPECT_EQ(out, "[$(touch " + marker + ")]\n[;]\n[|]\n[*]\n[`id`]\n[>]\n[" + marker + "]\n");
  struct stat st;
  EXPECT_NE(::stat(marker.c_str(), &st), 0);
}

TEST_F(PlatProcessTest, RunsAProgramInsideTheMachineWithBlanksAndUtf8) {
  const std::string app = "C:\\Program Files\\My Tool \xC3\xA9\\app.exe";
  install(app);
  EXPECT_EQ(run("\"" + app + "\" --echo \xC3\xBC"), "[\xC3\xBC]\n");
  plat::ChildProcess child;
  // The list form passes arguments as they are: "x y" arrives whole without quotes. The braces
  // fill the working folder first and captureOutput second.
  ASSERT_TRUE(plat::spawnProcess(Args{app, "--echo", "x y"}, {"", true}, child));
  ASSERT_TRUE(plat::waitProcess(child, 30000));
  EXPECT_EQ(child.output(), "[x y]\n");
}

TEST_F(PlatProcessTest, StartsInTheWorkingFolder) {
  ASSERT_TRUE(plat::createDirectory("C:\\Work Folder"));
  // Links in the root's path are resolved so that the text can match the folder the child reports.
  // With a null buffer realpath allocates the result, hence the free below.
  char* real = ::realpath(root.hostPath("C:\\Work Folder").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::string expected = std::string(real) + "\n";
  std::free(real);
  EXPECT_EQ(run("\"" + probe + "\" --cwd", nullptr, "C:\\Work Folder"), expected);
}

TEST_F(PlatProcessTest, PassesTheEnvironmentAndFindsBareNames) {
  plat::setEnv("PLAT_PROBE_VALUE", "v a l");
  EXPECT_EQ(run("plat_probe --env=PLAT_PROBE_VALUE"), "v a l\n");  // found beside this program
  // An empty value removes the variable, so the child reports it as unset; this also cleans up for
  // later tests.
  plat::setEnv("PLAT_PROBE_VALUE", "");
  EXPECT_EQ(run("plat_probe --env=PLAT_PROBE_VALUE"), "<unset>\n");
}

TEST_F(PlatProcessTest, LargeOutputDoesNotStall) {
  Args args{probe, "--echo"};
  // Each argument comes back as 1000 characters plus two brackets and a newline, 200600 bytes in
  // all. A Linux pipe holds 64 KiB by default, so a child writing that much into one blocks unless
  // it is read while the parent waits.
  for (int i = 0; i < 200; ++i) args.push_back(std::string(1000, char('a' + i % 26)));
  plat::ChildProcess child;
  ASSERT_TRUE(plat::spawnProcess(args, {"", true}, child));
  int code = -1;
  ASSERT_TRUE(plat::waitProcess(child, 30000, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(child.output().size(), 200u * 1003u);
}

TEST_F(PlatProcessTest, StartFailures) {
  plat::ChildProcess child;
  EXPECT_FALSE(plat::spawnProcess("\"C:\\no\\such.exe\" x", {}, child));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(plat::spawnProcess("no_such_program_anywhere", {}, child));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
  // The probe itself exists, so the failure can come from the working folder alone.
  EXPECT_FALSE(plat::spawnProcess("\"" + probe + "\"", {"C:\\missing folder", false}, child));
  EXPECT_EQ(plat::lastError(), plat::ERROR_DIRECTORY);
  // A folder named as the program is told apart from a missing file by its error code.
  EXPECT_FALSE(plat::spawnProcess("C:\\Users", {}, child));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(plat::spawnProcess("", {}, child));
  // One child object went through all the failed starts and must still count as not started;
  // waiting for it then fails at once.
  EXPECT_FALSE(child.started());
  EXPECT_FALSE(plat::waitProcess(child, 0));
}

TEST_F(PlatProcessTest, ListWaitTimeoutAndTerminate) {
  const std::string app = "C:\\Apps\\app.exe";
  install(app);
  plat::ChildProcess child;
  ASSERT_TRUE(plat::spawnProcess(Args{app, "--sleep=60000"}, {}, child));
  // A timed-out wait must leave the child running and the object usable, since the same child is
  // waited for again below.
  EXPECT_FALSE(plat::waitProcess(child, 50));
  EXPECT_EQ(plat::lastError(), plat::WAIT_TIMEOUT);
  EXPECT_TRUE(plat::isProcessAlive(child.pid()));

  bool found = false;
  for (const plat::ProcessInfo& p : plat::listProcesses()) {
    if (p.pid != child.pid()) continue;
    found = true;
    EXPECT_EQ(p.name, "app.exe");
    EXPECT_EQ(p.executable, app);
  }
  EXPECT_TRUE(found);

  ASSERT_TRUE(plat::terminateProcess(child.pid()));
  int code = -1;
  ASSERT_TRUE(plat::waitProcess(child, 30000, &code));
  // Death by a signal is reported as 128 plus its number, here 9 for SIGKILL.
  EXPECT_EQ(code, 128 + 9);
  EXPECT_FALSE(plat::isProcessAlive(child.pid()));
  // POSIX kill() takes a negative number as a process group, so such an id has to be refused.
  EXPECT_FALSE(plat::terminateProcess(-5));
}

TEST_F(PlatProcessTest, ProgramPathIsTheWindowsFormOfThisProgram) {
  std::string self = plat::programPath();
  EXPECT_EQ(self.rfind("Z:\\", 0), 0u) << self;
  // 11 is the length of the expected ending, its backslash included.
  EXPECT_EQ(self.substr(self.size() - 11), "\\plat_tests");
  EXPECT_TRUE(plat::exists(self));
  bool listed = false;
  for (const auto& p : plat::listProcesses())
    listed |= p.pid == int(::getpid()) && p.executable == self;
  EXPECT_TRUE(listed);
}

// A program whose file is removed or replaced while it runs (an update writing over it) still
// names the file it was started from, without the mark the system adds to such a file's name.
TEST_F(PlatProcessTest, ProgramPathOfARemovedProgramFileIsWhereItWasStartedFrom) {
  const std::string app = "C:\\Apps\\Self Removing\\app.exe";
  install(app);
  plat::ChildProcess child;
  plat::SpawnOptions options;
  options.captureOutput = true;
  ASSERT_TRUE(plat::spawnProcess(Args{app, "--remove-self"}, options, child));
  int code = -1;
  ASSERT_TRUE(plat::waitProcess(child, 30000, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(child.output(), app + "\n");
  // Shows that the file was really gone, so the path printed above was not that of an intact
  // program.
  EXPECT_FALSE(plat::exists(app));
}

}  // namespace
