// Checks of Ruby arguments, with the module's fixed messages. Failures throw RubyRaise
// (RubyBoundary.h).
#pragma once

#include "pim/RubyApi.h"

#include <string>

namespace pim {

inline VALUE toRubyBool(bool value) { return value ? Qtrue : Qfalse; }

// Ruby truthiness: everything but nil and false.
inline bool isTruthy(VALUE value) { return RB_TEST(value); }

// Raises the class with the message (taken as it stands) when the condition is false.
void raiseUnless(bool condition, const std::string& message, VALUE exceptionClass);
// Raises the class with the message when the value is false or nil.
void raiseIfFalsy(VALUE value, const std::string& message, VALUE exceptionClass);

// Returns when the value's type code (rubyTypeCode) is the expected one; otherwise raises the class
// with the message, or with "Expected <expected type name> but got <value's type name>" when the
// message is null.
void checkRubyType(VALUE value, int expectedCode, const char* message, VALUE exceptionClass);

// Returns when the value's class is exactly the expected class (a subclass does not pass);
// otherwise raises the class with the message, or with "Expected <class name> but got <value's
// class name>" when the message is null.
void checkRubyClass(VALUE value, VALUE expectedClass, const char* message, VALUE exceptionClass);

// True when the value's class is exactly the class.
bool isExactly(VALUE value, VALUE expectedClass);

// ArgumentError "Block expected" unless the running method was given a block.
void requireBlock();

// The pairs of a Hash (a kind of Hash) as a new Array: key, value, key, value, ... in the Hash's
// order. The pairs are read from the Hash itself (a subclass's `to_a` plays no part), and the
// Array, which no Ruby code can reach, keeps them alive while the caller converts them.
VALUE hashEntries(VALUE hash);

}  // namespace pim
