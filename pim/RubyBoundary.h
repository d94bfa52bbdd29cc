// Ruby errors across C++ frames.
//
// A Ruby raise is a long jump: it leaves every C++ frame between the raise and the Ruby frame that
// rescues it without running destructors. The module therefore never lets Ruby jump over C++
// objects that own something:
//
// - Helpers that fail raise the C++ exception RubyRaise (a Ruby exception class and a message).
// - Ruby calls that may raise (method calls, look-ups, requires) run through `protect`, which turns
// a
//   Ruby non-local exit into the C++ exception RubyJump carrying Ruby's jump state.
// - Every function that Ruby calls (module functions, methods) runs its body through `rubyEntry`,
//   which lets the C++ exceptions unwind the body's frames first and only then raises the Ruby
//   exception (RubyRaise), resumes the jump (RubyJump) or raises StandardError with the text of any
//   other std::exception.
//
// All of it runs on a thread that holds the Ruby interpreter.
#pragma once

#include "pim/RubyApi.h"

#include <exception>
#include <string>
#include <utility>

namespace pim {

// A Ruby exception to raise once the C++ frames are unwound.
class RubyRaise : public std::exception {
 public:
  RubyRaise(VALUE exceptionClass, std::string message)
      : class_(exceptionClass), message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  VALUE exceptionClass() const { return class_; }
  const std::string& message() const { return message_; }

 private:
  VALUE class_;  // a class object: classes are never moved or collected while the module runs
  std::string message_;
};

// A Ruby non-local exit (an exception, throw, break) caught by protect, to be resumed.
class RubyJump : public std::exception {
 public:
  explicit RubyJump(int state) : state_(state) {}
  const char* what() const noexcept override { return "Ruby non-local exit"; }
  int state() const { return state_; }

 private:
  int state_;
};

// Throws RubyRaise with the class and the message.
[[noreturn]] void raiseRuby(VALUE exceptionClass, std::string message);

namespace detail {
template <class F>
VALUE callThunk(VALUE data) {
  return (*reinterpret_cast<F*>(data))();
}
}  // namespace detail

// Runs f (a callable returning VALUE, holding no C++ object that owns something across a Ruby call)
// under rb_protect; returns its result or throws RubyJump when Ruby left it non-locally. Ruby's
// error information stays set for the jump's resumption.
template <class F>
VALUE protect(F&& f) {
  using Fn = std::remove_reference_t<F>;
  int state = 0;
  VALUE result = rb_protect(&detail::callThunk<Fn>, reinterpret_cast<VALUE>(&f), &state);
  if (state) throw RubyJump(state);
  return result;
}

// Ruby's error information after a RubyJump (the exception being raised, or nil for a throw).
VALUE pendingRubyError();

// The boundary of a function that Ruby calls: runs body (returning VALUE); see the opening comment.
template <class F>
VALUE rubyEntry(F&& body) {
  int state = 0;
  VALUE exception = Qnil;
  VALUE result = Qnil;
  try {
    result = body();
  } catch (const RubyJump& jump) {
    state = jump.state();
  } catch (const RubyRaise& raise) {
    exception =
        rb_exc_new(raise.exceptionClass(), raise.message().data(), long(raise.message().size()));
  } catch (const std::exception& other) {
    exception = rb_exc_new_cstr(rb_eStandardError, other.what());
  } catch (...) {
    exception = rb_exc_new_cstr(rb_eStandardError, "unknown exception");
  }
  if (state) rb_jump_tag(state);
  if (!NIL_P(exception)) rb_exc_raise(exception);
  return result;
}

}  // namespace pim
