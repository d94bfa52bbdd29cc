// Strict UTF-8 decoding and encoding shared by the name and text-encoding helpers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace TarnCef::detail {

// Nothing when the text is not well-formed UTF-8 (overlong forms, encoded surrogates, code points
// above U+10FFFF, stray or missing continuation bytes).
std::optional<std::u32string> decodeUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; false (nothing appended) for a surrogate or a value above
// U+10FFFF.
bool appendUtf8(std::string& out, char32_t codePoint);

}  // namespace TarnCef::detail
