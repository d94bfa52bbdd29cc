// The text form of a colour in the scene model: "Color(" r ", " g ", " b ")", each component as a
// stream writes a float by default (six significant digits).
#pragma once

#include "pim/TableRecords.h"

#include <string>

namespace pim {

// x is red, y green, z blue.
std::string colorText(const Vector3f& color);

}  // namespace pim
