// The text form of every parameter value kind: writers and parsers. Numbers are written and read
// in the classic locale whatever the process's global locale is.
//
// Parsers return true on success and leave their output exactly as it was on failure, so a caller
// that presets a default keeps it.
#pragma once

#include "scene/ValueRecords.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace TarnCef {

// Scalars: one value read from the start of the text (leading white space skipped, the rest of the
// text ignored). An empty text, one that does not begin with a number, or a number out of range
// fails.
bool textToInt(const std::string& text, int& out);
bool textToFloat(const std::string& text, float& out);
bool textToDouble(const std::string& text, double& out);
// Whether textToDouble and textToInt would succeed, without the value.
bool readsAsDouble(const std::string& text);
bool readsAsInt(const std::string& text);
// Reads an unsigned number; only 0 (false) and 1 (true) succeed.
bool textToBool(const std::string& text, bool& out);

// Composites: the text must hold the kind's opening word ("Color(" or "AColor(", "Vector(",
// "Matrix(", "Transform(") and exactly the kind's count of numbers (3 or 4, 3, 9, 12).
bool textToColor(const std::string& text, TarnCefColor& out);
bool textToAColor(const std::string& text, AColor& out);
bool textToVector(const std::string& text, TarnCefVector& out);
bool textToMatrix(const std::string& text, TarnCefMatrix& out);
bool textToTransform(const std::string& text, TarnCefTransform& out);

// The items between the first "(" and the last ")", cut at "," (empty pieces dropped) and trimmed;
// appended to the list. Nothing for an empty text or one without the parentheses.
void parseListValue(const std::string& text, std::vector<std::string>& list);

// Removes leading and trailing space, tab, line feed, vertical tab, form feed and carriage return.
void trimWhitespace(std::string& text);

// Writers. Those that go through a stream report whether it stayed good.
bool boolToText(bool value, std::string& out);
bool intToString(int value, std::string& out);
// Six significant digits in the general notation ("0.5", "1.5e-07", "1").
bool floatToText(float value, std::string& out);
bool stringToText(const std::string& value, std::string& out);

// "Vector(x, y, z)"
std::string vectorToText(const TarnCefVector& value);
// "Matrix(Vector(...), Vector(...), Vector(...))"
std::string matrixToText(const TarnCefMatrix& value);
// "Transform(Matrix(...), Vector(...))"
std::string transformToText(const TarnCefTransform& value);
// "Color(r, g, b)" (an alpha is never written)
std::string colorToText(const TarnCefColor& value);
// "List(a,b,c)": the non-empty items joined by "," without spaces.
std::string listToText(const std::vector<std::string>& items);

void writeVectorText(std::ostream& out, const TarnCefVector& value);
void writeMatrixText(std::ostream& out, const TarnCefMatrix& value);

}  // namespace TarnCef
