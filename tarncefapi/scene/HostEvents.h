// Where the scene model reports its changes: the host's event handlers (through the UI bridge) and
// the preview manager's rename hook. The bridge installs both at start; until then the reports go
// nowhere.
#pragma once

#include <string>
#include <vector>

namespace TarnCef {

// Receives the scene events "pluginUpdated", "pluginDeleted", "pluginRenamed" and "assetsPurged".
// The scene model calls it only after leaving the container's own hold of the lock, from whichever
// thread made the change, always with synchronous = false.
class HostEventSink {
 public:
  virtual ~HostEventSink() = default;
  virtual void fireEventList(const std::string& eventName, const std::vector<std::string>& args,
                             bool synchronous) = 0;

  void fireEvent1(const std::string& eventName, const std::string& a, bool synchronous) {
    fireEventList(eventName, {a}, synchronous);
  }
};

// Told of every rename of a plugin in a scene, whether or not the rename was notified.
class PluginRenameObserver {
 public:
  virtual ~PluginRenameObserver() = default;
  virtual void renamePlugin(const std::string& oldName, const std::string& newName) = 0;
};

// Installs the sink or observer (null removes it). The object must stay alive until it is removed
// and no scene operation runs any more.
void setHostEventSink(HostEventSink* sink);
HostEventSink* hostEventSink();

void setPluginRenameObserver(PluginRenameObserver* observer);
PluginRenameObserver* pluginRenameObserver();

// One event waiting to be fired once the lock is left.
struct PendingEvent {
  std::string name;
  std::vector<std::string> args;
};

// Fires the events through the installed sink, in order, not synchronous.
void fireHostEvents(const std::vector<PendingEvent>& events);

}  // namespace TarnCef
