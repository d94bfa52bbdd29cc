/*
 * Tests the helpers that ask the system about the process and the machine: image path, command
 * line, computer name, threads, console, timers, environment, memory and debug logs. What depends
 * on how a program was started is tested in separate probe programs, run through a command pipe or
 * a forked child, whose output is read back and compared. Checks that need a registry or
 * redirected output skip themselves where the machine does not offer it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "MachineFixture.h"
#include "plat/FileHandle.h"
#include "plat/Env.h"
#include "plat/Process.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/CommandPipe.h"
#include "tutils/ConsoleOutput.h"
#include "tutils/Diagnostics.h"
#include "tutils/Environment.h"
#include "tutils/FileSystem.h"
#include "tutils/Memory.h"
#include "tutils/PathText.h"
#include "tutils/SystemInfo.h"
#include "tutils/TempFolders.h"
#include "tutils/Timer.h"

using tutils_test::MachineTest;
using tutils_test::testProgram;
using tutils_test::windowsPathOf;
using namespace TUtils;

namespace {

class TUtilsSystem : public MachineTest {};

// Runs the colour-printing probe as a child and collects what it writes. Its standard output is a
// pipe, so the printer never sees a terminal. A failed start returns a marker text, which makes
// the comparison in the caller fail with a readable message.
std::string runCprint(const char* flag, const char* text) {
  FILE* f = openCommandPipe(
      std::vector<std::string>{windowsPathOf(testProgram("CPrintProbe")), flag, text}, "r");
  if (!f) return "<not started>";
  std::string out;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  closeCommandPipe(f);
  return out;
}

}  // namespace

TEST(TUtilsSystemInfo, ProcessPathAndFolder) {
  std::string exe = plat::programPath();
  char buf[TUtils::kPathBufferSize];
  // Process id 0 stands for the calling process, so this call and the one with currentProcessId()
  // must give the same path.
  ASSERT_EQ(getProcessImagePath(buf, sizeof buf, 0), 1);
  EXPECT_EQ(std::string(buf), exe);
  ASSERT_EQ(getProcessImagePath(buf, sizeof buf, currentProcessId()), 1);
  EXPECT_EQ(std::string(buf), exe);
  // A short buffer is not an error here: 6 bytes take the first 5 characters and the terminator,
  // and the call still returns 1. An id with no process returns 0 and empties the buffer.
  char small[6];
  ASSERT_EQ(getProcessImagePath(small, sizeof small, 0), 1);
  EXPECT_EQ(std::string(small), exe.substr(0, 5));
  EXPECT_EQ(getProcessImagePath(buf, sizeof buf, 999999999), 0);
  EXPECT_STREQ(buf, "");

  ASSERT_EQ(getProcessDirectory(buf, sizeof buf), 1);
  EXPECT_EQ(std::string(buf), exe.substr(0, exe.rfind('\\') + 1));
}

// A path cut to a small buffer ends before the first character whose bytes and the terminator no
// longer fit: never inside a multi-byte character. The program runs from a copy whose folder and
// file names hold a two-byte character, so some buffer sizes end exactly after its first byte.
TEST(TUtilsSystemInfo, ProcessPathCutToABufferEndsOnAWholeCharacter) {
  plat::testing::ScopedTempFolder tmp("tutils-imagepath");
  const std::string folder = tmp.file("d\xc3\xa9");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string copy = folder + "/prob\xc3\xa9";
  {
    std::ifstream in(testProgram("ImagePathProbe"), std::ios::binary);
    // Both streams must be closed before the copy is run, which the inner scope ensures: the data
    // has to be flushed, and Linux refuses to execute a file that is still open for writing.
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
  }
  ASSERT_EQ(::chmod(copy.c_str(), 0700), 0);

  FILE* f = openCommandPipe(std::vector<std::string>{windowsPathOf(copy)}, "r");
  ASSERT_NE(f, nullptr);
  std::string out;
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  ASSERT_EQ(closeCommandPipe(f), 0);

  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  ASSERT_FALSE(lines.empty());
  const std::string full = lines[0];
  const std::string tail = "\\d\xc3\xa9\\prob\xc3\xa9";
  ASSERT_GT(full.size(), tail.size());
  ASSERT_EQ(full.substr(full.size() - tail.size()), tail);
  // The probe prints the full path first and then one line for each buffer size from 1 to the path
  // length plus 1, so a line's index is the buffer size it was made with.
  ASSERT_EQ(lines.size(), full.size() + 2);
  for (size_t size = 1; size <= full.size() + 1; ++size) {
    // The longest start of the path that ends on a character boundary and leaves room for the NUL.
    size_t keep = size - 1 < full.size() ? size - 1 : full.size();
    // While the first byte left out is a continuation byte (10xxxxxx), the cut lies inside a
    // character and moves back. If it falls between 0xC3 and 0xA9, full[keep] is 0xA9, so 0xC3 is
    // dropped as well.
    while (keep > 0 && keep < full.size() &&
           (static_cast<unsigned char>(full[keep]) & 0xC0) == 0x80)
      --keep;
    EXPECT_EQ(lines[size], full.substr(0, keep)) << "buffer of " << size << " bytes";
  }
}

TEST(TUtilsSystemInfo, CommandLineQuotesArgumentsTheWindowsWay) {
  std::string line = commandLine();
  std::vector<std::string> args = plat::splitCommandLine(line);
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("tutils_tests"), std::string::npos);
}

// The command line splits back into the same arguments by the Windows rules: the program name,
// which takes backslashes literally, keeps a trailing backslash run inside its quotes; the other
// arguments double the backslashes that come before a quote.
TEST_F(TUtilsSystem, CommandLineSplitsBackIntoTheSameArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"C:\\Tarn Dir\\", "a b\\", "x\"y", "plain", ""},
      {"C:\\Tarn Dir\\\\", "\\\\server\\share\\", "tab\there"},
      {"C:\\Program Files\\Tarn\\setup.exe", "-configFile=C:\\a b\\"},
      {"simple.exe", "\\\"quoted\\\""},
  };
  const std::string probe = testProgram("CommandLineProbe");
  plat::testing::ScopedTempFolder tmp("tutils-cmdline");
  const std::string out = tmp.file("line.txt");
  for (const std::vector<std::string>& args : cases) {
    // The redirection happens in the child, so the test runner keeps its own standard output. The
    // exit codes tell the failures apart: 126 when the output file cannot be opened, 127 when
    // execv returns, which it does only on failure.
    int code = tutils_test::runInChild([&] {
      FILE* f = std::freopen(out.c_str(), "w", stdout);
      if (!f) return 126;
      std::vector<char*> argv;
      // execv takes pointers to mutable characters, hence the copy, and a null pointer must end
      // the array. The first argument is the case's own program name, not the path of the probe,
      // so odd names can be tried without creating such files.
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      ::execv(probe.c_str(), argv.data());
      return 127;
    });
    ASSERT_EQ(code, 0) << args[0];
    std::string line;
    {
      plat::FileHandle f(std::fopen(out.c_str(), "rb"));
      ASSERT_TRUE(f);
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) line.append(buf, n);
    }
    EXPECT_EQ(plat::splitCommandLine(line), args) << line;
  }
}

TEST(TUtilsSystemInfo, VersionTextAndStub) {
  char buf[256];
  osVersionText(buf);
  EXPECT_STREQ(buf, "Generic Microsoft(tm) Windows(tm)");
  EXPECT_STREQ(osVersionTextCached(), buf);
  // On character pointers EXPECT_EQ compares addresses: repeated calls must return the same stored
  // text.
  EXPECT_EQ(osVersionTextCached(), osVersionTextCached());
  platformStub();
}

TEST_F(TUtilsSystem, ComputerNameIsLowerCase) {
  char buf[256];
  // The size goes both ways: the buffer's capacity on entry, the length with the terminator on
  // return, and 0 after a failure.
  int size = sizeof buf;
  int rc = computerName(buf, &size);
  if (rc != 0) {
    EXPECT_EQ(size, 0);
    GTEST_SKIP() << "no registry on this machine";
  }
  EXPECT_EQ(size, static_cast<int>(std::strlen(buf)) + 1);
  for (const char* p = buf; *p; ++p) EXPECT_FALSE(*p >= 'A' && *p <= 'Z');
  int tiny = 1;
  EXPECT_EQ(computerName(buf, &tiny), -1);
  EXPECT_EQ(tiny, 0);
}

TEST(TUtilsSystemInfo, BeginThreadAndWait) {
  // Both variables are static so that the lambda can use them or be given their address without
  // capturing; only a lambda without captures converts to a plain function pointer.
  static int seen = 0;
  static int five = 5;
  uintptr_t h = beginThread(
      nullptr, 0,
      [](void* arg) -> unsigned {
        seen = *static_cast<int*>(arg);
        return 17;
      },
      &five, 0, nullptr);
  ASSERT_NE(h, 0u);
  // Waiting returns the thread function's result, and it must come before reading seen, which the
  // thread writes.
  EXPECT_EQ(waitThread(h), 17);
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(waitThread(0), -1);
}

TEST(TUtilsSystemInfo, ColouredPrintRemovesOrInterpretsSequences) {
  // The sequences are spelled with a backslash and the letter e, not with an escape byte; the
  // printer recognises them itself. Unknown codes such as 9;9 vanish too.
  EXPECT_EQ(runCprint("0", "\\e[0;31mError\\e[0m"), "Error");
  // Redirected output carries no colour codes either way.
  EXPECT_EQ(runCprint("1", "a\\e[0;32mb\\e[9;9mc\\e[0md"), "abcd");
  // With 70 digits the sequence is too long to be interpreted. It is dropped, and the message
  // comes out ahead of the ordinary text.
  std::string longSeq = "x\\e[" + std::string(70, '1') + "m";
  EXPECT_EQ(runCprint("1", longSeq.c_str()), "tutils_cprint: Incorrect ESC length!\nx");
}

TEST(TUtilsSystemInfo, ConsoleSizeNeedsATerminal) {
  // Under the test runner standard output is a pipe or a file, not a terminal.
  if (isatty(1)) GTEST_SKIP() << "standard output is a terminal";
  // The odd starting values show that a failed call leaves both outputs untouched.
  int w = -7, h = -7;
  EXPECT_FALSE(getConsoleSize(&w, &h));
  EXPECT_EQ(w, -7);
  EXPECT_EQ(h, -7);
  EXPECT_EQ(getConsoleWidth(), 0);
}

TEST(TUtilsSystemInfo, DurationText) {
  // Seconds are rounded to one decimal without carrying into the minutes, so 59999 ms reads 60.0s
  // and not 1m 0.0s. For 3725500 ms, 3600 s and 120 s go to the hours and minutes, which leaves
  // 5.5 s.
  const struct {
    int ms;
    const char* text;
  } cases[] = {
      {0, " 0h  0m  0.0s"},
      {59999, " 0h  0m 60.0s"},
      {3725500, " 1h  2m  5.5s"},
      {61000, " 0h  1m  1.0s"},
  };
  for (const auto& c : cases) {
    char buf[32];
    EXPECT_EQ(durationText(c.ms, buf), static_cast<int>(std::strlen(c.text))) << c.ms;
    EXPECT_STREQ(buf, c.text) << c.ms;
  }
}

TEST(TUtilsSystemInfo, TimerUnits) {
  Timer t;
  EXPECT_EQ(t.finestUnit(), 3);
  EXPECT_EQ(t.resolutionNs(), 1);
  // A unit number beyond the finest one gives 0 instead of a time.
  EXPECT_EQ(t.elapsed(7), 0);
  int64_t ns = t.elapsed(kUnitNanoseconds);
  EXPECT_GE(ns, 0);
  EXPECT_GE(t.elapsed(kUnitNanoseconds), ns);
  EXPECT_EQ(t.restart(7), 0);
  EXPECT_LE(t.lap(kUnitMilliseconds), 1000);
}

TEST(TUtilsSystemInfo, EnvironmentVariables) {
  EXPECT_EQ(setEnvironmentVariable("", "x"), -1);
  EXPECT_EQ(setEnvironmentVariable(nullptr, "x"), -1);
  EXPECT_EQ(setEnvironmentVariable("TUTILS_TEST_VAR", "v\xC3\xA4"), 0);
  EXPECT_EQ(plat::getEnv("TUTILS_TEST_VAR").value_or(""), "v\xC3\xA4");
  // A null value removes the variable, which differs from setting it to an empty text.
  EXPECT_EQ(setEnvironmentVariable("TUTILS_TEST_VAR", nullptr), 0);
  EXPECT_FALSE(plat::getEnv("TUTILS_TEST_VAR").has_value());
  EXPECT_NE(syncEnvironment(), 0);
}

TEST(TUtilsSystemInfo, AlignedBlocksAndMemoryFigures) {
  // Size 0 must also give a real, aligned pointer that can be freed.
  for (size_t size : {0u, 1u, 100u, 5000u}) {
    void* p = alignedAlloc(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
    std::memset(p, 0xAB, size);
    alignedFree(p);
  }
  alignedFree(nullptr);
  void* b = allocElements(3, 8);
  std::memset(b, 0, 28);
  freeBytes(b);

  int physical = totalPhysicalMemoryMB();
  EXPECT_GT(physical, 0);
  EXPECT_EQ(physical % 16, 0);
  EXPECT_EQ(totalVirtualMemoryMB() % 4, 0);
  EXPECT_GT(availableMemoryMB(), 0);
  EXPECT_LE(availableMemoryMB(), physical);
  EXPECT_GT(workingSetMB(), 0);
  char text[64];
  EXPECT_EQ(workingSetText(text, sizeof text), 1);
  EXPECT_EQ(std::strncmp(text, "Working set: ", 13), 0);
  char tiny[5];
  // Unlike the image path, this text is not cut to fit: a buffer that is too small makes the call
  // fail.
  EXPECT_EQ(workingSetText(tiny, sizeof tiny), 0);
}

TEST_F(TUtilsSystem, NumberedDebugLogsAndHeapCheck) {
  // Appending adds to what the log already holds, so it is emptied first. Nothing is put between
  // entries; the semicolon in the expected text comes from the first format string.
  EXPECT_EQ(clearDebugLog(3), 0);
  EXPECT_EQ(appendDebugLog(3, "n=%d;", 1), 0);
  EXPECT_EQ(appendDebugLog(3, "n=%d", 2), 0);
  char temp[1024];
  getTempPathAnsi(temp, sizeof temp);
  std::string name = std::string(temp) + "\\tarn_dbg_log_3";
  EXPECT_EQ(get(name), "n=1;n=2");
  EXPECT_EQ(clearDebugLog(3), 0);
  EXPECT_EQ(get(name), "");
  EXPECT_EQ(checkHeap(), kHeapWalkNotAvailable);
}
