// Loading the product's scripts: plain .rb files through Ruby's require, scrambled .rbc files by
// reading, unscrambling (ScriptScramble.h) and evaluating them.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// Tarn.require_crypt(path, name): the script `name` of the folder of `path`. The result of require
// for a plain script (also when neither file exists: Ruby's LoadError), true after a scrambled
// script was evaluated, false when that scrambled script was already loaded by this function.
VALUE tarnRequireCrypt(VALUE self, VALUE path, VALUE name);

}  // namespace pim
