/*
 * Runs a command in a tmux server of its own and observes it from outside. The constructor starts
 * a shell that blocks, attaches the recording of its output, then releases it. From there the
 * shell and the recording leave their results as files in the temporary folder, and the waits poll
 * those files. Keys, resizes and screen captures go through tmux client calls on the same socket.
 */
#include "TmuxSession.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "plat/testing/HostTool.h"

namespace {

// Generous: only a hung test waits this long.
constexpr auto kTimeout = std::chrono::seconds(120);
// How often the recorded output is looked at while waiting for a text.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// A file that does not exist yet reads as "", which the polling waits rely on.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Inside single quotes the shell leaves everything alone but the quote itself, so each one closes
// the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// Matches do not overlap: "aa" is found twice in "aaaa". The text must not be empty, or the search
// would never advance.
int countOf(const std::string& haystack, const std::string& text) {
  int n = 0;
  for (size_t at = haystack.find(text); at != std::string::npos;
       at = haystack.find(text, at + text.size())) {
    ++n;
  }
  return n;
}

// The empty configuration keeps the user's tmux settings out of the test.
std::vector<std::string> TmuxSession::tmux(std::vector<std::string> args) const {
  args.insert(args.begin(), {"tmux", "-f", "/dev/null", "-S", socket_});
  return args;
}

std::string TmuxSession::run(std::vector<std::string> args) const {
  return plat::testing::runHostTool(tmux(std::move(args)), "", 60000).out;
}

// The status is read right after the command, before stty can replace it, and renamed into place
// last. Once it is visible it is complete, and so are the saved settings. The final sleep keeps
// the pane open for screen captures after the command's end.
TmuxSession::TmuxSession(const std::string& command, int columns, int rows,
                         const std::vector<std::string>& environment)
    : folder_("tmux-session"), socket_(folder_.file("socket")) {
  // The pane waits for a signal before it runs the command, so that recording starts first.
  const std::string script =
      "tmux -S " + quoted(socket_) + " wait-for go; stty -g > " + quoted(folder_.file("before")) +
      "; " + command + "; echo $? > " + quoted(folder_.file("status.tmp")) + "; stty -g > " +
      quoted(folder_.file("after")) + "; mv " + quoted(folder_.file("status.tmp")) + " " +
      quoted(folder_.file("status")) + "; exec sleep 600";
  std::vector<std::string> args{
      "new-session", "-d", "-s", "test", "-x", std::to_string(columns), "-y", std::to_string(rows)};
  for (const std::string& entry : environment) {
    args.push_back("-e");
    args.push_back(entry);
  }
  args.push_back(script);
  if (plat::testing::runHostTool(tmux(args)).exitCode != 0) return;
  run({"pipe-pane", "-t", "test", "cat >> " + quoted(folder_.file("output"))});
  started_ = plat::testing::runHostTool(tmux({"wait-for", "-S", "go"})).exitCode == 0;
}

// The server must end here, before the members are destroyed, as its socket lies in the folder.
TmuxSession::~TmuxSession() { run({"kill-server"}); }

// With -l a text such as "Enter" is typed as letters, so the real key needs a call of its own.
void TmuxSession::type(const std::string& text, bool enter) {
  if (!text.empty()) run({"send-keys", "-t", "test", "-l", text});
  if (enter) run({"send-keys", "-t", "test", "Enter"});
}

void TmuxSession::keys(const std::string& names) { run({"send-keys", "-t", "test", names}); }

// tmux passes a new size on to the terminal a little later; the resize waits until the terminal
// itself reports it, so that the program sees it from then on.
void TmuxSession::resize(int columns, int rows) {
  run({"resize-window", "-t", "test", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  const std::string tty = trimmed(run({"display-message", "-p", "-t", "test", "#{pane_tty}"}));
  // stty prints rows first: 80 columns by 24 rows read "24 80".
  const std::string expected = std::to_string(rows) + " " + std::to_string(columns);
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (trimmed(plat::testing::runHostTool({"stty", "-F", tty, "size"}).out) != expected &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string TmuxSession::output() const {
  std::string out;
  for (char c : readFile(folder_.file("output"))) {
    // The terminal turns "\n" into "\r\n"; without the returns, callers can search for plain line
    // ends.
    if (c != '\r') out += c;
  }
  return out;
}

std::string TmuxSession::screen() const { return run({"capture-pane", "-p", "-t", "test"}); }

// Counts from the start of the recording, not from the last call: waiting for a prompt's second
// appearance takes a count of 2.
bool TmuxSession::waitFor(const std::string& text, int count) const {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (countOf(output(), text) < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

bool TmuxSession::waitForEnd() const {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (exitStatus().empty()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

std::string TmuxSession::exitStatus() const { return trimmed(readFile(folder_.file("status"))); }
std::string TmuxSession::settingsBefore() const {
  return trimmed(readFile(folder_.file("before")));
}
std::string TmuxSession::settingsAfter() const { return trimmed(readFile(folder_.file("after"))); }
