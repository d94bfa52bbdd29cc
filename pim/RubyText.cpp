/*
 * Converts text between Ruby Strings and C++ strings. stringBytesOf chooses the String to read;
 * toStdString then cuts it at the first NUL byte, while toWholeString goes through pathTextOf and
 * refuses it. In the other direction newUtf8String cuts at a NUL too, and textToSymbol builds on
 * it.
 */
#include "pim/RubyText.h"

#include "pim/RubyBoundary.h"

#include <cstring>
#include <utility>

namespace pim {

namespace {

std::string className(VALUE value) { return rb_obj_classname(value); }

}  // namespace

VALUE stringBytesOf(VALUE value, bool allowToS) {
  if (RB_TYPE_P(value, T_STRING)) return value;
  if (!allowToS) raiseRuby(rb_eStandardError, "Expected String but got " + className(value));
  const ID toS = rb_intern("to_s");
  // Stays nil when the value has no to_s, so the one type check below catches that case and a to_s
  // with a non-String answer.
  VALUE text = Qnil;
  if (rb_respond_to(value, toS)) {
    text = protect([&] { return rb_funcall(value, toS, 0); });
  }
  if (!RB_TYPE_P(text, T_STRING)) {
    raiseRuby(rb_eStandardError, "Could not convert " + className(value) + " to String");
  }
  return text;
}

std::string toStdString(VALUE value, bool allowToS) {
  VALUE text = stringBytesOf(value, allowToS);
  const char* bytes = RSTRING_PTR(text);
  const long size = RSTRING_LEN(text);
  const void* nul = std::memchr(bytes, '\0', size_t(size));
  std::string out(bytes, nul ? static_cast<const char*>(nul) : bytes + size);
  // bytes points into the String, which must stay alive until the copy is made; a to_s result may
  // have no other holder.
  RB_GC_GUARD(text);
  return out;
}

std::string toWholeString(VALUE value, bool allowToS) {
  std::optional<std::string> text = pathTextOf(stringBytesOf(value, allowToS));
  // stringBytesOf has already ensured a String, so an empty optional can only mean a NUL byte.
  if (!text) raiseRuby(rb_eArgError, "string contains null byte");
  return std::move(*text);
}

std::string toPathString(VALUE value) { return toWholeString(value, false); }

std::optional<std::string> pathTextOf(VALUE value) {
  if (!RB_TYPE_P(value, T_STRING)) return std::nullopt;
  const char* bytes = RSTRING_PTR(value);
  const long size = RSTRING_LEN(value);
  if (std::memchr(bytes, '\0', size_t(size))) return std::nullopt;
  std::string out(bytes, size_t(size));
  RB_GC_GUARD(value);
  return out;
}

VALUE newUtf8String(const char* text) { return newUtf8String(std::string_view(text ? text : "")); }

VALUE newUtf8String(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  return rb_utf8_str_new(text.data(), long(text.size()));
}

VALUE textToSymbol(std::string_view text) {
  VALUE string = newUtf8String(text);
  // to_sym raises for bytes that are not valid UTF-8, hence the protect.
  return protect([&] { return rb_funcall(string, rb_intern("to_sym"), 0); });
}

}  // namespace pim
