/*
 * Checks and repairs plugin names. Plain ASCII names are settled by a byte table without decoding;
 * other names go through code points, where forbidden characters are replaced, and back to UTF-8.
 * The leading slash is judged separately from the characters, so a sanitized name may still be one
 * a container refuses.
 */
#include "scene/PluginNames.h"

#include "scene/Utf8.h"

#include <array>

namespace TarnCef {

namespace {

constexpr bool validNameChar(char32_t c) {
  if (c <= 31) return false;
  if (c >= 127 && c <= 159) return false;
  switch (c) {
    case U'"':
    case U'\'':
    case U',':
    case U':':
    case U';':
    case U'@':
    case U'\\':
      return false;
    default:
      return true;
  }
}

// validNameChar of every byte that is a whole code point (ASCII); false for every other byte.
constexpr std::array<bool, 256> plainNameBytes() {
  std::array<bool, 256> table{};
  for (char32_t c = 0; c < 128; ++c) table[c] = validNameChar(c);
  return table;
}

constexpr std::array<bool, 256> kPlainNameBytes = plainNameBytes();

}  // namespace

bool isValidNameChar(char32_t c) { return validNameChar(c); }

std::optional<std::u32string> utf8ToCodePoints(std::string_view text) {
  return detail::decodeUtf8(text);
}

std::optional<std::string> codePointsToUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) {
    if (!detail::appendUtf8(out, c)) return std::nullopt;
  }
  return out;
}

bool isPlainPluginName(std::string_view name) {
  bool plain = true;
  // The cast keeps bytes from 128 up from becoming negative indexes where char is signed. The loop
  // runs on after a bad byte, so its body has no branch.
  for (const char byte : name) plain &= kPlainNameBytes[static_cast<unsigned char>(byte)];
  return plain;
}

std::optional<std::string> sanitizePluginName(std::string_view name) {
  if (isPlainPluginName(name)) return std::string(name);
  auto codePoints = utf8ToCodePoints(name);
  if (!codePoints) return std::nullopt;
  for (char32_t& c : *codePoints) {
    // Replaces one code point by one, so the number of code points stays the same: "/a:b" becomes
    // "/a_b".
    if (!isValidNameChar(c)) c = U'_';
  }
  return codePointsToUtf8(*codePoints);
}

std::string topLevelName(std::string_view name) {
  if (name.size() <= 1) return std::string();
  // The search starts at 1 to pass over the leading slash. Without a second one it gives npos, and
  // substr then returns the whole name.
  const auto second = name.find('/', 1);
  return std::string(name.substr(0, second));
}

bool isAcceptablePluginName(std::string_view name) {
  return name.size() >= 2 && name.front() == '/';
}

}  // namespace TarnCef
