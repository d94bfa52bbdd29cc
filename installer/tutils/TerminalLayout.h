// Text laid out to a terminal's width: lines broken at blanks, so that the terminal never breaks a
// word itself.
//
// The layout follows the cursor across calls: a text printed in pieces (a prompt, then its
// default value) is laid out as one. Rules, for a terminal of `columns` columns:
// - A word (a run of characters other than space, TAB, LF and CR) that does not fit on the rest of
//   the line starts the next one: the blanks before it become a line feed. A word that continues
//   the previous piece (no blank between them) stays where it is.
// - A word wider than a whole line is broken where it must: before the first character that would
//   pass the last column (a wide character never straddles two lines).
// - Blanks that end a line (before a LF, a CR or the end of a piece) are kept as far as the last
//   column and dropped beyond it; a TAB goes to the next multiple of 8, at most to the last column.
// - LF and CR put the cursor back to the start of a line; every other byte is passed on unchanged.
// - Characters take the columns of TUtils::terminalColumns (wide two, marks and control characters
//   none); a byte that starts no valid UTF-8 character takes one.
// - With a hanging indent, a line the layout breaks goes on after that many blanks (a line ended
//   by the text itself starts at the left), where the indent leaves at least half the line.
// Text that fits is passed on byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace TUtils {

class TerminalLayout {
 public:
  // The text laid out to the columns (at least 1 is used), from the cursor's column; the lines it
  // breaks go on under column `hangingIndent`.
  std::string layOut(std::string_view text, int columns, int hangingIndent = 0);
  // Moves the cursor as the text would, without laying it out (output that is no terminal).
  void follow(std::string_view text);
  // The cursor went to the start of a line by other means (the user's Enter ended an answer).
  void lineEnded();

  // Columns used on the cursor's line.
  long column() const { return column_; }

 private:
  // Blanks kept up to the last column.
  void putBlanks(std::string& out, std::string_view blanks, long columns);
  // A word, broken where it passes the last column.
  void putWord(std::string& out, std::string_view word, long columns);
  // A line break of the layout's own, and the indent the next line starts with.
  void breakLine(std::string& out);

  long column_ = 0;
  // The column the cursor's line starts at: the hanging indent of a line the layout broke, else 0.
  long lineStart_ = 0;
  // The hanging indent of the text being laid out.
  long hanging_ = 0;
  // The last character put was part of a word (a word in the next piece continues it).
  bool inWord_ = false;
};

}  // namespace TUtils
