#include "ui/gui/FitText.h"

#include <vector>

namespace {

const wxString kEllipsis = "...";

// Breaks one line of the text (no line feed in it) into lines of at most width pixels.
void wrapLine(const wxString& line, int width, const std::function<int(const wxString&)>& measure,
              std::vector<wxString>* lines) {
  wxString current;
  size_t i = 0;
  const size_t n = line.length();
  if (n == 0) {
    lines->push_back(current);
    return;
  }
  while (i < n) {
    // The next word with the blanks before it.
    size_t end = i;
    while (end < n && line[end] == ' ') ++end;
    while (end < n && line[end] != ' ') ++end;
    const wxString piece = line.Mid(i, end - i);
    if (measure(current + piece) <= width) {
      current += piece;
      i = end;
      continue;
    }
    wxString word = piece;
    word.Trim(false);
    if (!current.empty()) {
      lines->push_back(current);
      current.clear();
      if (measure(word) <= width) {
        current = word;
        i = end;
        continue;
      }
    }
    // A word wider than the box: as many characters as fit on each line, at least one.
    for (const wxUniChar c : word) {
      if (!current.empty() && measure(current + c) > width) {
        lines->push_back(current);
        current.clear();
      }
      current += c;
    }
    i = end;
  }
  lines->push_back(current);
}

}  // namespace

FittedText fitText(const wxString& text, int width, int maxLines,
                   const std::function<int(const wxString&)>& measure) {
  if (maxLines < 1) maxLines = 1;
  std::vector<wxString> lines;
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find('\n', start);
    const wxString line = text.Mid(start, feed == wxString::npos ? wxString::npos : feed - start);
    wrapLine(line, width, measure, &lines);
    if (feed == wxString::npos) break;
    start = feed + 1;
  }
  FittedText fitted;
  fitted.cut = lines.size() > static_cast<size_t>(maxLines);
  if (fitted.cut) {
    lines.resize(static_cast<size_t>(maxLines));
    wxString& last = lines.back();
    while (!last.empty() && measure(last + kEllipsis) > width) last.RemoveLast();
    last.Trim(true);
    last += kEllipsis;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) fitted.text += '\n';
    fitted.text += lines[i];
  }
  return fitted;
}
