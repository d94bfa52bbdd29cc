/*
 * Writes a colour through a stream fixed to the classic locale, so the decimal separator is a
 * point whatever the global locale.
 */
#include "pim/ColorText.h"

#include <locale>
#include <sstream>

namespace pim {

std::string colorText(const Vector3f& color) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << "Color(" << color.x << ", " << color.y << ", " << color.z << ")";
  return out.str();
}

}  // namespace pim
