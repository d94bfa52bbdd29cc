/*
 * Copies each call a handler gets into a CallLog that several handlers can share; its mutex puts
 * calls from different threads in one order. Handlers hold the log by reference, so it must
 * outlive them.
 */
#include "RecordingEventHandler.h"

namespace TarnCef::testing {

void CallLog::add(HandlerCall call) {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<HandlerCall> CallLog::calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

RecordingEventHandler::RecordingEventHandler(std::string label, CallLog& log)
    : label_(std::move(label)), log_(log) {
  name = TarnCef_stringNew("");
  response = TarnCef_stringListNew();
}

RecordingEventHandler::~RecordingEventHandler() {
  TarnCef_stringDelete(name);
  TarnCef_stringListDelete(response);
}

int RecordingEventHandler::handle(TarnCefStringList& args, bool synchronous) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < TarnCef_stringListSize(args); ++i) {
    texts.push_back(TarnCef_stringListGetItem(args, static_cast<int32_t>(i)));
  }
  // Logged before it is counted: whoever sees callCount() reach 2 finds both calls in the log.
  log_.add({label_, eventName(), texts, synchronous});
  ++calls_;
  return 0;
}

void RecordingEventHandler::respond() { TarnCef_eventRespond(this); }

std::string RecordingEventHandler::eventName() const { return TarnCef_stringCStr(name); }

}  // namespace TarnCef::testing
