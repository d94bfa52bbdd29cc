// The host's event handlers by event name, and the firing of events to them.
//
// Events reach the handlers registered under their name, in registration order, on the thread
// that fires them: the poll thread (every request of the UI program, by its name; queries, by
// their first argument), the host's threads (TarnCef_handlerCall1..3), and whatever thread makes
// a scene or distributed-rendering change. Events never go to the UI program. A query that no
// handler takes is answered at once with the action queryRespond [event name].
//
// Entries are never removed; one handler may be registered several times (it is then called as
// many times). The host keeps a registered handler alive for the rest of the process.
//
// Thread rules: registering and firing may overlap on any threads. The registry's lock is shared
// by firings and exclusive for a registration; the handlers of an event are copied under it and
// called after it is left, so a handler may register handlers or fire events itself.
#pragma once

#include "bridge/EventHandler.h"
#include "bridge/Message.h"
#include "scene/HostEvents.h"

#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

namespace TarnCef {

class EventRegistry : public HostEventSink {
 public:
  // Gives the handler its name (setHandlerName), adds it after the handlers of that name and, once
  // the UI program is connected, queues the action registerEvent [name].
  void registerHandler(const std::string& name, kesto::EventHandler* handler);

  // Calls the handlers of the message's name (of its first argument for a query, which then passes
  // the other arguments) with a string list of the arguments. A query that no handler took queues
  // queryRespond [event name]; a query without arguments names no event and does nothing. An
  // exception of a handler leaves this call (the later handlers are not called).
  void fireEventHandlers(const Message& message, bool isQuery, bool synchronous);

  // Fires an event (not a query): the scene model's and the distributed-rendering manager's way in.
  void fireEventList(const std::string& eventName, const std::vector<std::string>& args,
                     bool synchronous) override;

  // The handlers registered under the name, in registration order.
  std::vector<kesto::EventHandler*> handlersOf(const std::string& name) const;

 private:
  mutable std::shared_mutex mutex_;
  std::multimap<std::string, kesto::EventHandler*> handlers_;
};

// The registry of this process, made on first use and never destroyed. Making it installs it as the
// scene model's host event sink (scene/HostEvents.h), so scene and distributed-rendering events
// reach the handlers.
EventRegistry& eventRegistry();

void fireEvent1(const std::string& name, const std::string& a, bool synchronous);
void fireEvent2(const std::string& name, const std::string& a, const std::string& b,
                bool synchronous);
void fireEvent3(const std::string& name, const std::string& a, const std::string& b,
                const std::string& c, bool synchronous);
void fireEventList(const std::string& name, const std::vector<std::string>& args, bool synchronous);

// Queues queryRespond [event name] (dropped before the UI program is connected).
void respondToUnansweredQuery(const std::string& eventName);

// Replaces the handler's name handle by a new one holding the name (the old one is freed).
void setHandlerName(kesto::EventHandler* handler, const std::string& name);

// Queues queryRespond [the handler's name, every value of its response list].
void eventRespond(kesto::EventHandler* handler);

}  // namespace TarnCef
