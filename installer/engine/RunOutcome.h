// The outcome of a run, kept in one place: whether it failed, and why. The console's last line and
// the program's exit code are both derived from it; nothing that succeeds later makes a failed run
// succeed again.
#pragma once

#include <string>
#include <vector>

class RunOutcome {
 public:
  // At most this many reasons are kept (the first ones; later ones are counted).
  static constexpr int kMaxReasons = 4;

  // The run has failed. A reason (null or empty: none) is kept once, without a leading "ERROR: ",
  // and without its line end.
  void fail(const char* reason = nullptr);
  // Counts that many more reasons beyond the kept ones (the reasons of another outcome that were
  // not kept).
  void countMore(int reasons) { unkept_ += reasons > 0 ? reasons : 0; }
  bool failed() const { return failed_; }
  const std::vector<std::string>& reasons() const { return reasons_; }
  // How many reasons were given beyond the kept ones.
  int unkept() const { return unkept_; }
  // Every distinct reason given so far, kept or counted.
  int reasonCount() const { return static_cast<int>(reasons_.size()) + unkept_; }

  // The line that tells the user why the run failed and where its debug log is (an empty path:
  // none was written): "ERROR: " and the reasons joined by "; ", then ". The debug log is " and
  // the path; without reasons only "The debug log is " and the path; empty without either. A note
  // (a sentence without its full stop: what became of the product) stands after the reasons, as
  // a sentence of its own, when there are reasons.
  std::string summaryLine(const std::string& debugLogPath,
                          const std::string& note = std::string()) const;

 private:
  bool failed_ = false;
  std::vector<std::string> reasons_;
  int unkept_ = 0;  // reasons beyond kMaxReasons
};
