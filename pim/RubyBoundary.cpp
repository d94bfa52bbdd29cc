/*
 * Throws the module's Ruby errors and reads Ruby's pending one.
 */
#include "pim/RubyBoundary.h"

namespace pim {

void raiseRuby(VALUE exceptionClass, std::string message) {
  throw RubyRaise(exceptionClass, std::move(message));
}

VALUE pendingRubyError() { return rb_errinfo(); }

}  // namespace pim
