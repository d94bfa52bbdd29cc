#include "tutils/TerminalLayout.h"

#include "tutils/TerminalColumns.h"
#include "tutils/Utf8Decode.h"

namespace TUtils {

namespace {

constexpr long kTabStop = 8;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool endsWord(char c) { return isBlank(c) || isLineEnd(c); }

// The column after a blank put at the column.
long afterBlank(long column, char blank) {
  return blank == '\t' ? (column / kTabStop + 1) * kTabStop : column + 1;
}

// The column after the blanks, as far as the last column.
long afterBlanks(long column, std::string_view blanks, long columns) {
  for (char b : blanks) column = afterBlank(column, b);
  return column < columns ? column : columns;
}

// Bytes and columns of the character at the start of the text (a byte that starts no valid
// UTF-8 character is one byte of one column).
size_t characterAt(std::string_view text, long* columns) {
  unsigned codePoint = 0;
  const int n = utf8Decode(text.data(), text.size(), &codePoint);
  if (n <= 0) {
    *columns = 1;
    return 1;
  }
  *columns = terminalColumns(codePoint);
  return static_cast<size_t>(n);
}

}  // namespace

void TerminalLayout::putBlanks(std::string& out, std::string_view blanks, long columns) {
  for (char b : blanks) {
    if (column_ >= columns) return;
    out += b;
    const long next = afterBlank(column_, b);
    column_ = next < columns ? next : columns;
  }
}

void TerminalLayout::breakLine(std::string& out) {
  out += '\n';
  out.append(static_cast<size_t>(hanging_), ' ');
  column_ = lineStart_ = hanging_;
}

void TerminalLayout::putWord(std::string& out, std::string_view word, long columns) {
  while (!word.empty()) {
    long width = 0;
    const size_t n = characterAt(word, &width);
    if (width > 0 && column_ > lineStart_ && column_ + width > columns) breakLine(out);
    out.append(word.data(), n);
    column_ += width;
    word.remove_prefix(n);
  }
}

std::string TerminalLayout::layOut(std::string_view text, int columnsWanted, int hangingIndent) {
  const long columns = columnsWanted > 0 ? columnsWanted : 1;
  hanging_ = hangingIndent > 0 && hangingIndent <= columns / 2 ? hangingIndent : 0;
  std::string out;
  out.reserve(text.size() + text.size() / static_cast<size_t>(columns) + 1);
  std::string_view blanks;  // blanks waiting for what follows them
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isLineEnd(c)) {
      putBlanks(out, blanks, columns);
      blanks = {};
      out += c;
      column_ = lineStart_ = 0;
      inWord_ = false;
      ++i;
      continue;
    }
    size_t end = i;
    if (isBlank(c)) {
      while (end < text.size() && isBlank(text[end])) ++end;
      blanks = text.substr(i, end - i);
      inWord_ = false;
      i = end;
      continue;
    }
    while (end < text.size() && !endsWord(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    // A word after blanks (or after a piece that ended with them) that does not fit on the rest of
    // a line holding something starts the next line.
    if (!inWord_ && column_ > lineStart_ &&
        afterBlanks(column_, blanks, columns) + utf8TerminalColumns(word.data(), word.size()) >
            columns) {
      breakLine(out);
    } else {
      putBlanks(out, blanks, columns);
    }
    blanks = {};
    putWord(out, word, columns);
    inWord_ = true;
    i = end;
  }
  putBlanks(out, blanks, columns);
  return out;
}

void TerminalLayout::follow(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (isLineEnd(c)) {
      column_ = lineStart_ = 0;
      inWord_ = false;
      ++i;
    } else if (isBlank(c)) {
      column_ = afterBlank(column_, c);
      inWord_ = false;
      ++i;
    } else {
      long width = 0;
      i += characterAt(text.substr(i), &width);
      column_ += width;
      inWord_ = true;
    }
  }
}

void TerminalLayout::lineEnded() {
  column_ = lineStart_ = 0;
  inWord_ = false;
}

}  // namespace TUtils
