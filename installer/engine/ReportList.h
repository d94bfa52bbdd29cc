// The report list: the lines of failed steps that the installation step and the finish dialogs show
// as a summary. Lines keep the order in which they were added; none is removed before the list is
// destroyed.
//
// A step shows each of its failures in the front end's log as it happens, and adds the same line
// here: the list knows which lines a log has shown, so that a summary shown in the same log (the
// copy step's page, or the console's one stream of lines) names each failure once.
#pragma once

#include <vector>

#include "engine/FixedText.h"
#include "tutils/PArray.h"

class InstallerUI;

class ReportList {
 public:
  // A report line holds at most a path buffer (TUtils::kPathBufferSize bytes with the NUL).
  using Line = PathText;
  // Lines flush the front end's log at every multiple of this index.
  static constexpr int kFlushEvery = 32;

  // An empty list whose storage grows exactly at first, then by doubling.
  ReportList() : lines_(-1) {}
  ReportList(const ReportList&) = delete;
  ReportList& operator=(const ReportList&) = delete;
  ~ReportList();

  // A null text adds nothing; otherwise a new last line with the text cut to fit a path buffer.
  // shownInLog: the caller has put the same line into the front end's log (what the steps do with
  // each failure); false for a line that only the list holds.
  void addLine(const char* text, bool shownInLog = true);
  int count() const { return lines_.count(); }
  // True when showInUi (unshownOnly false) or showUnshownInUi (true) would show a line.
  bool hasLinesToShow(bool unshownOnly) const;
  // Line i into dest when dest is given and *size exceeds the line's length (result 1); otherwise
  // *size receives the length and the result is 0, so a caller can ask for the length first. An
  // index outside the list gives 0 and leaves *size alone.
  int line(int index, char* dest, int* size) const;
  // Shows the list on the front end's log: the header (when given and a line is not empty), each
  // line that is not empty (flushing at lines 0, 32, 64, ...), then a flush. A null front end
  // shows nothing.
  void showInUi(InstallerUI* ui, const char* header) const;
  // The same for the lines the front end's log has not shown yet (the header only above one of
  // them); they count as shown afterwards. With every line shown already it shows only the flush.
  void showUnshownInUi(InstallerUI* ui, const char* header);

 private:
  void show(InstallerUI* ui, const char* header, bool unshownOnly) const;
  bool shows(int index, bool unshownOnly) const;

  PArray<Line> lines_;
  std::vector<bool> shownInLog_;  // one per line
};
