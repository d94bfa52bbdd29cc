/*
 * Holds a Ruby callable with a native list of texts, and on invoke turns the list into a Ruby
 * Array and calls the callable with it. The public constructor copies the caller's list and passes
 * the copy to the adopting constructor, so in both cases the destructor deletes a list the item
 * owns.
 */
#include "pim/RubyProcCallback.h"

#include "pim/CallbackError.h"
#include "pim/RubyForms.h"
#include "pim/RubyText.h"

RubyProcCallback::RubyProcCallback(VALUE callable, TarnCefStringList arguments)
    : RubyProcCallback(callable, TarnCefApi.TarnCef_stringListCopy(arguments), AdoptList{}) {}

RubyProcCallback::RubyProcCallback(VALUE callable, TarnCefStringList ownedArguments, AdoptList)
    : completion_(std::make_shared<plat::Event>(false, false)),
      callable_(callable),
      arguments_(ownedArguments) {}

RubyProcCallback::~RubyProcCallback() {
  completion_->set();
  if (arguments_) TarnCefApi.TarnCef_stringListDelete(arguments_);
}

VALUE RubyProcCallback::argumentArray(const VALUE* first) const {
  const size_t count = arguments_ ? TarnCefApi.TarnCef_stringListSize(arguments_) : 0;
  // The leading value counts towards the capacity: two texts and a first value make room for 3.
  VALUE array = pim::forms::newArrayWithCapacity(long(count) + (first ? 1 : 0));
  if (first) rb_ary_push(array, *first);
  for (size_t i = 0; i < count; ++i) {
    rb_ary_push(array,
                pim::newUtf8String(TarnCefApi.TarnCef_stringListGetItem(arguments_, int32_t(i))));
  }
  return array;
}

int RubyProcCallback::invoke() {
  // State 0 means no exit is pending, so an item with nothing to call counts as run.
  if (!RB_TEST(callable_)) return 0;
  VALUE arguments = argumentArray(nullptr);
  const int state = pim::callCallbackProtected(callable_, arguments, callable_);
  RB_GC_GUARD(arguments);
  return state;
}

void RubyProcCallback::dropJump(int state) {
  (void)state;
  pim::dropPendingRubyExit();
}
