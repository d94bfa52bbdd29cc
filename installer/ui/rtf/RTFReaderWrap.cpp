// The re-wrapping of the RTF reader's output: every line laid out in lines of at most the width
// (in terminal columns), spread to the width by extra spaces in its single-space gaps.
#include <new>
#include <string>
#include <vector>

#include "tutils/TerminalColumns.h"
#include "ui/rtf/RTFReader.h"

namespace {

// A maximal stretch of blanks (space, TAB) or of other bytes.
struct Run {
  size_t start;
  size_t length;
  long width;
  bool blank;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Columns of a blank: a space 1, a TAB 8.
int blankColumns(char c) { return c == '\t' ? 8 : 1; }

bool isSingleSpace(const Run& run) { return run.blank && run.width == 1; }

}  // namespace

// Takes runs while the columns before each are at most the width; blanks that would start a line
// after the first are left out. When that takes every run left
// and what the line shows (without a leading single space and its closing blanks) fits, it is the
// paragraph's last line: written as it is, minus a leading single space, its closing blanks only as
// far as they fit. Otherwise the run that passed the width starts the next line; a run wider than
// the width at the start of a line (after a leading single space, which is dropped) stands alone on
// its line. Else a leading single space is dropped, a trailing single space goes to the next line,
// and the extra columns are spread over the single-space gaps: after the k-th gap the extra spaces
// add up to floor(k * (width - used) / gaps).
void RTFReader::wrapParagraph(const char* text, size_t length, int width, std::string& out) {
  std::vector<Run> runs;
  for (size_t i = 0; i < length;) {
    Run run{i, 0, 0, isBlank(text[i])};
    while (i < length && isBlank(text[i]) == run.blank) {
      if (run.blank) run.width += blankColumns(text[i]);
      ++i;
    }
    run.length = i - run.start;
    if (!run.blank) run.width = TUtils::utf8TerminalColumns(text + run.start, run.length);
    runs.push_back(run);
  }
  auto write = [&](const Run& run) { out.append(text + run.start, run.length); };

  size_t r = 0;
  if (runs.empty()) {
    out += '\n';
    return;
  }
  while (r < runs.size()) {
    // A line break stands for the blanks it falls on: a line after the paragraph's first starts
    // with its first word (a cell's TAB would otherwise stand alone on a line).
    if (r > 0) {
      while (r < runs.size() && runs[r].blank) ++r;
      if (r == runs.size()) break;
    }
    const size_t first = r;
    long sum = 0;
    size_t j = r;
    while (j < runs.size() && sum <= width) sum += runs[j++].width;

    if (j == runs.size()) {
      size_t begin = first;
      if (isSingleSpace(runs[begin])) ++begin;
      size_t end = runs.size();
      while (end > begin && runs[end - 1].blank) --end;
      long shown = 0;
      for (size_t k = begin; k < end; ++k) shown += runs[k].width;
      if (shown <= width) {
        for (size_t k = begin; k < end; ++k) write(runs[k]);
        for (size_t k = end; k < runs.size() && shown + runs[k].width <= width; ++k) {
          write(runs[k]);
          shown += runs[k].width;
        }
        out += '\n';
        return;
      }
      // The last run passed the width: it goes to a line of its own, as on every other line.
    }

    const size_t givenBack = j - 1;
    if (givenBack == first || (givenBack == first + 1 && isSingleSpace(runs[first]))) {
      write(runs[givenBack]);
      out += '\n';
      r = givenBack + 1;
      continue;
    }

    size_t begin = first;
    size_t end = givenBack;
    if (isSingleSpace(runs[begin])) ++begin;
    if (end - begin >= 2 && isSingleSpace(runs[end - 1])) --end;
    long used = 0;
    long gaps = 0;
    for (size_t k = begin; k < end; ++k) {
      used += runs[k].width;
      if (isSingleSpace(runs[k])) ++gaps;
    }
    long gap = 0;
    long added = 0;
    for (size_t k = begin; k < end; ++k) {
      write(runs[k]);
      if (gaps != 0 && isSingleSpace(runs[k])) {
        ++gap;
        const long total = gap * (width - used) / gaps;
        out.append(static_cast<size_t>(total - added), ' ');
        added = total;
      }
    }
    out += '\n';
    r = end;
  }
}

// The output cut at its line feeds; an empty line (also after a final line feed) stays empty.
void RTFReader::rewrap(int width) {
  std::string wrapped;
  wrapped.reserve(output_.size() * 3 / 2 + 1);
  size_t start = 0;
  while (true) {
    const size_t end = output_.find('\n', start);
    const size_t stop = end == std::string::npos ? output_.size() : end;
    if (stop == start) {
      wrapped += '\n';
    } else {
      wrapParagraph(output_.data() + start, stop - start, width, wrapped);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  output_.swap(wrapped);
}
