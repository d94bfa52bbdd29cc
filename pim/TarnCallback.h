// The Ruby class Tarn::Callback and the module functions that register and run callbacks:
// Tarn.on, Tarn.send_pending_events, Tarn.clear_pending_events.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// Defines Tarn::Callback under the module (setup, Ruby thread).
void defineCallbackClass(VALUE tarn);

// The module functions (arity 1 with a block, 0, 0).
VALUE tarnOn(VALUE self, VALUE name);
VALUE tarnSendPendingEvents(VALUE self);
VALUE tarnClearPendingEvents(VALUE self);

}  // namespace pim
