// Exports of the host events: registering handlers, answering queries, firing events locally.
#include "TarnCef.h"
#include "bridge/EventRegistry.h"
#include "scene/exports/ExportCall.h"

extern "C" {

// The null check comes first because the name is converted to a std::string, which must not be
// made from null.
void TarnCef_registerEvent(const char* eventName, TarnCefEventHandler* handler) noexcept {
  TarnCef::exportCall(__func__, [&] {
    if (!eventName || !handler) return;
    TarnCef::eventRegistry().registerHandler(eventName, handler);
  });
}

// The answer is built from the handler's own name and response list, so the host must fill the
// response before this call.
void TarnCef_eventRespond(TarnCefEventHandler* handler) noexcept {
  TarnCef::exportCall(__func__, [&] {
    if (handler) TarnCef::eventRespond(handler);
  });
}

// The false lets a handler queue the event and return at once; a null name or argument drops the
// whole event.
void TarnCef_handlerCall1(const char* eventName, const char* a) noexcept {
  TarnCef::exportCall(__func__, [&] {
    if (eventName && a) TarnCef::fireEvent1(eventName, a, false);
  });
}

void TarnCef_handlerCall2(const char* eventName, const char* a, const char* b) noexcept {
  TarnCef::exportCall(__func__, [&] {
    if (eventName && a && b) TarnCef::fireEvent2(eventName, a, b, false);
  });
}

void TarnCef_handlerCall3(const char* eventName, const char* a, const char* b,
                          const char* c) noexcept {
  TarnCef::exportCall(__func__, [&] {
    if (eventName && a && b && c) TarnCef::fireEvent3(eventName, a, b, c, false);
  });
}

}  // extern "C"
