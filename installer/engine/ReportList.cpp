/*
 * Keeps report lines beside a parallel list of flags telling which the front end's log has had;
 * both grow together in addLine, so one index serves both. The two public show methods differ only
 * in the filter they give show().
 */
#include "engine/ReportList.h"

#include <cstring>

#include "engine/InstallerUI.h"

ReportList::~ReportList() = default;

void ReportList::addLine(const char* text, bool shownInLog) {
  if (!text) return;
  // Copied before the list grows, so the text may itself point into a line held here.
  Line line(text);
  lines_.appendSlot() = line;
  shownInLog_.push_back(shownInLog);
}

int ReportList::line(int index, char* dest, int* size) const {
  if (index < 0 || index >= lines_.count() || !size) return 0;
  const Line& l = lines_.at(index);
  // The NUL needs room too: a 10-byte line fits from *size 11, so a caller adds one to the length
  // it gets back.
  if (dest && *size > l.length()) {
    std::memcpy(dest, l.c_str(), static_cast<size_t>(l.length()) + 1);
    return 1;
  }
  *size = l.length();
  return 0;
}

void ReportList::showInUi(InstallerUI* ui, const char* header) const { show(ui, header, false); }

void ReportList::showUnshownInUi(InstallerUI* ui, const char* header) {
  show(ui, header, true);
  if (ui) shownInLog_.assign(shownInLog_.size(), true);
}

void ReportList::show(InstallerUI* ui, const char* header, bool unshownOnly) const {
  if (!ui) return;
  auto shows = [&](int i) {
    return lines_.at(i).length() > 0 && !(unshownOnly && shownInLog_[static_cast<size_t>(i)]);
  };
  // A heading stands only above lines that say something.
  bool any = false;
  for (int i = 0; i < lines_.count() && !any; ++i) any = shows(i);
  if (header && any) {
    ui->pumpEventsNow();
    ui->addLogLine(header, false);
  }
  for (int i = 0; i < lines_.count(); ++i) {
    if (!shows(i)) continue;
    ui->pumpEventsNow();
    ui->addLogLine(lines_.at(i).c_str(), i % kFlushEvery == 0);
  }
  ui->addLogLine(nullptr, true);
}
