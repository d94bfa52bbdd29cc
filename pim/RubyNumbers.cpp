/*
 * Unboxes Ruby numbers only after checkRubyType has accepted the type, since RB_FIX2LONG and
 * rb_float_value do not check it themselves.
 */
#include "pim/RubyNumbers.h"

#include "pim/RubyChecks.h"
#include "pim/RubyTypeName.h"

namespace pim {

int32_t toInt32(VALUE value) {
  checkRubyType(value, kRubyFixnum, nullptr, rb_eStandardError);
  const long number = RB_FIX2LONG(value);
  return int32_t(uint32_t(static_cast<unsigned long>(number)));
}

double toDouble(VALUE value) {
  checkRubyType(value, kRubyFloat, nullptr, rb_eStandardError);
  return rb_float_value(value);
}

}  // namespace pim
