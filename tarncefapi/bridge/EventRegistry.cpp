/*
 * Maps event names to host handlers and calls them, and queues the actions that announce
 * registrations and answer queries. Every firing ends in fireEventHandlers, which copies the
 * matching handlers under the shared lock and calls them without it. The fireEvent functions go
 * through the one registry of the process, while query answers bypass it and go straight to the
 * action queue.
 */
#include "bridge/EventRegistry.h"

#include "bridge/OutboundActions.h"
#include "scene/exports/HandleObjects.h"

#include <memory>
#include <new>
#include <mutex>

namespace TarnCef {

namespace {

// The argument list a firing hands to the handlers; freed however the firing ends.
struct ListDeleter {
  void operator()(TarnCefStringListData* list) const { TarnCef_stringListDelete(list); }
};
using OwnedList = std::unique_ptr<TarnCefStringListData, ListDeleter>;

}  // namespace

void EventRegistry::registerHandler(const std::string& name, kesto::EventHandler* handler) {
  setHandlerName(handler, name);
  {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    handlers_.emplace(name, handler);  // after the entries of the same name
  }
  queueAction(Message{"registerEvent", {name}});
}

std::vector<kesto::EventHandler*> EventRegistry::handlersOf(const std::string& name) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  std::vector<kesto::EventHandler*> found;
  auto range = handlers_.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) found.push_back(it->second);
  return found;
}

void EventRegistry::fireEventHandlers(const Message& message, bool isQuery, bool synchronous) {
  OwnedList list(TarnCef_stringListNew());
  if (!list) throw std::bad_alloc();
  list->items = message.args;
  std::string eventName = message.name;
  if (isQuery) {
    // The first argument of a query is the event name: ["open", "a"] calls the handlers of "open"
    // with the list ["a"].
    if (list->items.empty()) return;
    eventName = list->items.front();
    list->items.erase(list->items.begin());
  }
  std::vector<kesto::EventHandler*> handlers = handlersOf(eventName);
  for (kesto::EventHandler* handler : handlers) {
    // handle takes the list pointer by reference, so each handler gets a fresh copy and cannot
    // change the pointer that is freed at the end. The list itself is shared: items changed by one
    // handler are seen by the next.
    TarnCefStringList args = list.get();
    handler->handle(args, synchronous);
  }
  if (isQuery && handlers.empty()) respondToUnansweredQuery(eventName);
}

void EventRegistry::fireEventList(const std::string& eventName,
                                  const std::vector<std::string>& args, bool synchronous) {
  fireEventHandlers(Message{eventName, args}, false, synchronous);
}

EventRegistry& eventRegistry() {
  // The initializer runs once even when first calls overlap, and the sink is set before any caller
  // gets the registry.
  static EventRegistry* registry = [] {
    auto* made = new EventRegistry;
    setHostEventSink(made);
    return made;
  }();
  return *registry;
}

void fireEvent1(const std::string& name, const std::string& a, bool synchronous) {
  eventRegistry().fireEventList(name, {a}, synchronous);
}

void fireEvent2(const std::string& name, const std::string& a, const std::string& b,
                bool synchronous) {
  eventRegistry().fireEventList(name, {a, b}, synchronous);
}

void fireEvent3(const std::string& name, const std::string& a, const std::string& b,
                const std::string& c, bool synchronous) {
  eventRegistry().fireEventList(name, {a, b, c}, synchronous);
}

void fireEventList(const std::string& name, const std::vector<std::string>& args,
                   bool synchronous) {
  eventRegistry().fireEventList(name, args, synchronous);
}

void respondToUnansweredQuery(const std::string& eventName) {
  queueAction(Message{"queryRespond", {eventName}});
}

// The new handle is made before the old one is freed, so a failed allocation leaves the handler
// with its old name.
void setHandlerName(kesto::EventHandler* handler, const std::string& name) {
  TarnCefString replacement = TarnCef_stringNew(nullptr);
  if (!replacement) throw std::bad_alloc();
  replacement->text = name;
  TarnCef_stringDelete(handler->name);
  handler->name = replacement;
}

// A handler named "size" with the response ["4", "5"] queues queryRespond ["size", "4", "5"]; with
// a null response only the name is sent.
void eventRespond(kesto::EventHandler* handler) {
  Message action{"queryRespond", {}};
  action.args.push_back(handler->name ? handler->name->text : std::string());
  if (handler->response) {
    const auto& values = handler->response->items;
    action.args.insert(action.args.end(), values.begin(), values.end());
  }
  queueAction(action);
}

}  // namespace TarnCef
