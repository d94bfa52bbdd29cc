// Decimal texts of integers, written through a text stream in the classic locale.
#pragma once

#include <string>

namespace TarnCef {

// The decimal text of the number into text; true unless the stream failed (text unchanged then).
bool intToString(long long number, std::string& text);

}  // namespace TarnCef
