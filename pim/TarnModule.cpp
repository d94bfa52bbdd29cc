#include "pim/TarnModule.h"

#include "pim/RubyBoundary.h"

namespace pim {

VALUE tarnModule() {
  return protect([] { return rb_path2class("Tarn"); });
}

VALUE tarnConstant(const char* name) {
  VALUE tarn = tarnModule();
  return protect([&] { return rb_const_get(tarn, rb_intern(name)); });
}

}  // namespace pim
