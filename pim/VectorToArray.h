// A vector of three floats as a Ruby Array of three Floats [x, y, z].
#pragma once

#include "pim/RubyApi.h"
#include "pim/TableRecords.h"

namespace pim {

VALUE vectorToArray(const Vector3f& vector);

}  // namespace pim
