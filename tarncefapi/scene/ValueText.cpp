/*
 * Turns parameter texts into typed values and back. Scalars are read by a short digit scan or a
 * per-thread stream; composites become a flat list of numbers whose count each reader checks
 * before filling its record. The readers that return false do so before assigning, so the caller's
 * value survives a failed read. Numbers are written through streams in the classic locale, which
 * keeps the texts independent of the global locale.
 */
#include "scene/ValueText.h"

#include "scene/NumberList.h"
#include "scene/TextSplit.h"

#include <locale>
#include <sstream>

namespace TarnCef {

namespace {

// One classic-locale stream per thread, reset for every read: making a stream and giving it its
// locale costs more than the read.
std::istringstream& classicIn(const std::string& text) {
  // The returned reference is to this one shared stream, so the next call on the same thread
  // resets it.
  thread_local std::istringstream in = [] {
    std::istringstream stream;
    stream.imbue(std::locale::classic());
    return stream;
  }();
  // The previous read usually leaves the end-of-file flag set, and str() does not reset flags;
  // without clear() the next read would fail at once.
  in.clear();
  in.str(text);
  return in;
}

// Reads one value from the start of the text, after optional white space. What follows the value
// is not checked, so "7 cm" reads as the int 7.
template <class T>
bool readScalar(const std::string& text, T& out) {
  std::istringstream& in = classicIn(text);
  // The stream stores a value even when it fails, such as the largest int on overflow, so it goes
  // into a local first.
  T value{};
  in >> value;
  if (in.fail() || in.bad()) return false;
  out = value;
  return true;
}

// The classic locale fixes "." as the decimal point and puts no grouping marks into large numbers.
std::ostringstream classicOut() {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  return out;
}

// The value written by a default stream in the classic locale; false, out untouched, when the
// stream did not stay good.
template <class T>
bool writeThroughStream(const T& value, std::string& out) {
  auto stream = classicOut();
  stream << value;
  if (!stream.good()) return false;
  out = stream.str();
  return true;
}

// The word may stand anywhere in the text, so "Color(" is also found inside "AColor(".
bool containsWord(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// The numbers of a composite text, when it is not empty and holds one of the opening words.
bool compositeNumbers(const std::string& text, const char* word, const char* otherWord,
                      std::vector<float>& numbers) {
  if (text.empty()) return false;
  // Only the opening word is tested here; whether enough numbers follow is left to the caller's
  // check of the count.
  if (!containsWord(text, word) && !(otherWord && containsWord(text, otherWord))) return false;
  parseNumberList(text, numbers);
  return true;
}

// The plain forms that the stream reads the same way, without the stream: "-"? digits, with
// at most nine digits (an int), or with at most fifteen digits before an optional "." and at
// most fifteen after it (a double; no exponent, so never out of range). Anything else goes to
// the stream.
size_t leadingDigits(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end - at;
}

// Forms such as "+5", " 5" or the ten-digit "1234567890" are not plain and are left to the stream.
bool isPlainInt(const std::string& text) {
  const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t digits = leadingDigits(text, sign);
  return digits >= 1 && digits <= 9 && sign + digits == text.size();
}

bool isPlainDecimal(const std::string& text) {
  const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t whole = leadingDigits(text, sign);
  // At least one digit must stand before the point, so ".5" goes to the stream.
  if (whole < 1 || whole > 15) return false;
  size_t at = sign + whole;
  if (at == text.size()) return true;
  if (text[at] != '.') return false;
  const size_t fraction = leadingDigits(text, at + 1);
  // No digits are needed after the point: "5." has a fraction length of 0 and passes.
  return fraction <= 15 && at + 1 + fraction == text.size();
}

}  // namespace

bool textToInt(const std::string& text, int& out) {
  if (isPlainInt(text)) {
    int value = 0;
    for (const char c : text) {
      // With at most nine digits the sum cannot overflow. For "-42" the sign is skipped, the value
      // grows from 4 to 42, and the next step negates it.
      if (c != '-') value = value * 10 + (c - '0');
    }
    out = text[0] == '-' ? -value : value;
    return true;
  }
  return readScalar(text, out);
}
bool textToFloat(const std::string& text, float& out) { return readScalar(text, out); }
bool textToDouble(const std::string& text, double& out) { return readScalar(text, out); }

bool readsAsInt(const std::string& text) {
  int value = 0;
  // The scan alone settles plain texts; the stream is used only when it says no, and the value
  // read is dropped.
  return isPlainInt(text) || readScalar(text, value);
}

bool readsAsDouble(const std::string& text) {
  double value = 0;
  return isPlainDecimal(text) || readScalar(text, value);
}

bool textToBool(const std::string& text, bool& out) {
  unsigned int value = 0;
  if (!readScalar(text, value)) return false;
  // Only 0 and 1 count as a bool. Reading as unsigned turns "-1" into the largest value, so it is
  // refused here as "2" is.
  if (value > 1) return false;
  out = value == 1;
  return true;
}

bool textToColor(const std::string& text, TarnCefColor& out) {
  std::vector<float> n;
  if (!compositeNumbers(text, "Color(", "AColor(", n)) return false;
  // Both colour forms are accepted; a fourth number, the alpha, is dropped by the next step.
  if (n.size() != 3 && n.size() != 4) return false;
  out = TarnCefColor{n[0], n[1], n[2]};
  return true;
}

bool textToAColor(const std::string& text, AColor& out) {
  std::vector<float> n;
  if (!compositeNumbers(text, "Color(", "AColor(", n)) return false;
  if (n.size() != 3 && n.size() != 4) return false;
  // A text with three numbers has no alpha and is taken as fully opaque, 1.0.
  out = AColor{n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
  return true;
}

bool textToVector(const std::string& text, TarnCefVector& out) {
  std::vector<float> n;
  if (!compositeNumbers(text, "Vector(", nullptr, n) || n.size() != 3) return false;
  out = TarnCefVector{n[0], n[1], n[2]};
  return true;
}

bool textToMatrix(const std::string& text, TarnCefMatrix& out) {
  std::vector<float> n;
  if (!compositeNumbers(text, "Matrix(", nullptr, n) || n.size() != 9) return false;
  // The flat list holds the vectors one after another, so v[1] takes n[3] to n[5]. The check for
  // nine numbers keeps these indices valid.
  for (int i = 0; i < 3; ++i) out.v[i] = TarnCefVector{n[3 * i], n[3 * i + 1], n[3 * i + 2]};
  return true;
}

bool textToTransform(const std::string& text, TarnCefTransform& out) {
  std::vector<float> n;
  if (!compositeNumbers(text, "Transform(", nullptr, n) || n.size() != 12) return false;
  for (int i = 0; i < 3; ++i) out.m.v[i] = TarnCefVector{n[3 * i], n[3 * i + 1], n[3 * i + 2]};
  // The first nine numbers fill the matrix, and the last three are the offset.
  out.offset = TarnCefVector{n[9], n[10], n[11]};
  return true;
}

void trimWhitespace(std::string& text) {
  static const char* const spaces = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(spaces);
  // An empty text or one of white space only ends here, so the search from the back below always
  // finds a character.
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  const auto last = text.find_last_not_of(spaces);
  // For " ab " first is 1 and last is 2, so two characters are kept.
  text = text.substr(first, last - first + 1);
}

void parseListValue(const std::string& text, std::vector<std::string>& list) {
  if (text.empty()) return;
  const auto open = text.find('(');
  if (open == std::string::npos) return;
  // Searching for the last ")" keeps inner brackets within the content. The word before "(" is not
  // looked at.
  const auto close = text.rfind(')');
  if (close == std::string::npos || close < open) return;
  std::vector<std::string> pieces;
  // Brackets are not tracked while splitting, so a comma inside an item also separates:
  // "List(Color(1, 2, 3))" gives "Color(1", "2" and "3)".
  splitByDelimiters(std::string_view(text).substr(open + 1, close - open - 1), ",", pieces);
  for (auto& piece : pieces) {
    trimWhitespace(piece);
    // Items are added after those already in the list. A piece of blanks only is kept as an empty
    // item, while two adjacent commas give none.
    list.push_back(std::move(piece));
  }
}

bool boolToText(bool value, std::string& out) {
  out = value ? "1" : "0";
  return true;
}

bool intToString(int value, std::string& out) { return writeThroughStream(value, out); }
// The stream's default precision keeps six significant digits: 0.1234567 is written as 0.123457,
// so a float may not read back exactly.
bool floatToText(float value, std::string& out) { return writeThroughStream(value, out); }
bool stringToText(const std::string& value, std::string& out) {
  return writeThroughStream(value, out);
}

// Writes into the caller's stream, so the number format is the one set there and nested texts need
// no strings in between.
void writeVectorText(std::ostream& out, const TarnCefVector& v) {
  out << "Vector(" << v.x << ", " << v.y << ", " << v.z << ")";
}

void writeMatrixText(std::ostream& out, const TarnCefMatrix& m) {
  out << "Matrix(";
  // The vectors keep their own words: the identity gives "Matrix(Vector(1, 0, 0), Vector(0, 1, 0),
  // Vector(0, 0, 1))".
  writeVectorText(out, m.v[0]);
  out << ", ";
  writeVectorText(out, m.v[1]);
  out << ", ";
  writeVectorText(out, m.v[2]);
  out << ")";
}

std::string vectorToText(const TarnCefVector& value) {
  auto stream = classicOut();
  writeVectorText(stream, value);
  return stream.str();
}

std::string matrixToText(const TarnCefMatrix& value) {
  auto stream = classicOut();
  writeMatrixText(stream, value);
  return stream.str();
}

std::string transformToText(const TarnCefTransform& value) {
  auto stream = classicOut();
  stream << "Transform(";
  writeMatrixText(stream, value.m);
  stream << ", ";
  writeVectorText(stream, value.offset);
  stream << ")";
  return stream.str();
}

std::string colorToText(const TarnCefColor& value) {
  auto stream = classicOut();
  stream << "Color(" << value.r << ", " << value.g << ", " << value.b << ")";
  return stream.str();
}

std::string listToText(const std::vector<std::string>& items) {
  std::string out = "List(";
  bool first = true;
  for (const auto& item : items) {
    // Empty items are skipped before the comma is written, and first changes only after a real
    // item. So "", "a", "", "b" gives "List(a,b)", and no items give "List()".
    if (item.empty()) continue;
    if (!first) out += ',';
    out += item;
    first = false;
  }
  out += ')';
  return out;
}

}  // namespace TarnCef
