/*
 * Runs Ruby code under rb_protect, for the callback itself and again for printing its error. A
 * protected body takes a single VALUE, so the arguments travel as the address of a struct on the
 * caller's stack. callCallbackProtected sorts what escaped by its class and passes exceptions to
 * printCallbackError, whose own failures are swallowed.
 */
#include "pim/CallbackError.h"

#include "pim/RubyForms.h"

namespace pim {

namespace {

struct PrintArgs {
  VALUE label;
  VALUE error;
};

VALUE putsValue(VALUE value) { return rb_funcall(rb_mKernel, rb_intern("puts"), 1, value); }

VALUE printAll(VALUE data) {
  const PrintArgs* args = reinterpret_cast<const PrintArgs*>(data);
  putsValue(args->label);
  putsValue(rb_funcall(args->error, rb_intern("message"), 0));
  putsValue(rb_funcall(args->error, rb_intern("backtrace"), 0));
  return Qnil;
}

struct CallArgs {
  VALUE callable;
  VALUE arguments;
};

VALUE callNow(VALUE data) {
  const CallArgs* args = reinterpret_cast<const CallArgs*>(data);
  return forms::callPublic(args->callable, rb_intern("call"), int(RARRAY_LEN(args->arguments)),
                           RARRAY_CONST_PTR(args->arguments));
}

}  // namespace

VALUE printCallbackError(VALUE label, VALUE error) {
  PrintArgs args{label, error};
  int state = 0;
  rb_protect(printAll, reinterpret_cast<VALUE>(&args), &state);
  // Without this, an error raised by the printing would stay pending as Ruby's current error.
  if (state) rb_set_errinfo(Qnil);
  return Qnil;
}

int callCallbackProtected(VALUE callable, VALUE arguments, VALUE label) {
  CallArgs args{callable, arguments};
  int state = 0;
  rb_protect(callNow, reinterpret_cast<VALUE>(&args), &state);
  // callNow hands over a raw pointer to the Array's elements; this keeps the Array from being
  // collected while the call runs.
  RB_GC_GUARD(arguments);
  if (!state) return 0;
  VALUE error = rb_errinfo();
  // A throw leaves an internal record, not an exception, as the error information.
  const bool isException = !RB_SPECIAL_CONST_P(error) && RB_TYPE_P(error, T_OBJECT) &&
                           RB_TEST(rb_obj_is_kind_of(error, rb_eException));
  if (isException) {
    printCallbackError(label, error);
    if (RB_TEST(rb_obj_is_kind_of(error, rb_eStandardError))) {
      rb_set_errinfo(Qnil);
      return 0;
    }
    rb_set_errinfo(error);  // printing may have cleared it; the caller resumes or drops it
  }
  // Reached with the error still set, both for a throw and for an exception that is not a
  // StandardError.
  return state;
}

void dropPendingRubyExit() { rb_set_errinfo(Qnil); }

}  // namespace pim
