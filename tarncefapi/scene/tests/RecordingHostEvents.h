// Test doubles of the scene model's reporting seams: a host event sink and a rename observer that
// record what they are told, from any thread.
#pragma once

#include "scene/HostEvents.h"

#include <mutex>
#include <string>
#include <vector>

namespace TarnCef::testing {

// Events and renames are appended under a mutex and read back as copies, so a test can compare
// them while other threads still report. ScopedRecordingHostEvents registers both recorders
// globally for its lifetime, and RecordedEvent's equality lets whole event lists be compared in
// order, including the synchronous flag.
struct RecordedEvent {
  std::string name;
  std::vector<std::string> args;
  bool synchronous = false;

  bool operator==(const RecordedEvent& other) const {
    return name == other.name && args == other.args && synchronous == other.synchronous;
  }
};

class RecordingEventSink : public HostEventSink {
 public:
  void fireEventList(const std::string& eventName, const std::vector<std::string>& args,
                     bool synchronous) override {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.push_back({eventName, args, synchronous});
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return events_;
  }

  std::vector<RecordedEvent> eventsNamed(const std::string& name) const {
    std::vector<RecordedEvent> found;
    // Filters the copy that events() returns and takes no lock here: std::mutex is not recursive,
    // so holding it across that call would deadlock.
    for (auto& event : events()) {
      if (event.name == name) found.push_back(event);
    }
    return found;
  }

  void clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

class RecordingRenameObserver : public PluginRenameObserver {
 public:
  void renamePlugin(const std::string& oldName, const std::string& newName) override {
    std::lock_guard<std::mutex> guard(mutex_);
    renames_.emplace_back(oldName, newName);
  }

  std::vector<std::pair<std::string, std::string>> renames() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return renames_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> renames_;
};

// Installs a recording sink and rename observer for the lifetime of the object.
class ScopedRecordingHostEvents {
 public:
  ScopedRecordingHostEvents() {
    setHostEventSink(&sink);
    setPluginRenameObserver(&renames);
  }
  ~ScopedRecordingHostEvents() {
    // The destructor body runs before the members are destroyed, so the global pointers are
    // cleared while both recorders still exist. They are set to null, not to whatever was
    // installed earlier.
    setHostEventSink(nullptr);
    setPluginRenameObserver(nullptr);
  }
  // The registered pointers refer to this object's own members, so a copy would not be the one
  // receiving reports.
  ScopedRecordingHostEvents(const ScopedRecordingHostEvents&) = delete;
  ScopedRecordingHostEvents& operator=(const ScopedRecordingHostEvents&) = delete;

  RecordingEventSink sink;
  RecordingRenameObserver renames;
};

}  // namespace TarnCef::testing
