/*
 * Expands in two passes: the first, without a buffer, gets the size, and the second fills a buffer
 * of that size.
 */
#include "actions/ExpandedContent.h"

#include <vector>

#include "engine/InstallExchangeInfo.h"

std::string expandedContent(InstallExchangeInfo& engine, const char* content) {
  if (!content || !*content) return std::string();
  const int size = engine.expandVariables(content, nullptr, 0, false);
  // A size of 1 has room only for the NUL.
  if (size <= 1) return std::string();
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  engine.expandVariables(content, buffer.data(), size, false);
  return std::string(buffer.data());
}
