// The condition language of the install script.
//
//   condition := and-list { ";" and-list }     holds when one and-list holds
//   and-list  := term { "," term }             holds when every term holds
//   term      := operand [ operator operand ]  operator: == != < <= > >=
//   operand   := number | quoted text | "(" condition [ ")" ]
//
// Blanks (space, tab) may stand before every operand, operator, "," and ";". Numbers are decimal,
// octal ("0" and digits, 8 and 9 included) or hexadecimal ("0x"); they saturate at 2147483647. A
// quoted text runs to the next "'" or the end of the text. A comparison of two texts compares their
// bytes; any other comparison subtracts (a text counting -2, a group 1 or 0) in 64 bits, so it
// cannot overflow. A term without an operator holds when its value is not 0. Groups nest at most
// kMaxConditionDepth deep; a deeper one is malformed, so outside input cannot exhaust the stack.
#pragma once

#include <cstdint>
#include <string>

// Groups that may stand inside one another.
constexpr int kMaxConditionDepth = 256;

class ConditionReader {
 public:
  // Reads text; where literal is given, a byte marked non-zero there is plain text that never
  // closes a quoted text (it came from a variable reference inside quotes).
  explicit ConditionReader(const char* text, const unsigned char* literal = nullptr)
      : text_(text), literal_(literal) {}

  // Reads a condition from pos: 1 holds, 0 does not, -1 malformed. Reading ends at the first
  // character after an and-list that is neither "," nor ";"; pos is left there.
  int readCondition(size_t* pos);

  struct Operand {
    enum Kind { kNumber, kText, kGroup, kError };
    Kind kind = kError;
    int32_t value = -1;  // the number, 1 or 0 for a group, -2 for a text, -1 for an error
    std::string text;    // the characters of a quoted text
  };
  // Reads one operand from pos (blanks before it are skipped) and advances pos past it.
  Operand readOperand(size_t* pos);

 private:
  char at(size_t pos) const { return text_[pos]; }
  bool isLiteral(size_t pos) const { return literal_ && literal_[pos]; }
  void skipBlanks(size_t* pos) const;
  int readTerm(size_t* pos);
  int32_t readNumber(size_t* pos) const;

  const char* text_;
  const unsigned char* literal_;
  int depth_ = 0;  // groups open around the current position
};

// Reads one operand of a condition at *position (an index into text, advanced past what was read):
// a number (0 or more), -2 for a quoted text (its characters go into buffer, cut to size - 1
// bytes), 1 or 0 for a parenthesised group, -1 for an error.
int evaluateOperand(const char* text, int* position, char* buffer, int size);
