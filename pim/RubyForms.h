// The operations whose form differs between the interpreter versions the module is built for. The
// build picks the forms with PIM_RUBY_FORMS (200: the Ruby 2.0 forms of Pim2015 and Pim2016; 220:
// the Ruby 2.2 forms of Pim2017); the behaviour is the same. Only RubyForms.cpp depends on the
// choice, so it is the one file compiled once per module.
#pragma once

#include "pim/RubyApi.h"

namespace pim {
namespace forms {

// Calls the receiver's public method (rb_funcall3 / rb_funcallv_public).
VALUE callPublic(VALUE receiver, ID method, int argc, const VALUE* argv);
// A new empty Array with room for the count (rb_ary_new2 / rb_ary_new_capa).
VALUE newArrayWithCapacity(long capacity);
// A new Array of three values (rb_ary_new3 / rb_ary_new_from_args).
VALUE newArrayOf3(VALUE a, VALUE b, VALUE c);
// A Float (the header's inline creation / rb_float_new).
VALUE newFloat(double value);
// The Symbol of a name, for keys of option hashes (ID2SYM / rb_id2sym of rb_intern).
VALUE symbolOf(const char* name);
// Before native code writes into an object's memory directly (nothing /
// rb_gc_writebarrier_unprotect).
void writeBarrierUnprotect(VALUE object);

// The forms this build uses (200 or 220).
int rubyFormsVersion();

}  // namespace forms
}  // namespace pim
