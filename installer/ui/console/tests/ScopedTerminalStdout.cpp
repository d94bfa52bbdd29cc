/*
 * Puts standard output on the slave side of a pseudo-terminal and collects from the master side
 * what was printed. The constructor saves the real output, and the destructor restores it before
 * closing both ends.
 */
#include "ScopedTerminalStdout.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "tutils/TerminalPrint.h"

ScopedTerminalStdout::ScopedTerminalStdout(int columns, int rows) {
  std::fflush(stdout);
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
  saved_ = ::dup(STDOUT_FILENO);
  ::dup2(slave_, STDOUT_FILENO);
  TUtils::terminalStreamsChanged();
  // A new terminal: its cursor starts a line.
  TUtils::terminalLineEnded();
}

ScopedTerminalStdout::~ScopedTerminalStdout() {
  std::fflush(stdout);
  if (saved_ >= 0) {
    ::dup2(saved_, STDOUT_FILENO);
    TUtils::terminalStreamsChanged();
    ::close(saved_);
  }
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  TUtils::terminalLineEnded();
}

void ScopedTerminalStdout::resize(int columns, int rows) {
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

std::string ScopedTerminalStdout::output() {
  std::fflush(stdout);
  std::string out;
  char buffer[4096];
  // The master is non-blocking, so the loop ends once nothing is waiting. Reading consumes the
  // text: each call returns only what arrived since the last one.
  for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      // This drops every carriage return, also one that the program printed itself.
      if (buffer[i] != '\r') out += buffer[i];
    }
  }
  return out;
}
