// Trimming characters of a set from either end of a text.
#pragma once

#include <string>
#include <string_view>

namespace pim {

// The text without its trailing characters that belong to the set; a text made only of such
// characters (the empty text included) is returned unchanged.
std::string trimRight(std::string_view text, std::string_view characters);
// The same at the start.
std::string trimLeft(std::string_view text, std::string_view characters);

}  // namespace pim
