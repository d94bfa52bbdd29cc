// The line pass of the markup parser: the text cut into line records, each with its kind, its
// content after the marker and its indentation level.
#include <cstring>

#include "tutils/CharChecks.h"
#include "tutils/TextSplit.h"
#include "ui/markup/MarkdownParser.h"

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\n'; }
bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipWhite(const char* s) {
  while (*s && isWhite(*s)) ++s;
  return s;
}

// The text with its leading white space skipped; null when nothing else is left.
TUtils::CharString trimmed(const char* s) {
  s = skipWhite(s);
  return *s ? TUtils::CharString(s) : TUtils::CharString();
}

// The indentation level of a line: TABs and runs of tabWidth spaces each make a level; spaces
// that make no full level still give level 1 when there is no level at all.
int indentationOf(const char* line, int tabWidth) {
  if (tabWidth < 1) tabWidth = 1;
  int levels = 0;
  int spaces = 0;
  bool anySpace = false;
  for (const char* p = line; *p && isWhite(*p); ++p) {
    if (*p == '\t') {
      ++levels;
      spaces = 0;
    } else if (*p == ' ') {
      anySpace = true;
      if (++spaces >= tabWidth) {
        ++levels;
        spaces = 0;
      }
    }
  }
  return levels == 0 && anySpace ? 1 : levels;
}

// Kind and content of a line that is not blank; s is the line without its leading white space.
void classify(const char* s, bool alphaItems, MarkdownLine& line) {
  if (alphaItems && s[0] >= 'a' && s[0] <= 'z' && s[1] == '.' &&
      (s[2] == '\0' || isBlankOrTab(s[2]))) {
    line.type = kMarkdownAlphaList;
    line.text = trimmed(s + 2);
    return;
  }
  if (s[0] == '#') {
    int more = 0;
    while (more < 5 && s[1 + more] == '#') ++more;
    line.type = kMarkdownHeading1 + more;
    line.text = trimmed(s + 1 + more);
    return;
  }
  if (s[0] == '*' || s[0] == '+' || s[0] == '-') {
    if (isBlankOrTab(s[1])) {
      line.type = kMarkdownBulletList;
      line.text = trimmed(s + 1);
    } else {
      line.type = kMarkdownPlain;
      line.text = s;
    }
    return;
  }
  if (isDigit(s[0])) {
    const char* p = s;
    while (isDigit(*p)) ++p;
    if (p[0] == '.' && isBlankOrTab(p[1])) {
      line.type = kMarkdownNumberedList;
      line.text = trimmed(p + 1);
    } else {
      line.type = kMarkdownPlain;
      line.text = s;
    }
    return;
  }
  if (s[0] == '>') {
    // One blank after the marker is dropped, nothing else: the next byte may begin a character.
    const char* rest = s + 1;
    if (isBlankOrTab(*rest)) ++rest;
    line.type = kMarkdownBlockQuote;
    line.text = rest;
    return;
  }
  line.type = kMarkdownPlain;
  line.text = s;
}

}  // namespace

void MarkdownParser::splitLines(const char* text) {
  lines_.init(100);
  TUtils::CharString copy(text);
  char* data = copy.data();
  char* out = data;
  for (const char* in = data; *in; ++in) {
    if (*in != '\r') *out++ = *in;
  }
  *out = '\0';

  PArray<TUtils::CharString> pieces(100);
  TUtils::splitText(data, '\n', pieces);
  const bool alphaItems = (options_.flags & kMarkdownAlphaItems) != 0;
  for (const TUtils::CharString& piece : pieces) {
    MarkdownLine& line = lines_.appendSlot();
    const char* raw = piece.text() ? piece.text() : "";
    const char* s = skipWhite(raw);
    if (*s == '\0') {
      line.type = kMarkdownBlank;
      line.indent = 0;
      continue;
    }
    line.raw = piece;
    classify(s, alphaItems, line);
    line.indent = indentationOf(raw, options_.tabWidth);
  }
}

void MarkdownParser::checkUtf8() {
  for (int i = 0; i < lines_.count(); ++i) {
    const char* raw = lines_.at(i).raw.text();
    if (!raw) continue;
    for (const char* p = raw; *p;) {
      const int n = TUtils::utf8SequenceLength(p);
      if (n == 0) {
        setError(kMarkdownErrorUtf8, i, static_cast<int>(p - raw));
        return;
      }
      p += n;
    }
  }
}
