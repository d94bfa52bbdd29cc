// Texts between Ruby and native code.
//
// Two modes read a Ruby value as text: strict (a String only) and lenient (a String, or else what
// its `to_s` returns). Native texts are zero-terminated, so a text read from a String ends at its
// first NUL byte. Strings made for Ruby are tagged UTF-8. Failures throw RubyRaise
// (RubyBoundary.h); a `to_s` that raises passes its error on as RubyJump.
#pragma once

#include "pim/RubyApi.h"

#include <optional>
#include <string>
#include <string_view>

namespace pim {

// The String whose bytes are the value's text: the value itself when it is a String. Otherwise,
// when `to_s` is not allowed, StandardError "Expected String but got <class name>"; when it is
// allowed, StandardError "Could not convert <class name> to String" unless the value answers `to_s`
// with a String, whose result is returned.
VALUE stringBytesOf(VALUE value, bool allowToS);

// The text of stringBytesOf, copied up to its first NUL byte.
std::string toStdString(VALUE value, bool allowToS);

// The text of stringBytesOf, whole: refused when it holds a NUL byte (native code would otherwise
// act on another text than the String holds): ArgumentError "string contains null byte".
std::string toWholeString(VALUE value, bool allowToS);

// A path argument: the strict text, refused whole when it holds a NUL byte (toWholeString). Every
// path the module hands to native code is read through it (or through pathTextOf).
std::string toPathString(VALUE value);

// The whole text of a String that holds no NUL byte; nothing for a String with one (it names no
// file native code can reach) and for any other value. For paths that must not raise.
std::optional<std::string> pathTextOf(VALUE value);

// A new String of the bytes up to the first NUL, tagged UTF-8.
VALUE newUtf8String(const char* text);
VALUE newUtf8String(std::string_view text);

// The Symbol of a text (newUtf8String, then `to_sym`).
VALUE textToSymbol(std::string_view text);

}  // namespace pim
