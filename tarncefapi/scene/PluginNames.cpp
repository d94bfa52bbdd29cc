#include "scene/PluginNames.h"

#include "scene/Utf8.h"

#include <array>

namespace TarnCef {

bool isValidNameChar(char32_t c) {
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
  // isValidNameChar of every ASCII code point, asked once.
  static const std::array<bool, 128> valid = [] {
    std::array<bool, 128> table{};
    for (char32_t c = 0; c < table.size(); ++c) table[c] = isValidNameChar(c);
    return table;
  }();
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= valid.size() || !valid[c]) return false;
  }
  return true;
}

std::optional<std::string> sanitizePluginName(std::string_view name) {
  if (isPlainPluginName(name)) return std::string(name);
  auto codePoints = utf8ToCodePoints(name);
  if (!codePoints) return std::nullopt;
  for (char32_t& c : *codePoints) {
    if (!isValidNameChar(c)) c = U'_';
  }
  return codePointsToUtf8(*codePoints);
}

std::string topLevelName(std::string_view name) {
  if (name.size() <= 1) return std::string();
  const auto second = name.find('/', 1);
  return std::string(name.substr(0, second));
}

bool isAcceptablePluginName(std::string_view name) {
  return name.size() >= 2 && name.front() == '/';
}

}  // namespace TarnCef
