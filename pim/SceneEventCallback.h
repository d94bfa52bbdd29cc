// The host event handler that tarncefapi calls for an event registered with Tarn.on: it queues a
// call of its Tarn::Callback for the Ruby thread.
#pragma once

#include "pim/RubyApi.h"

#include "bridge/EventHandler.h"

class SceneEventCallback : public kesto::EventHandler {
 public:
  // Made on the Ruby thread. The event name starts empty (TarnCef_registerEvent fills it), the
  // response list empty. The callback object is pinned for the rest of the process: the handler
  // stays registered with tarncefapi for good, so queued calls may reach the callback after Ruby
  // code has dropped every reference to it.
  explicit SceneEventCallback(VALUE callback);
  ~SceneEventCallback() override;
  SceneEventCallback(const SceneEventCallback&) = delete;
  SceneEventCallback& operator=(const SceneEventCallback&) = delete;

  // Called by tarncefapi on whichever thread fires the event: posts a RubyProcCallback of the
  // callback with a copy of the arguments. Synchronous: returns only once that item has been
  // destroyed (run or dropped); from the Ruby thread itself the item has already run. Result 0.
  int handle(TarnCefStringList& args, bool synchronous) override;

  // TarnCef_eventRespond with this handler: the bridge sends its name and response list to the UI.
  void respond() override;

  VALUE callback() const { return callback_; }

 private:
  VALUE callback_;
};
