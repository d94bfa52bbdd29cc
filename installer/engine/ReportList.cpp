#include "engine/ReportList.h"

#include <cstring>

#include "ui/InstallerUI.h"

ReportList::~ReportList() = default;

void ReportList::addLine(const char* text) {
  if (!text) return;
  Line line(text);
  lines_.appendSlot() = line;
}

int ReportList::line(int index, char* dest, int* size) const {
  if (index < 0 || index >= lines_.count() || !size) return 0;
  const Line& l = lines_.at(index);
  if (dest && *size > l.length()) {
    std::memcpy(dest, l.c_str(), static_cast<size_t>(l.length()) + 1);
    return 1;
  }
  *size = l.length();
  return 0;
}

void ReportList::showInUi(InstallerUI* ui, const char* header) const {
  if (!ui) return;
  // A heading stands only above lines that say something.
  bool any = false;
  for (int i = 0; i < lines_.count() && !any; ++i) any = lines_.at(i).length() > 0;
  if (header && any) {
    ui->pumpEventsNow();
    ui->addLogLine(header, false);
  }
  for (int i = 0; i < lines_.count(); ++i) {
    if (lines_.at(i).length() == 0) continue;
    ui->pumpEventsNow();
    ui->addLogLine(lines_.at(i).c_str(), i % kFlushEvery == 0);
  }
  ui->addLogLine(nullptr, true);
}
