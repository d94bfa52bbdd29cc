// A random colour of three floats in [0, 1]: three calls of the C runtime's rand, each multiplied
// by the 32-bit float nearest to 1/32767; the first call gives z, the second y, the third x.
#pragma once

#include "pim/TableRecords.h"

namespace pim {

Vector3f randomColor();

}  // namespace pim
