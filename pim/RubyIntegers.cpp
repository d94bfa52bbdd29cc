/*
 * Runs Ruby's numeric conversions under protect, carrying the result out through a captured local
 * because the protected block must itself return a VALUE.
 */
#include "pim/RubyIntegers.h"

#include "pim/RubyBoundary.h"

namespace pim {

int64_t rubyInteger(VALUE value) {
  int64_t out = 0;
  protect([&] {
    out = int64_t(rb_num2ll(value));
    return Qnil;
  });
  return out;
}

float rubyFloat32(VALUE value) {
  double out = 0;
  protect([&] {
    out = rb_num2dbl(value);
    return Qnil;
  });
  return float(out);
}

}  // namespace pim
