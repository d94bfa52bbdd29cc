/*
 * Widens each component to double, which loses nothing, and keeps the order x, y, z.
 */
#include "pim/VectorToArray.h"

#include "pim/RubyForms.h"

namespace pim {

VALUE vectorToArray(const Vector3f& vector) {
  return forms::newArrayOf3(forms::newFloat(double(vector.x)), forms::newFloat(double(vector.y)),
                            forms::newFloat(double(vector.z)));
}

}  // namespace pim
