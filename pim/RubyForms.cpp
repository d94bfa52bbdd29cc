/*
 * Gives a few Ruby C API calls names and signatures that stay the same while the preprocessor
 * picks their bodies. A PIM_RUBY_FORMS of 220 or more takes the first set and a lower one the
 * second, so a function added to one set is needed in the other too.
 */
#include "pim/RubyForms.h"

#ifndef PIM_RUBY_FORMS
#error "PIM_RUBY_FORMS must name the interpreter forms of this module (200 or 220)"
#endif

namespace pim {
namespace forms {

#if PIM_RUBY_FORMS >= 220

VALUE callPublic(VALUE receiver, ID method, int argc, const VALUE* argv) {
  return rb_funcallv_public(receiver, method, argc, argv);
}
VALUE newArrayWithCapacity(long capacity) { return rb_ary_new_capa(capacity); }
VALUE newArrayOf3(VALUE a, VALUE b, VALUE c) { return rb_ary_new_from_args(3, a, b, c); }
VALUE newFloat(double value) { return rb_float_new(value); }
VALUE symbolOf(const char* name) { return rb_id2sym(rb_intern(name)); }
void writeBarrierUnprotect(VALUE object) { rb_gc_writebarrier_unprotect(object); }

#else

// rb_funcall3 also reaches public methods only, so a private method is refused in both forms.
VALUE callPublic(VALUE receiver, ID method, int argc, const VALUE* argv) {
  return rb_funcall3(receiver, method, argc, argv);
}
VALUE newArrayWithCapacity(long capacity) { return rb_ary_new2(capacity); }
VALUE newArrayOf3(VALUE a, VALUE b, VALUE c) { return rb_ary_new3(3, a, b, c); }
VALUE newFloat(double value) { return DBL2NUM(value); }
VALUE symbolOf(const char* name) { return ID2SYM(rb_intern(name)); }
void writeBarrierUnprotect(VALUE object) { (void)object; }

#endif

int rubyFormsVersion() { return PIM_RUBY_FORMS; }

}  // namespace forms
}  // namespace pim
