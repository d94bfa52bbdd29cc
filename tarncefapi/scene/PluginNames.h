// Plugin names: the characters a name may hold, sanitizing, the top-level name, and the UTF-8 code
// point conversions behind them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace TarnCef {

// False for the code points 0-31, '"', '\'', ',', ':', ';', '@', '\\' and 127-159.
bool isValidNameChar(char32_t codePoint);

// Well-formed UTF-8 to code points; nothing ("bad conversion") for text that is not well-formed
// UTF-8 (overlong forms, surrogates, values above U+10FFFF, cut sequences).
std::optional<std::u32string> utf8ToCodePoints(std::string_view text);
// Code points to UTF-8. Code points that cannot be encoded give nothing.
std::optional<std::string> codePointsToUtf8(std::u32string_view codePoints);

// True when every byte is ASCII that isValidNameChar accepts: such a name is its own sanitised
// form, which callers may then use without making it.
bool isPlainPluginName(std::string_view name);

// Every code point for which isValidNameChar is false becomes one '_'; nothing else changes. A
// leading "/" is neither added nor required. Nothing for text that is not well-formed UTF-8.
std::optional<std::string> sanitizePluginName(std::string_view name);

// The name up to, not including, the second "/": "/a/b/c" gives "/a", "/a" gives "/a"; a name of
// one byte or none gives the empty text.
std::string topLevelName(std::string_view name);

// A name a container accepts: at least two bytes, beginning with "/".
bool isAcceptablePluginName(std::string_view name);

}  // namespace TarnCef
