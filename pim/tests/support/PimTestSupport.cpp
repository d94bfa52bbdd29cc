// pim_test_support.so: a Ruby extension for the module's tests. It is built from the same code as
// the module and offers what the module does not expose to Ruby: the value conversions one by one,
// and a poller with the callback functions of Tarn driven without the native start-up, with hooks
// that post renderer-style events from other threads.
//
// Ruby: module PimTest with
//   to_std_string(value, lenient), to_path_string(value), to_int32(value), to_double(value),
//   type_code(value), type_name(code), check_type(value, code), check_class(value, klass),
//   require_block { }, to_tarn_transform(transformation), text_to_symbol(text),
//   new_utf8_string(text), raise_unless(flag, message), raise_if_falsy(value, message),
//   bind_tarncefapi(path), start_events (defines Tarn::Callback, CALLBACKS, GC_PROTECT, Tarn.on,
//   Tarn.send_pending_events, Tarn.clear_pending_events, Tarn.pump_message and makes the poller),
//   post_symbol_event_from_thread(name, texts, extra), gc_protect(value), gc_unprotect(value),
//   pending_events; start_geometry (defines the table and template classes under Tarn, GC_PROTECT
//   when missing, Tarn.parse_model and Tarn.parse_definition), parse_model_with_workers(model, n),
//   worker_count, int_entries(table), vector_entries(table) (the tables' contents as Arrays),
//   churn_plugin(scene, plugin, class, rounds) { } (after bind_tarncefapi: a native thread deletes
//   the scene's plugin and makes it again, rounds times, as the UI bridge's poll thread does, while
//   this thread yields to the block until the rounds are done; answers the number of yields).
#include "pim/BaseMeshTemplate.h"
#include "pim/GcProtect.h"
#include "pim/IntTable.h"
#include "pim/MaterialTable.h"
#include "pim/ModelTraversal.h"
#include "pim/ModelWorkers.h"
#include "pim/TarnImage.h"
#include "pim/VectorTable.h"
#include "pim/ModuleSetup.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyForms.h"
#include "pim/RubyNumbers.h"
#include "pim/RubySymbolCallback.h"
#include "pim/RubyText.h"
#include "pim/RubyTypeName.h"
#include "pim/SceneEventPoller.h"
#include "pim/TarnCallback.h"
#include "pim/TarnCefApi.h"
#include "pim/TarnModule.h"
#include "pim/ToTarnTransform.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace pim;

// RB_TEST takes only nil and false as false, so a lenient argument of 0 or "" still asks for the
// lenient conversion.
VALUE toStdStringTest(VALUE, VALUE value, VALUE lenient) {
  return rubyEntry([&] { return newUtf8String(toStdString(value, RB_TEST(lenient))); });
}

VALUE toPathStringTest(VALUE, VALUE value) {
  return rubyEntry([&] {
    // The path goes back through rb_str_new and not newUtf8String: the result is tagged binary and
    // holds exactly the converted bytes. The explicit length keeps a zero byte from cutting it
    // short.
    const std::string path = toPathString(value);
    return rb_str_new(path.data(), long(path.size()));
  });
}

VALUE toInt32Test(VALUE, VALUE value) {
  return rubyEntry([&] { return INT2NUM(toInt32(value)); });
}

VALUE toDoubleTest(VALUE, VALUE value) {
  return rubyEntry([&] { return forms::newFloat(toDouble(value)); });
}

VALUE typeCodeTest(VALUE, VALUE value) { return INT2NUM(rubyTypeCode(value)); }

// NUM2INT is evaluated before rubyTypeName is called, so a code that is not a number raises while
// this frame holds no C++ object.
VALUE typeNameTest(VALUE, VALUE code) { return newUtf8String(rubyTypeName(NUM2INT(code))); }

VALUE checkTypeTest(VALUE, VALUE value, VALUE code) {
  return rubyEntry([&] {
    // The check's outcome is not looked at, so true tells the test only that the check came back
    // normally; a refusal has to leave through the exception class given here.
    checkRubyType(value, NUM2INT(code), nullptr, rb_eStandardError);
    return Qtrue;
  });
}

VALUE checkClassTest(VALUE, VALUE value, VALUE klass) {
  return rubyEntry([&] {
    checkRubyClass(value, klass, nullptr, rb_eStandardError);
    return Qtrue;
  });
}

VALUE requireBlockTest(VALUE) {
  return rubyEntry([&] {
    requireBlock();
    return Qtrue;
  });
}

VALUE raiseUnlessTest(VALUE, VALUE flag, VALUE message) {
  return rubyEntry([&] {
    // The message is converted before the flag is acted on, so a message that toStdString refuses
    // fails the call even when the flag is true.
    raiseUnless(RB_TEST(flag), toStdString(message, false), rb_eRuntimeError);
    return Qnil;
  });
}

VALUE raiseIfFalsyTest(VALUE, VALUE value, VALUE message) {
  return rubyEntry([&] {
    raiseIfFalsy(value, toStdString(message, false), rb_eRuntimeError);
    return Qnil;
  });
}

VALUE toTarnTransformTest(VALUE, VALUE value) {
  return rubyEntry([&] {
    // The capacity of 12 only reserves room; the loop pushes as many numbers as the transform
    // holds. Widening float to double is exact, so Ruby sees the single-precision rounding: an
    // element stored from 0.1 comes back as 0.10000000149011612.
    const RendererTransform t = toTarnTransform(value);
    VALUE out = rb_ary_new_capa(12);
    for (float f : t) rb_ary_push(out, forms::newFloat(double(f)));
    return out;
  });
}

VALUE textToSymbolTest(VALUE, VALUE text) {
  return rubyEntry([&] { return textToSymbol(toStdString(text, false)); });
}

VALUE newUtf8StringTest(VALUE, VALUE text) {
  return rubyEntry([&] {
    // The bytes are copied into C++ memory first, so that newUtf8String builds its text from a
    // buffer Ruby does not own. Pointer and length travel together, which keeps zero bytes inside
    // the text.
    VALUE bytes = stringBytesOf(text, false);
    const std::string copy(RSTRING_PTR(bytes), size_t(RSTRING_LEN(bytes)));
    return newUtf8String(std::string_view(copy));
  });
}

VALUE bindTarnCefApiTest(VALUE, VALUE path) {
  // post_symbol_event_from_thread and churn_plugin call through the TarnCefApi table, so a test
  // has to bind it, and get true, before using them.
  return rubyEntry([&] { return toRubyBool(bindTarnCefApi(toPathString(path))); });
}

// Joins the thread on every way out, so that a raising block still waits for the churn.
class JoinedThread {
 public:
  explicit JoinedThread(std::thread thread) : thread_(std::move(thread)) {}
  // join() needs a thread that is still joinable, so this class must be given a started thread.
  // With copying deleted and no move, one holder owns it and joins it once.
  ~JoinedThread() { thread_.join(); }
  JoinedThread(const JoinedThread&) = delete;
  JoinedThread& operator=(const JoinedThread&) = delete;

 private:
  std::thread thread_;
};

VALUE churnPlugin(VALUE, VALUE sceneName, VALUE pluginName, VALUE className, VALUE rounds) {
  return rubyEntry([&] {
    requireBlock();
    // The Ruby arguments are turned into C++ values before the thread starts, because a native
    // thread unknown to Ruby must not touch Ruby objects. The thread then works with strings, a
    // count and the scene pointer.
    const std::string plugin = toStdString(pluginName, false);
    const std::string cls = toStdString(className, false);
    const int32_t count = toInt32(rounds);
    TarnCefScene* scene = TarnCefApi.TarnCef_sceneGet(toStdString(sceneName, false).c_str());
    if (!scene) raiseRuby(rb_eArgError, "no such scene");
    // The flag, like the strings and the count above, is declared before churn. Locals are
    // destroyed in reverse order, so the join in ~JoinedThread comes first and the thread's
    // references stay valid until it has ended.
    std::atomic<bool> done{false};
    long yields = 0;
    JoinedThread churn(std::thread([&, scene] {
      for (int32_t i = 0; i < count; ++i) {
        TarnCefApi.TarnCef_sceneDeletePlugin(scene, plugin.c_str());
        TarnCefApi.TarnCef_sceneNewPlugin(scene, plugin.c_str(), cls.c_str(), 0);
      }
      // Set after the last round, this ends the yielding loop below. A count of zero or less skips
      // the rounds and sets it at once.
      done = true;
    }));
    while (!done) {
      // A raise in the block must leave this frame by C++ unwinding: a plain Ruby jump would skip
      // ~JoinedThread while the thread still uses the locals.
      protect([&] { return rb_yield(Qnil); });
      ++yields;
    }
    // The number depends on timing and is zero when the churn ends before the loop first tests
    // done, so a test cannot expect an exact value.
    return LONG2NUM(yields);
  });
}

VALUE startEvents(VALUE) {
  return rubyEntry([&] {
    VALUE tarn = rb_define_module("Tarn");
    defineCallbackClass(tarn);
    rb_define_const(tarn, "CALLBACKS", rb_hash_new());
    // The constant is set without asking whether it exists. A start_geometry that runs later finds
    // it and keeps this table.
    rb_define_const(tarn, "GC_PROTECT", newGcProtectTable());
    rb_define_module_function(tarn, "on", RUBY_METHOD_FUNC(tarnOn), 1);
    rb_define_module_function(tarn, "send_pending_events", RUBY_METHOD_FUNC(tarnSendPendingEvents),
                              0);
    rb_define_module_function(tarn, "clear_pending_events",
                              RUBY_METHOD_FUNC(tarnClearPendingEvents), 0);
    rb_define_module_function(tarn, "pump_message", RUBY_METHOD_FUNC(tarnPumpMessage), 0);
    // The result is dropped; the call makes the poller here, on the Ruby thread, before a posting
    // thread needs it.
    sceneEventPoller();
    return Qtrue;
  });
}

// Event names live as long as the process, as the renderer's do.
const char* lastingName(const std::string& name) {
  // The set is never freed, so the names outlast even static destruction. There is no lock: both
  // callers fetch their name before they start a thread.
  static std::set<std::string>* names = new std::set<std::string>;
  // A std::set does not move its elements when it grows, so pointers given out earlier stay valid.
  // Posting the same name twice yields the same pointer, as insert returns the element already
  // there.
  return names->insert(name).first->c_str();
}

VALUE postSymbolEventFromThread(VALUE, VALUE name, VALUE texts, VALUE extra) {
  return rubyEntry([&] {
    const char* eventName = lastingName(toStdString(name, false));
    // Check_Type raises for anything but an Array, and does so before the string list is made, so
    // nothing is left to delete.
    Check_Type(texts, T_ARRAY);
    TarnCefStringList list = TarnCefApi.TarnCef_stringListNew();
    for (long i = 0; i < RARRAY_LEN(texts); ++i) {
      TarnCefApi.TarnCef_stringListAddItem(list, toStdString(RARRAY_AREF(texts, i), false).c_str());
    }
    // The event holds extra in C++ memory, which Ruby's collector does not scan, so the value is
    // protected before it is handed over. It is done here because the posting thread must not call
    // into Ruby.
    gcProtect(extra);
    // Joining at once makes the captures by reference valid for the thread's whole life and means
    // the event has been posted when the method returns.
    std::thread([&] {
      sceneEventPoller().post(std::make_unique<RubySymbolCallback>(eventName, list, extra));
    }).join();
    // The list may go only after the join, when the callback's constructor has finished with it.
    TarnCefApi.TarnCef_stringListDelete(list);
    return Qnil;
  });
}

VALUE postRendererEventFromThread(VALUE, VALUE name) {
  return rubyEntry([&] {
    const char* eventName = lastingName(toStdString(name, false));
    // The join means that the post is over when Ruby continues, so a pending_events call right
    // after it is not racing the thread.
    std::thread([&] { postRendererEvent(eventName); }).join();
    return Qnil;
  });
}

VALUE gcProtectTest(VALUE, VALUE value) {
  return rubyEntry([&] {
    gcProtect(value);
    return value;
  });
}

VALUE gcUnprotectTest(VALUE, VALUE value) {
  return rubyEntry([&] {
    gcUnprotect(value);
    return value;
  });
}

VALUE pendingEvents(VALUE) { return SIZET2NUM(sceneEventPoller().pendingCount()); }

VALUE startGeometry(VALUE) {
  return rubyEntry([&] {
    VALUE tarn = rb_define_module("Tarn");
    defineIntTableClass(tarn);
    defineVectorTableClass(tarn);
    defineTarnImageClass(tarn);
    defineMaterialTableClass(tarn);
    defineBaseMeshTemplateClass(tarn);
    // Lets start_events and start_geometry be used in one process: defining the constant again
    // would make Ruby warn and would replace a table that may already be keeping objects alive.
    if (!rb_const_defined(tarn, rb_intern("GC_PROTECT"))) {
      rb_define_const(tarn, "GC_PROTECT", newGcProtectTable());
    }
    rb_define_module_function(tarn, "parse_model", RUBY_METHOD_FUNC(tarnParseModel), 1);
    rb_define_module_function(tarn, "parse_definition", RUBY_METHOD_FUNC(tarnParseDefinition), 1);
    rb_define_module_function(tarn, "get_tfb_region", RUBY_METHOD_FUNC(tarnGetTfbRegion), 0);
    return Qtrue;
  });
}

VALUE parseModelWithWorkersTest(VALUE, VALUE model, VALUE workers) {
  // NUM2ULONG does not refuse negative numbers: -1 becomes the largest unsigned long. The number
  // of workers given must therefore not be negative.
  return rubyEntry([&] { return parseModelWithWorkers(model, size_t(NUM2ULONG(workers))); });
}

VALUE workerCountTest(VALUE) { return SIZET2NUM(workerCount()); }

VALUE intEntries(VALUE, VALUE table) {
  return rubyEntry([&] {
    VALUE out = rb_ary_new();
    // The entries are copied into a new Array, so a test holds a snapshot that later changes to
    // the table do not alter.
    for (int32_t v : intTableRecord(table).entries) rb_ary_push(out, INT2NUM(v));
    return out;
  });
}

VALUE vectorEntries(VALUE, VALUE table) {
  return rubyEntry([&] {
    VALUE out = rb_ary_new();
    // Each vector becomes its own [x, y, z] Array. The components are widened from float without
    // loss, so tests compare against single-precision values.
    for (const Vector3f& v : vectorTableRecord(table).entries) {
      rb_ary_push(out,
                  forms::newArrayOf3(forms::newFloat(double(v.x)), forms::newFloat(double(v.y)),
                                     forms::newFloat(double(v.z))));
    }
    return out;
  });
}

}  // namespace

// Ruby finds this function by name when it loads pim_test_support.so: "Init_" plus the file's base
// name. It therefore needs C linkage and default visibility, and renaming the library means
// renaming it too.
extern "C" __attribute__((visibility("default"))) void Init_pim_test_support() {
  VALUE m = rb_define_module("PimTest");
// The arity is the function's number of VALUE parameters less the leading self: checkTypeTest
// takes three and is defined with 2. RUBY_METHOD_FUNC casts the function's type away, so the
// compiler does not notice a wrong number.
#define PIM_DEFINE(name, function, arity) \
  rb_define_module_function(m, name, RUBY_METHOD_FUNC(function), arity)
  PIM_DEFINE("to_std_string", toStdStringTest, 2);
  PIM_DEFINE("to_path_string", toPathStringTest, 1);
  PIM_DEFINE("to_int32", toInt32Test, 1);
  PIM_DEFINE("to_double", toDoubleTest, 1);
  PIM_DEFINE("type_code", typeCodeTest, 1);
  PIM_DEFINE("type_name", typeNameTest, 1);
  PIM_DEFINE("check_type", checkTypeTest, 2);
  PIM_DEFINE("check_class", checkClassTest, 2);
  PIM_DEFINE("require_block", requireBlockTest, 0);
  PIM_DEFINE("raise_unless", raiseUnlessTest, 2);
  PIM_DEFINE("raise_if_falsy", raiseIfFalsyTest, 2);
  PIM_DEFINE("to_tarn_transform", toTarnTransformTest, 1);
  PIM_DEFINE("text_to_symbol", textToSymbolTest, 1);
  PIM_DEFINE("new_utf8_string", newUtf8StringTest, 1);
  PIM_DEFINE("bind_tarncefapi", bindTarnCefApiTest, 1);
  PIM_DEFINE("start_events", startEvents, 0);
  PIM_DEFINE("post_symbol_event_from_thread", postSymbolEventFromThread, 3);
  PIM_DEFINE("post_renderer_event_from_thread", postRendererEventFromThread, 1);
  PIM_DEFINE("gc_protect", gcProtectTest, 1);
  PIM_DEFINE("gc_unprotect", gcUnprotectTest, 1);
  PIM_DEFINE("pending_events", pendingEvents, 0);
  PIM_DEFINE("start_geometry", startGeometry, 0);
  PIM_DEFINE("parse_model_with_workers", parseModelWithWorkersTest, 2);
  PIM_DEFINE("worker_count", workerCountTest, 0);
  PIM_DEFINE("int_entries", intEntries, 1);
  PIM_DEFINE("vector_entries", vectorEntries, 1);
  PIM_DEFINE("churn_plugin", churnPlugin, 4);
#undef PIM_DEFINE
}
