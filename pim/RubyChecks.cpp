/*
 * Turns failed argument checks into RubyRaise, so that rubyEntry can unwind C++ frames before Ruby
 * raises. Checks that pass simply return.
 */
#include "pim/RubyChecks.h"

#include "pim/RubyBoundary.h"
#include "pim/RubyTypeName.h"

namespace pim {

namespace {

// Called once per pair; ST_CONTINUE lets the walk go on without altering the Hash.
int appendEntry(VALUE key, VALUE value, VALUE entries) {
  rb_ary_push(entries, key);
  rb_ary_push(entries, value);
  return ST_CONTINUE;
}

}  // namespace

void raiseUnless(bool condition, const std::string& message, VALUE exceptionClass) {
  if (!condition) raiseRuby(exceptionClass, message);
}

void raiseIfFalsy(VALUE value, const std::string& message, VALUE exceptionClass) {
  if (!RB_TEST(value)) raiseRuby(exceptionClass, message);
}

// Compares type codes, so an instance of a String subclass can pass where checkRubyClass would
// refuse it.
void checkRubyType(VALUE value, int expectedCode, const char* message, VALUE exceptionClass) {
  const int code = rubyTypeCode(value);
  if (code == expectedCode) return;
  if (message) raiseRuby(exceptionClass, message);
  raiseRuby(exceptionClass, std::string("Expected ") + rubyTypeName(expectedCode) + " but got " +
                                rubyTypeName(code));
}

// rb_obj_class skips singleton classes, so an object with methods of its own still matches.
bool isExactly(VALUE value, VALUE expectedClass) { return rb_obj_class(value) == expectedClass; }

void checkRubyClass(VALUE value, VALUE expectedClass, const char* message, VALUE exceptionClass) {
  if (isExactly(value, expectedClass)) return;
  if (message) raiseRuby(exceptionClass, message);
  raiseRuby(exceptionClass, std::string("Expected ") + rb_class2name(expectedClass) + " but got " +
                                rb_obj_classname(value));
}

void requireBlock() {
  if (!rb_block_given_p()) raiseRuby(rb_eArgError, "Block expected");
}

VALUE hashEntries(VALUE hash) {
  VALUE entries = rb_ary_new();
  // The walk runs under protect because Ruby may raise in it; the Qnil only satisfies protect's
  // return type.
  protect([&] {
    rb_hash_foreach(hash, appendEntry, entries);
    return Qnil;
  });
  return entries;
}

}  // namespace pim
