// Ruby values that native code holds while Ruby does not see them.
//
// gcProtect stores the value in Tarn::GC_PROTECT (value => value) and also pins it natively, so
// that neither a collection nor a compaction (GC.compact moves what only a Hash references)
// invalidates the value native code keeps. gcUnprotect undoes both. Immediate values (nil, numbers
// held inline) need no protection and are ignored. Ruby thread only; failures pass as RubyJump.
// A Tarn::GC_PROTECT that a script rebound to something else than a Hash makes gcProtect raise
// TypeError (RubyRaise) before anything is held; gcUnprotect then only lets the native hold go.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

void gcProtect(VALUE value);
void gcUnprotect(VALUE value);

// A new Hash for Tarn::GC_PROTECT. It compares its keys by identity: a Hash or an Array protected
// while native code fills it would otherwise be filed under the hash of its contents at the time it
// was added, and could not be found again to be removed.
VALUE newGcProtectTable();

// Keeps the value alive and in place for the rest of the process (a pin that is never removed).
void pinForever(VALUE value);

}  // namespace pim
