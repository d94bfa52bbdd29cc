// The module functions that setup defines on Tarn, and the classes it defines under it, each list
// in its fixed order.
#pragma once

#include "pim/RubyApi.h"

#include <cstddef>

namespace pim {

struct ModuleFunction {
  const char* name;
  VALUE (*function)(ANYARGS);  // null: not part of this build
  int arity;
};

// The table of module functions in the order of definition.
const ModuleFunction* moduleFunctions(size_t& count);

// Defines every function of the table that this build has.
void defineModuleFunctions(VALUE tarn);

// Defines the classes under Tarn in their order (and the module Tarn::ThirdParty with its class).
void defineModuleClasses(VALUE tarn);

}  // namespace pim
