/*
 * Pulls floats from a value text by cutting it into tokens and appending those that convert, after
 * whatever the list already holds.
 */
#include "scene/NumberList.h"

#include "scene/TextSplit.h"
#include "scene/ValueText.h"

namespace TarnCef {

void parseNumberList(const std::string& text, std::vector<float>& numbers) {
  if (text.empty()) return;
  std::vector<std::string> tokens;
  tokenizeByDelimiters(text, "(),", tokens);
  for (const auto& token : tokens) {
    float value = 0.0f;
    if (textToFloat(token, value)) numbers.push_back(value);
  }
}

}  // namespace TarnCef
