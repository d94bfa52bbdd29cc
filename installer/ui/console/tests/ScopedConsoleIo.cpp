/*
 * Swaps descriptors 0 and 1 of the whole process for a pipe and a file, so the code under test
 * reads and prints as usual. The constructor saves the originals with dup and the destructor puts
 * them back. Buffered stdout text is flushed before each swap, so it lands in the output it was
 * printed for.
 */
#include "ScopedConsoleIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "plat/ConsoleInput.h"
#include "tutils/TerminalPrint.h"

ScopedConsoleIo::ScopedConsoleIo(const std::string& input, Input mode)
    : folder_("console-io"), outPath_(folder_.file("stdout.txt")) {
  std::fflush(stdout);
  plat::discardPendingConsoleInput();
  int in[2];
  if (::pipe(in) != 0) return;
  savedIn_ = ::dup(STDIN_FILENO);
  ::dup2(in[0], STDIN_FILENO);
  ::close(in[0]);
  inWrite_ = in[1];
  feed(input);
  // With the only write end closed, a read past the fed text reports end of file instead of
  // blocking.
  if (mode == Input::kEnds) endInput();

  savedOut_ = ::dup(STDOUT_FILENO);
  const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(out, STDOUT_FILENO);
  TUtils::terminalStreamsChanged();
  // A new output: its cursor starts a line.
  TUtils::terminalLineEnded();
  ::close(out);
}

ScopedConsoleIo::~ScopedConsoleIo() {
  std::fflush(stdout);
  endInput();
  if (savedOut_ >= 0) {
    ::dup2(savedOut_, STDOUT_FILENO);
    TUtils::terminalStreamsChanged();
    ::close(savedOut_);
    // The test framework reports failures on standard output too: show what was caught.
    if (::testing::Test::HasFailure()) {
      std::printf("---- standard output of the test ----\n%s\n----\n", output().c_str());
    }
  }
  if (savedIn_ >= 0) {
    ::dup2(savedIn_, STDIN_FILENO);
    ::close(savedIn_);
  }
  plat::discardPendingConsoleInput();
}

std::string ScopedConsoleIo::output() {
  std::fflush(stdout);
  std::ifstream in(outPath_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ScopedConsoleIo::feed(const std::string& more) {
  size_t done = 0;
  while (inWrite_ >= 0 && done < more.size()) {
    // write may take only part of the text, so the next round resumes at done.
    const ssize_t n = ::write(inWrite_, more.data() + done, more.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void ScopedConsoleIo::endInput() {
  if (inWrite_ >= 0) ::close(inWrite_);
  // -1 turns later calls, such as the destructor's after kEnds, into no-ops.
  inWrite_ = -1;
}
