/*
 * Escapes in a single pass: a switch picks the short forms, and its default case handles the
 * remaining bytes.
 */
#include "JsonEscape.h"

namespace TarnCef {

std::string jsonEscape(std::string_view text) {
  static const char hexDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would otherwise be negative and pass the
    // control-byte test.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          // High nibble first: byte 0x1f ends as 001f.
          out += hexDigits[byte >> 4];
          out += hexDigits[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace TarnCef
