/*
 * Formats through a stream bound to the classic locale, so the global locale cannot insert digit
 * grouping.
 */
#include "bridge/IntToString.h"

#include <locale>
#include <sstream>

namespace TarnCef {

bool intToString(long long number, std::string& text) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream << number;
  if (!stream) return false;
  text = stream.str();
  return true;
}

}  // namespace TarnCef
