// The distributed-rendering manager: the render hosts the user listed in the UI and the mode,
// kept in the UI cache under "drManagerState" and announced to the host through events.
//
// Stored form: {"hosts": {id: {"enabled": "1"|"0", "ip": text, "name": text}, ...}, "mode": n}.
// Ids are "Host0", "Host1", ...: a new host takes the first free one. Mode 0 is off, 1 and 2 are
// the two ways of rendering distributed; a mode above 2 is refused.
//
// The state is read from the cache by the first operation that needs it (getModeInMemory
// excepted) and then kept in memory; it is never read again, so changes another writer makes later
// are not seen. Every change is written at once. A change whose write fails is reported as false
// and fires no event (the change stays in memory); every event ("drHostAdded", "drHostUpdated",
// "drHostRemoved" [name, ip, enabled], "drModeUpdated" [mode]) fires only after a successful
// write, not synchronously, and after the lock is left.
//
// Thread rules: every operation holds the cache's re-entrant lock, so the poll thread and the host
// thread may call at the same time.
#pragma once

#include "bridge/UiCache.h"
#include "scene/HostEvents.h"

#include <picojson.h>

#include <string>
#include <vector>

namespace TarnCef {

class DRManager {
 public:
  // The cache and the sink are borrowed. Without a sink the events go to the process's installed
  // host event sink (hostEventSink(), where the host's event handlers are called).
  DRManager(UiCache& cache, HostEventSink* events = nullptr) : cache_(cache), events_(events) {}

  // Reads the stored state once; false when the cache is unreadable (the next operation tries
  // again). A stored state that is not an object, hosts that are not an object or a mode that is
  // not a number read as no hosts and mode 0; a mode is truncated to an integer (0 when outside
  // the integer range).
  bool load();
  // Writes {"hosts", "mode"}; the write's result.
  bool save();

  // The first free id among "Host0", "Host1", ...
  void newHostId(std::string& id);
  // Adds a host under a new id (out); false when loading or saving fails.
  bool addHost(const std::string& name, const std::string& ip, bool enabled, std::string& id);
  // Replaces the host of that id; false for an unknown id or a failed load or save.
  bool updateHost(const std::string& id, const std::string& name, const std::string& ip,
                  bool enabled);
  // Removes the host of that id; an unknown id is true and changes nothing.
  bool removeHost(const std::string& id);
  // The hosts object in compact JSON (ids in ascending text order).
  bool getHostsJson(std::string& json);
  // The "ip" texts of the enabled hosts (exactly "1") that have one, in ascending id order,
  // separated by ";" (empty when none).
  bool getEnabledHosts(std::string& text);
  // The mode after loading; 0 when loading fails.
  int getMode();
  // False for a mode above 2 or a failed load (nothing changes) or save.
  bool setMode(unsigned mode);

  // The mode held in memory, without loading (0 until something has loaded the state).
  int getModeInMemory();

 private:
  bool loadLocked();
  void fire(std::vector<PendingEvent> events);

  UiCache& cache_;
  HostEventSink* events_;
  bool loaded_ = false;
  int mode_ = 0;
  picojson::object hosts_;
};

// The manager of this process over uiCache(), announcing to the host's event handlers; never
// destroyed.
DRManager& drManager();

// The cache member that holds the manager's state.
constexpr const char* kDRManagerStateKey = "drManagerState";

// The highest mode.
constexpr unsigned kMaxDRMode = 2;

}  // namespace TarnCef
