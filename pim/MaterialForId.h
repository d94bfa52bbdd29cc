// The SketchUp material of a material id, as the product's scripts find it.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// An Integer is passed to Tarn::MaterialSync.find_skp_material_by_id (the class of the product's
// scripts, looked up by its path on first use and kept for the life of the module) and its answer
// returned; any other value is returned unchanged. Ruby errors pass as RubyJump.
VALUE materialForId(VALUE id);

}  // namespace pim
