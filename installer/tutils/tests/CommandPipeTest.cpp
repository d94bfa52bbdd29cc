/*
 * Runs the EchoArgs program through openCommandPipe and checks its output, the exit status that
 * closeCommandPipe returns and the null given when no pipe can be opened. The tests that open a
 * pipe read it to the end before they close it, so the program can write all its output first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MachineFixture.h"
#include "tutils/CommandPipe.h"
#include "tutils/FileSystem.h"

using tutils_test::MachineTest;
using tutils_test::testProgram;
using tutils_test::windowsPathOf;

namespace {

class TUtilsCommandPipe : public MachineTest {
 protected:
  std::string program = windowsPathOf(testProgram("EchoArgs"));
};

std::string readAll(FILE* f) {
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

}  // namespace

TEST_F(TUtilsCommandPipe, ReadsTheProgramsOutputAndItsExitStatus) {
  std::string line = "\"" + program + "\" --exit=3 one \"two words\"";
  FILE* f = openCommandPipe(line.c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(readAll(f), "one\ntwo words\n");
  EXPECT_EQ(closeCommandPipe(f), 3);
}

TEST_F(TUtilsCommandPipe, ShellSyntaxStaysPlainText) {
  std::string marker = "C:\\pwned";
  // The touch commands name the host path, so a shell that ran one of them would create the file
  // that the last check looks for under its Windows name.
  std::string hostMarker = host(marker);
  std::string line =
      "\"" + program + "\" a;touch " + hostMarker + " \"$(touch " + hostMarker + ")\" `id` |x";
  FILE* f = openCommandPipe(line.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string out = readAll(f);
  EXPECT_EQ(closeCommandPipe(f), 0);
  // Only spaces outside quotes split arguments: the first touch and its path arrive as two, the
  // quoted $(touch ...) as one. The semicolon, backquotes and bar come through as plain
  // characters.
  EXPECT_EQ(out, "a;touch\n" + hostMarker + "\n$(touch " + hostMarker + ")\n`id`\n|x\n");
  EXPECT_FALSE(TUtils::fileExists(marker.c_str()));
}

TEST_F(TUtilsCommandPipe, ArgumentVectorAndLongOutput) {
  FILE* f = openCommandPipe(std::vector<std::string>{program, "--lines=20000"}, "r");
  ASSERT_NE(f, nullptr);
  std::string out = readAll(f);
  EXPECT_EQ(closeCommandPipe(f), 0);
  EXPECT_EQ(out.size(),
            20000u * 7 + (20000u - 10) + (20000u - 100) + (20000u - 1000) + (20000u - 10000));
  EXPECT_EQ(out.substr(0, 14), "line 0\nline 1\n");
}

TEST_F(TUtilsCommandPipe, FailuresGiveNull) {
  EXPECT_EQ(openCommandPipe("C:\\no\\such.exe", "r"), nullptr);
  EXPECT_EQ(openCommandPipe(program.c_str(), "w"), nullptr);
  EXPECT_EQ(openCommandPipe(static_cast<const char*>(nullptr), "r"), nullptr);
  // stdout did not come from openCommandPipe, so closing it as a pipe is refused.
  EXPECT_EQ(closeCommandPipe(stdout), -1);
}
