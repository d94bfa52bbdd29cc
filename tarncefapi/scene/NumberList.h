// The numbers inside a value text such as "Vector(1, 2, 3)".
#pragma once

#include <string>
#include <vector>

namespace TarnCef {

// Cuts the text at "(", ")" and "," and appends every piece that reads as a single-precision number
// (leading blanks skipped, trailing characters ignored); pieces that do not read, such as "Vector"
// or a blank, are dropped. Callers check the count they need.
void parseNumberList(const std::string& text, std::vector<float>& numbers);

}  // namespace TarnCef
