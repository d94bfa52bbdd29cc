// A work item that calls every Tarn::Callback registered under an event name as a Symbol (renderer
// events, preview events), with an extra value followed by texts.
#pragma once

#include "pim/RubyProcCallback.h"

class RubySymbolCallback : public RubyProcCallback {
 public:
  // The event name has static lifetime and is not owned. The extra value is nil or a value the
  // poster protected with gcProtect (GcProtect.h); the item unprotects it when it has run or is
  // dropped. Arguments: a copy of the list, or none.
  RubySymbolCallback(const char* eventName, TarnCefStringList arguments, VALUE extra);
  RubySymbolCallback(const char* eventName, VALUE extra);
  ~RubySymbolCallback() override;

  // Looks up Tarn::CALLBACKS under the Symbol of the name (nothing is called when that gives no
  // Array), then calls each callback present when the call began, in order, with the extra value
  // and the texts; a StandardError of one is printed and the next still runs; another exit stops
  // the loop and is reported. Then the extra value is unprotected.
  int invoke() override;

 private:
  void releaseExtra();

  const char* eventName_;
  VALUE extra_;
};

// Posts the renderer event of that name (no arguments, extra value nil) to the poller. Any thread;
// nothing before start-up made the poller.
void postRendererEvent(const char* eventName);
