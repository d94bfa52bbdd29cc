/*
 * Cuts texts into items by two alternating searches, one for the start of a run and one for the
 * delimiter that ends it.
 */
#include "scene/TextSplit.h"

namespace TarnCef {

void tokenizeByDelimiters(std::string_view text, std::string_view delimiters,
                          std::vector<std::string>& list) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(delimiters, pos);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(delimiters, start);
    // The last item may have no delimiter after it: "a,,b" split at "," gives "a", then "b" up to
    // the end.
    if (end == std::string_view::npos) end = text.size();
    list.emplace_back(text.substr(start, end - start));
    pos = end;
  }
}

void splitByDelimiters(std::string_view text, const char* delimiters,
                       std::vector<std::string>& list) {
  // Null counts as no delimiters, so a non-empty text becomes one item.
  tokenizeByDelimiters(text, delimiters ? std::string_view(delimiters) : std::string_view(), list);
}

bool messageArgEquals(const char* literal, std::string_view text) {
  return literal != nullptr && text == std::string_view(literal);
}

}  // namespace TarnCef
