// Calling Ruby callbacks from the poller, and reporting what they raise.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// Prints, each through Kernel#puts (so to $stdout): the label, the error's `message`, then its
// `backtrace` (one line per frame). An error while printing is dropped. Returns nil.
VALUE printCallbackError(VALUE label, VALUE error);

// Calls the public method `call` of the callable with the elements of the argument Array. Every
// non-local exit is caught here, so none jumps through native frames:
// - a StandardError is printed (printCallbackError with the label) and cleared: the result is 0;
// - any other exception (SystemExit, Interrupt, Exception itself) is printed the same way, and the
//   result is Ruby's jump state, with the error left pending for the caller to resume (rb_jump_tag)
//   or drop (dropPendingRubyExit);
// - a throw or other jump without an exception: its state, pending likewise.
int callCallbackProtected(VALUE callable, VALUE arguments, VALUE label);

// Forgets a pending exit reported by callCallbackProtected.
void dropPendingRubyExit();

}  // namespace pim
