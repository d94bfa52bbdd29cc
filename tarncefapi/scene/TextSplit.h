// Splitting texts at delimiter characters and comparing message arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TarnCef {

// Appends every maximal run of characters that holds no delimiter, in order; runs of delimiters
// give no empty items. The list is not cleared first.
void tokenizeByDelimiters(std::string_view text, std::string_view delimiters,
                          std::vector<std::string>& list);

// tokenizeByDelimiters with the delimiter characters given as a zero-terminated text.
void splitByDelimiters(std::string_view text, const char* delimiters,
                       std::vector<std::string>& list);

// True when the text equals the literal byte for byte over its whole length.
bool messageArgEquals(const char* literal, std::string_view text);

}  // namespace TarnCef
