// The Ruby module Tarn and its constants, as the module's functions reach them.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// The module Tarn (defined by the product's scripts before the module loads). Raises Ruby's error
// as RubyJump when it is not defined.
VALUE tarnModule();

// A constant of Tarn (Tarn::CALLBACKS, Tarn::GC_PROTECT, ...); Ruby's NameError as RubyJump when it
// is not defined.
VALUE tarnConstant(const char* name);

// A constant of Tarn that native code reads and writes as a Hash (Tarn::CALLBACKS,
// Tarn::GC_PROTECT). Scripts may rebind it; anything but a Hash is refused with TypeError
// "Tarn::<name> must be a Hash, not <class name>" (RubyRaise) before native code touches it.
VALUE tarnHashConstant(const char* name);

}  // namespace pim
