// The host's event handler object, as both sides of the library boundary compile it: the host
// makes it and registers it under an event name; the bridge calls it when that event fires.
#pragma once

#include "TarnCef.h"

namespace kesto {

class EventHandler {
 public:
  // The host frees its name and response handles here (TarnCef_stringDelete,
  // TarnCef_stringListDelete).
  virtual ~EventHandler() = default;

  // The event fired with these arguments: a list owned by the bridge and valid only during the
  // call. With synchronous set, the call returns only once the host has acted on the event;
  // otherwise the host may queue it and return at once. The result is ignored. Called on whichever
  // thread fired the event.
  virtual int handle(TarnCefStringList& args, bool synchronous) = 0;

  // Answers a query: the host fills `response` first and its implementation calls
  // TarnCef_eventRespond with itself.
  virtual void respond() = 0;

  // The event name; made (empty) by the host with the handler, so never null; replaced by
  // TarnCef_registerEvent.
  TarnCefString name = nullptr;
  // The answer values of a query, filled by the host before respond; may be null.
  TarnCefStringList response = nullptr;
};

}  // namespace kesto
