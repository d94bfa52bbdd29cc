#include "pim/RubySymbolCallback.h"

#include "pim/CallbackError.h"
#include "pim/GcProtect.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyText.h"
#include "pim/SceneEventPoller.h"
#include "pim/TarnModule.h"

RubySymbolCallback::RubySymbolCallback(const char* eventName, TarnCefStringList arguments,
                                       VALUE extra)
    : RubyProcCallback(Qnil, arguments), eventName_(eventName), extra_(extra) {}

RubySymbolCallback::RubySymbolCallback(const char* eventName, VALUE extra)
    : RubyProcCallback(Qnil, TarnCefApi.TarnCef_stringListNew(), AdoptList{}),
      eventName_(eventName),
      extra_(extra) {}

RubySymbolCallback::~RubySymbolCallback() { releaseExtra(); }

void RubySymbolCallback::releaseExtra() {
  VALUE extra = extra_;
  extra_ = Qnil;
  if (NIL_P(extra)) return;
  try {
    pim::gcUnprotect(extra);
  } catch (const pim::RubyJump&) {
    pim::dropPendingRubyExit();  // Tarn::GC_PROTECT is gone: nothing left to remove it from
  }
}

namespace {

// The Array of Tarn::CALLBACKS under the Symbol of the name, or nil. A table that a script rebound
// to something else than a Hash calls nobody: its TypeError is printed as a callback's error is.
VALUE callbacksFor(const char* eventName) {
  try {
    VALUE table = pim::tarnHashConstant("CALLBACKS");
    VALUE key = pim::textToSymbol(eventName ? eventName : "");
    VALUE entry = pim::protect([&] { return rb_hash_aref(table, key); });
    VALUE list = pim::protect([&] { return rb_check_array_type(entry); });
    if (!RB_TEST(list)) return Qnil;
    return rb_ary_dup(list);  // the callbacks present now; ones added while they run wait
  } catch (const pim::RubyJump&) {
    pim::dropPendingRubyExit();
    return Qnil;
  } catch (const pim::RubyRaise& refused) {
    VALUE error = rb_exc_new(refused.exceptionClass(), refused.message().data(),
                             long(refused.message().size()));
    pim::printCallbackError(pim::newUtf8String(eventName ? eventName : ""), error);
    return Qnil;
  }
}

}  // namespace

int RubySymbolCallback::invoke() {
  int state = 0;
  VALUE callbacks = callbacksFor(eventName_);
  if (!NIL_P(callbacks)) {
    VALUE arguments = argumentArray(&extra_);
    for (long i = 0; i < RARRAY_LEN(callbacks) && state == 0; ++i) {
      callable_ = RARRAY_AREF(callbacks, i);
      state = pim::callCallbackProtected(callable_, arguments, callable_);
    }
    RB_GC_GUARD(arguments);
  }
  RB_GC_GUARD(callbacks);
  callable_ = Qnil;
  // Unprotecting must not lose a pending exit's error information.
  VALUE pending = state ? rb_errinfo() : Qnil;
  releaseExtra();
  if (state && !NIL_P(pending) && RB_TYPE_P(pending, T_OBJECT)) rb_set_errinfo(pending);
  return state;
}

void postRendererEvent(const char* eventName) {
  // The poller exists from start-up on, before any renderer; a renderer thread must never make it.
  if (SceneEventPoller* poller = existingSceneEventPoller()) {
    poller->post(std::make_unique<RubySymbolCallback>(eventName, Qnil));
  }
}
