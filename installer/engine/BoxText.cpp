/*
 * Strips at most one leading prefix, matched with case: "ERROR: WARNING: x" gives "WARNING: x".
 */
#include "engine/BoxText.h"

#include <cstring>

std::string boxText(const char* text) {
  if (!text) return std::string();
  for (const char* prefix : {"ERROR: ", "WARNING: "}) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) == 0) return std::string(text + n);
  }
  return std::string(text);
}
