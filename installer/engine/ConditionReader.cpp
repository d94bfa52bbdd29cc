/*
 * Evaluates a condition while parsing it by recursive descent, without building a tree.
 * readCondition combines the results of readTerm, which compares what readOperand returns, and
 * readOperand calls readCondition again for a parenthesised group. They all advance one shared
 * position, and a malformed part travels up as -1 or kError. evaluateOperand runs readOperand
 * alone for callers that keep an int position.
 */
#include "engine/ConditionReader.h"

#include <climits>
#include <cstring>

#include "engine/TextCut.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal numbers use their first eight digits.
constexpr int kHexDigitsUsed = 8;

int64_t operandValue(const ConditionReader::Operand& o) { return o.value; }

}  // namespace

void ConditionReader::skipBlanks(size_t* pos) const {
  while (at(*pos) == ' ' || at(*pos) == '\t') ++*pos;
}

int32_t ConditionReader::readNumber(size_t* pos) const {
  int64_t value = 0;
  auto saturate = [](int64_t v) { return v > INT32_MAX ? static_cast<int64_t>(INT32_MAX) : v; };
  if (at(*pos) == '0' && (at(*pos + 1) == 'x' || at(*pos + 1) == 'X')) {
    *pos += 2;
    // Digits after the eighth are consumed but not counted, so the position still lands behind the
    // whole number: "0x123456789" reads as 0x12345678.
    for (int digits = 0; hexDigit(at(*pos)) >= 0; ++*pos, ++digits) {
      if (digits < kHexDigitsUsed) value = value * 16 + hexDigit(at(*pos));
    }
    return static_cast<int32_t>(saturate(value));
  }
  // "0" and digits is octal, where 8 and 9 count as digits too; anything else is decimal.
  const int base = at(*pos) == '0' ? 8 : 10;
  // Saturating at every step keeps the product within 64 bits for any number of digits. As octal,
  // "019" gives 1 * 8 + 9 = 17.
  for (; isDigit(at(*pos)); ++*pos) value = saturate(value * base + (at(*pos) - '0'));
  return static_cast<int32_t>(value);
}

ConditionReader::Operand ConditionReader::readOperand(size_t* pos) {
  Operand o;
  skipBlanks(pos);
  char c = at(*pos);
  if (isDigit(c)) {
    o.kind = Operand::kNumber;
    o.value = readNumber(pos);
  } else if (c == '\'') {
    ++*pos;
    size_t start = *pos;
    while (at(*pos) != '\0' && (at(*pos) != '\'' || isLiteral(*pos))) ++*pos;
    o.kind = Operand::kText;
    // This value stands for the text when it is compared with a number or group. Being non-zero,
    // it also makes a lone quoted text hold, even an empty one.
    o.value = -2;
    o.text.assign(text_ + start, *pos - start);
    if (at(*pos) == '\'') ++*pos;
  } else if (c == '(') {
    // Tested before recursing, so that the depth limit bounds the stack; depth_ is lowered again
    // before the error return below, which keeps the count right on both paths.
    if (depth_ >= kMaxConditionDepth) return Operand();
    ++*pos;
    ++depth_;
    int held = readCondition(pos);
    --depth_;
    if (held < 0) return Operand();
    skipBlanks(pos);
    if (at(*pos) == ')') ++*pos;
    o.kind = Operand::kGroup;
    o.value = held;
  }
  return o;
}

int ConditionReader::readTerm(size_t* pos) {
  Operand left = readOperand(pos);
  if (left.kind == Operand::kError) return -1;
  skipBlanks(pos);
  enum { kEq, kNe, kLt, kLe, kGt, kGe } op;
  char c = at(*pos);
  // The test for the terminator keeps the look-ahead from reading past the end of the text.
  bool followedByEquals = c != '\0' && at(*pos + 1) == '=';
  if (c == '=' || c == '!') {
    if (!followedByEquals) return -1;
    op = c == '=' ? kEq : kNe;
    *pos += 2;
  } else if (c == '<' || c == '>') {
    op = c == '<' ? (followedByEquals ? kLe : kLt) : (followedByEquals ? kGe : kGt);
    *pos += followedByEquals ? 2 : 1;
  } else {
    return left.value != 0 ? 1 : 0;
  }
  Operand right = readOperand(pos);
  if (right.kind == Operand::kError) return -1;

  int64_t difference;
  if (left.kind == Operand::kText && right.kind == Operand::kText) {
    int cmp = std::strcmp(left.text.c_str(), right.text.c_str());
    difference = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
  } else {
    difference = operandValue(left) - operandValue(right);
  }
  switch (op) {
    case kEq:
      return difference == 0;
    case kNe:
      return difference != 0;
    case kLt:
      return difference < 0;
    case kLe:
      return difference <= 0;
    case kGt:
      return difference > 0;
    case kGe:
      return difference >= 0;
  }
  return -1;
}

int ConditionReader::readCondition(size_t* pos) {
  bool held = false;
  for (;;) {
    bool all = true;
    for (;;) {
      int term = readTerm(pos);
      if (term < 0) return -1;
      // A false term does not end the loop: the remaining terms must still be read to move the
      // position on and to find malformed ones. "0,1;1" fails its first list and holds through the
      // second.
      if (term == 0) all = false;
      skipBlanks(pos);
      if (at(*pos) != ',') break;
      ++*pos;
    }
    if (all) held = true;
    if (at(*pos) != ';') return held ? 1 : 0;
    ++*pos;
  }
}

int evaluateOperand(const char* text, int* position, char* buffer, int size) {
  if (!text || !position || *position < 0) return -1;
  size_t pos = static_cast<size_t>(*position);
  ConditionReader reader(text);
  ConditionReader::Operand o = reader.readOperand(&pos);
  *position = static_cast<int>(pos);
  // For any other kind the buffer is left untouched, while the position has moved even on an
  // error.
  if (o.kind == ConditionReader::Operand::kText) copyCut(buffer, o.text.c_str(), size);
  return o.value;
}
