// A host event handler for tests: records each call (from any thread) and answers queries with the
// values put in its response list.
#pragma once

#include "bridge/EventHandler.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace TarnCef::testing {

struct HandlerCall {
  std::string label;
  std::string event;
  std::vector<std::string> args;
  bool synchronous = false;

  bool operator==(const HandlerCall& other) const {
    return label == other.label && event == other.event && args == other.args &&
           synchronous == other.synchronous;
  }
};

// Calls of every recording handler, in the order they came.
class CallLog {
 public:
  void add(HandlerCall call);
  std::vector<HandlerCall> calls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<HandlerCall> calls_;
};

class RecordingEventHandler : public kesto::EventHandler {
 public:
  RecordingEventHandler(std::string label, CallLog& log);
  ~RecordingEventHandler() override;

  int handle(TarnCefStringList& args, bool synchronous) override;
  void respond() override;

  // The event name the bridge gave the handler.
  std::string eventName() const;
  int callCount() const { return calls_.load(); }

 private:
  std::string label_;
  CallLog& log_;
  std::atomic<int> calls_{0};
};

}  // namespace TarnCef::testing
