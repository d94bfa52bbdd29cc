// The extension entry of one module file: Init_Pim2015, Init_Pim2016 or Init_Pim2017, named by the
// build (PIM_INIT_FUNCTION). The only symbol the module file exports.
#include "pim/LiveRenderer.h"
#include "pim/ModuleSetup.h"

#ifndef PIM_INIT_FUNCTION
#error "PIM_INIT_FUNCTION must name the extension entry of this module"
#endif

// Looks Tarn up by path (Ruby raises its own error when the product's scripts did not define it,
// and nothing is defined), adds get_build_version and init, and makes the progress object (whose
// timer belongs to this thread, the Ruby thread). Nothing else happens at load.
extern "C" __attribute__((visibility("default"))) void PIM_INIT_FUNCTION() {
  VALUE tarn = rb_path2class("Tarn");
  rb_define_module_function(tarn, "get_build_version", RUBY_METHOD_FUNC(pim::tarnGetBuildVersion),
                            0);
  rb_define_module_function(tarn, "init", RUBY_METHOD_FUNC(pim::tarnInit), 1);
  pim::progressInfo();
}
