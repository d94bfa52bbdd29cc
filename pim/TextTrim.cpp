/*
 * Copies a text without the set's characters at one end, using one search from that end.
 */
#include "pim/TextTrim.h"

namespace pim {

std::string trimRight(std::string_view text, std::string_view characters) {
  const size_t last = text.find_last_not_of(characters);
  if (last == std::string_view::npos) return std::string(text);
  // For "ab  " and a space, last is 1, so two characters stay.
  return std::string(text.substr(0, last + 1));
}

std::string trimLeft(std::string_view text, std::string_view characters) {
  const size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return std::string(text);
  return std::string(text.substr(first));
}

}  // namespace pim
