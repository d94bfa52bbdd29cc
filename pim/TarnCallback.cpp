/*
 * Gives Ruby scripts a way to subscribe a block to a named tarncefapi event and to answer that
 * event. Tarn.on wraps the block in a Tarn::Callback, files it in the CALLBACKS hash under the
 * event name, and registers a native handler that refers back to the callback. The Ruby object and
 * its handler share one C++ record, which carries the enabled flag and the link that respond
 * needs. Method bodies reach the record through recordOf inside rubyEntry. The class must be
 * defined before Tarn.on runs, because that function instantiates it through a global.
 */
#include "pim/TarnCallback.h"

#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyForms.h"
#include "pim/RubyText.h"
#include "pim/SceneEventCallback.h"
#include "pim/SceneEventPoller.h"
#include "pim/TarnCefApi.h"
#include "pim/TarnModule.h"

#include <string>
#include <vector>

namespace pim {

namespace {

// The record of one Tarn::Callback. The handler is the one Tarn.on made (null otherwise); it stays
// registered with tarncefapi when the Ruby object is freed.
struct CallbackRecord {
  // Starts as nil, so the collector can mark an object that is allocated but not yet initialized.
  VALUE callable = Qnil;
  VALUE event = Qnil;
  // Gates call only: respond, event and the registration with the library ignore it. It is false
  // until initialize has run.
  bool enabled = false;
  // Set only by tarnOn, so a callback made with Tarn::Callback.new cannot respond.
  SceneEventCallback* handler = nullptr;
};

// Without this mark function the block and the event name could be collected while the callback
// still refers to them, since the collector does not look inside C++ memory.
void markRecord(void* data) {
  const CallbackRecord* record = static_cast<const CallbackRecord*>(data);
  rb_gc_mark(
      record->callable);  // pinned: the record holds them where the collector cannot move them
  rb_gc_mark(record->event);
}

// Runs directly during the sweep because of RUBY_TYPED_FREE_IMMEDIATELY, so it must not call back
// into Ruby.
void freeRecord(void* data) { delete static_cast<CallbackRecord*>(data); }

// Counts the record alone, not the handler or the Ruby objects it refers to.
size_t recordSize(const void*) { return sizeof(CallbackRecord); }

// The address of this structure identifies the type: recordOf compares against it before it trusts
// the data pointer.
const rb_data_type_t kCallbackType = {"Tarn::Callback",
                                      {markRecord, freeRecord, recordSize, nullptr, {nullptr}},
                                      nullptr,
                                      nullptr,
                                      RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_callbackClass = Qfalse;  // registered with the collector by defineCallbackClass

// Attaches the record before initialize runs, so a subclass whose initialize skips super still has
// a valid, disabled record.
VALUE allocateCallback(VALUE klass) {
  return TypedData_Wrap_Struct(klass, &kCallbackType, new CallbackRecord);
}

// The record of self; ArgumentError "invalid self" when self is not a Tarn::Callback with one.
CallbackRecord& recordOf(VALUE self) {
  // The type test has to come first, because DATA_PTR may only be read from a data object.
  if (!rb_typeddata_is_kind_of(self, &kCallbackType) || DATA_PTR(self) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  return *static_cast<CallbackRecord*>(DATA_PTR(self));
}

VALUE callbackInitialize(VALUE self, VALUE event, VALUE callable) {
  return rubyEntry([&] {
    CallbackRecord& record = recordOf(self);
    // The write goes through the collector's barrier, so it learns that self now refers to the
    // value. Calling initialize again replaces both values and enables the callback again.
    RB_OBJ_WRITE(self, &record.event, event);
    RB_OBJ_WRITE(self, &record.callable, callable);
    record.enabled = true;
    return self;
  });
}

VALUE callbackEnable(VALUE self) {
  return rubyEntry([&] {
    recordOf(self).enabled = true;
    return Qnil;
  });
}

VALUE callbackDisable(VALUE self) {
  // Only silences call. The callback stays in the CALLBACKS list and its handler stays registered,
  // so enable is enough to resume.
  return rubyEntry([&] {
    recordOf(self).enabled = false;
    return Qnil;
  });
}

VALUE callbackIsEnabled(VALUE self) {
  return rubyEntry([&] { return toRubyBool(recordOf(self).enabled); });
}

VALUE callbackCall(int argc, VALUE* argv, VALUE self) {
  return rubyEntry([&] {
    CallbackRecord& record = recordOf(self);
    // A disabled callback answers nil without touching the block or the arguments.
    if (!record.enabled) return Qnil;
    VALUE callable = record.callable;
    return protect([&] { return forms::callPublic(callable, rb_intern("call"), argc, argv); });
  });
}

// Returns the very object given to initialize, not a copy.
VALUE callbackEvent(VALUE self) {
  return rubyEntry([&] { return recordOf(self).event; });
}

VALUE callbackRespond(VALUE self, VALUE values) {
  return rubyEntry([&] {
    CallbackRecord& record = recordOf(self);
    if (!isExactly(values, rb_cArray)) {
      raiseRuby(rb_eStandardError, "Callback::respond expects an array of strings");
    }
    if (!record.handler) {
      raiseRuby(rb_eStandardError, "Callback::respond needs a callback registered with Tarn.on");
    }
    // Every text is read before the response list changes, so a refused element changes nothing.
    std::vector<std::string> texts;
    // The length is read again on each round, so the loop never runs past the end of an array that
    // shrinks meanwhile.
    for (long i = 0; i < RARRAY_LEN(values); ++i) {
      texts.push_back(toStdString(RARRAY_AREF(values, i), true));
    }
    SceneEventCallback* handler = record.handler;
    // The list belongs to the handler and outlives a single answer, so old items must go first:
    // after an answer of x, respond(["a", "b"]) leaves a and b. An empty array sends an empty
    // list.
    TarnCefApi.TarnCef_stringListClear(handler->response);
    for (const std::string& text : texts) {
      TarnCefApi.TarnCef_stringListAddItem(handler->response, text.c_str());
    }
    // Comes last, once the list holds the complete answer.
    handler->respond();
    return Qnil;
  });
}

}  // namespace

void defineCallbackClass(VALUE tarn) {
  g_callbackClass = rb_define_class_under(tarn, "Callback", rb_cObject);
  // Tells the collector about this C++ global, which it would not find by itself.
  rb_gc_register_address(&g_callbackClass);
  rb_define_alloc_func(g_callbackClass, allocateCallback);
  rb_define_method(g_callbackClass, "initialize", RUBY_METHOD_FUNC(callbackInitialize), 2);
  rb_define_method(g_callbackClass, "enable", RUBY_METHOD_FUNC(callbackEnable), 0);
  rb_define_method(g_callbackClass, "disable", RUBY_METHOD_FUNC(callbackDisable), 0);
  rb_define_method(g_callbackClass, "enabled?", RUBY_METHOD_FUNC(callbackIsEnabled), 0);
  // Arity -1 passes the arguments as a count and an array, so call accepts any number of them and
  // forwards them unchanged.
  rb_define_method(g_callbackClass, "call", RUBY_METHOD_FUNC(callbackCall), -1);
  rb_define_method(g_callbackClass, "event", RUBY_METHOD_FUNC(callbackEvent), 0);
  rb_define_method(g_callbackClass, "respond", RUBY_METHOD_FUNC(callbackRespond), 1);
}

VALUE tarnOn(VALUE, VALUE name) {
  VALUE block = rb_block_proc();  // Ruby's own ArgumentError without a block
  return rubyEntry([&] {
    VALUE table = tarnHashConstant("CALLBACKS");  // checked before anything is made
    VALUE arguments[2] = {name, block};
    VALUE callbackClass = g_callbackClass;
    // Runs allocateCallback and then callbackInitialize with the name and the block, so the
    // callback comes back enabled.
    VALUE callback = protect([&] { return rb_class_new_instance(2, arguments, callbackClass); });
    CallbackRecord& record = recordOf(callback);

    // Callbacks for the same name share one list in registration order: a second Tarn.on with that
    // name finds the first list and appends to it. As long as the list holds a callback, the
    // collector cannot free it.
    VALUE list = protect([&] { return rb_hash_aref(table, name); });
    if (!RB_TEST(list)) {
      list = rb_ary_new();
      protect([&] { return rb_hash_aset(table, name, list); });
    }
    protect([&] { return rb_funcall(list, rb_intern("push"), 1, callback); });

    const std::string eventName = toStdString(name, true);
    auto* handler = new SceneEventCallback(callback);  // registered for good: never freed
    // Set before the registration, so the block can already respond if the event arrives at once.
    record.handler = handler;
    TarnCefApi.TarnCef_registerEvent(eventName.c_str(), handler);
    return callback;
  });
}

VALUE tarnSendPendingEvents(VALUE) {
  // A non-zero state is a Ruby exception or other jump that was held back during the drain. It is
  // resumed here, where no C++ object in this function is left to destroy.
  const int state = sceneEventPoller().drain(true);
  if (state) rb_jump_tag(state);  // after the item that raised it has been destroyed
  return Qnil;
}

VALUE tarnClearPendingEvents(VALUE) {
  sceneEventPoller().clear();
  return Qnil;
}

}  // namespace pim
