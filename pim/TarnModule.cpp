/*
 * Resolves Ruby constants in layers, tarnHashConstant over tarnConstant over tarnModule; each call
 * looks the name up again and keeps no VALUE, so a rebound constant is seen next time.
 */
#include "pim/TarnModule.h"

#include "pim/RubyBoundary.h"

#include <string>

namespace pim {

VALUE tarnModule() {
  return protect([] { return rb_path2class("Tarn"); });
}

VALUE tarnConstant(const char* name) {
  VALUE tarn = tarnModule();
  return protect([&] { return rb_const_get(tarn, rb_intern(name)); });
}

VALUE tarnHashConstant(const char* name) {
  VALUE value = tarnConstant(name);
  if (!RB_TYPE_P(value, T_HASH)) {
    raiseRuby(rb_eTypeError,
              std::string("Tarn::") + name + " must be a Hash, not " + rb_obj_classname(value));
  }
  return value;
}

}  // namespace pim
