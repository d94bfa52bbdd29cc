/*
 * Keeps hosts and mode in memory and writes both back as one value after a change. An operation
 * takes the cache's lock, loads through loadLocked, edits the members and calls save, which takes
 * the same lock again; this nesting is why the lock has to be re-entrant. Changes collect their
 * event texts as copies, so that fire needs no access to the members once the lock is left.
 */
#include "bridge/DRManager.h"

#include "bridge/IntToString.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace TarnCef {

namespace {

constexpr const char* kHostIdPrefix = "Host";

picojson::value hostObject(const std::string& name, const std::string& ip, bool enabled) {
  picojson::object host;
  host["name"] = picojson::value(name);
  host["ip"] = picojson::value(ip);
  // Stored as text, not as a JSON boolean, because getEnabledHosts compares it with "1".
  host["enabled"] = picojson::value(enabled ? "1" : "0");
  return picojson::value(host);
}

int modeFromNumber(double number) {
  // The range is checked before the cast, since converting a double that does not fit an int is
  // undefined. The lower bound allows for truncation: -2147483648.5 passes and becomes
  // -2147483648, and 1.9 becomes 1.
  if (!std::isfinite(number) || number >= 2147483648.0 || number <= -2147483649.0) return 0;
  return static_cast<int>(number);
}

}  // namespace

bool DRManager::load() {
  std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
  return loadLocked();
}

// The caller holds the cache's lock. Only the container of the hosts is checked here, not its
// entries, so code that reads a single host has to test that it is an object.
bool DRManager::loadLocked() {
  if (loaded_) return true;
  picojson::value stored;
  if (!cache_.get(kDRManagerStateKey, stored)) return false;
  picojson::object state;
  if (stored.is<picojson::object>()) state = stored.get<picojson::object>();
  hosts_.clear();
  mode_ = 0;
  auto hosts = state.find("hosts");
  if (hosts != state.end() && hosts->second.is<picojson::object>()) {
    hosts_ = hosts->second.get<picojson::object>();
  }
  auto mode = state.find("mode");
  if (mode != state.end() && mode->second.is<double>()) {
    mode_ = modeFromNumber(mode->second.get<double>());
  }
  loaded_ = true;
  return true;
}

bool DRManager::save() {
  std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
  // Writes whatever memory holds, so the state has to be loaded first: on a fresh manager this
  // would replace the stored hosts with an empty object.
  picojson::object state;
  state["hosts"] = picojson::value(hosts_);
  state["mode"] = picojson::value(static_cast<double>(mode_));
  return cache_.set(kDRManagerStateKey, picojson::value(state));
}

void DRManager::newHostId(std::string& id) {
  std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
  // Gaps are filled: with "Host0" and "Host2" present the result is "Host1", so the id of a
  // removed host can come back. The id is not reserved; the caller inserts it under the same hold
  // of the lock.
  std::string candidate = std::string(kHostIdPrefix) + "0";
  for (unsigned long counter = 1; hosts_.count(candidate) != 0; ++counter) {
    candidate = kHostIdPrefix + std::to_string(counter);
  }
  id = candidate;
}

bool DRManager::addHost(const std::string& name, const std::string& ip, bool enabled,
                        std::string& id) {
  {
    std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
    if (!loadLocked()) return false;
    // Choosing the id and inserting the host happen under one lock, so two threads cannot get the
    // same id.
    newHostId(id);
    hosts_[id] = hostObject(name, ip, enabled);
    if (!save()) return false;
  }
  fire({{"drHostAdded", {name, ip, enabled ? "1" : "0"}}});
  return true;
}

bool DRManager::updateHost(const std::string& id, const std::string& name, const std::string& ip,
                           bool enabled) {
  {
    std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
    if (!loadLocked()) return false;
    auto it = hosts_.find(id);
    if (it == hosts_.end()) return false;
    // Replaces the entire entry, so members other than name, ip and enabled are dropped.
    it->second = hostObject(name, ip, enabled);
    if (!save()) return false;
  }
  fire({{"drHostUpdated", {name, ip, enabled ? "1" : "0"}}});
  return true;
}

bool DRManager::removeHost(const std::string& id) {
  std::vector<PendingEvent> events;
  {
    std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
    if (!loadLocked()) return false;
    auto it = hosts_.find(id);
    // Nothing was removed, so there is neither a write nor an event.
    if (it == hosts_.end()) return true;
    // The texts are copied before the erase, which ends the life of the entry. An entry that is
    // not an object has no texts to announce and is removed without an event.
    if (it->second.is<picojson::object>()) {
      const picojson::value& host = it->second;
      events.push_back(
          {"drHostRemoved",
           {host.get("name").to_str(), host.get("ip").to_str(), host.get("enabled").to_str()}});
    }
    hosts_.erase(it);
    if (!save()) return false;
  }
  fire(std::move(events));
  return true;
}

bool DRManager::getHostsJson(std::string& json) {
  std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
  if (!loadLocked()) return false;
  json = picojson::value(hosts_).serialize();
  return true;
}

bool DRManager::getEnabledHosts(std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
  if (!loadLocked()) return false;
  std::string joined;
  // Text order puts "Host10" before "Host2".
  for (const auto& entry : hosts_) {
    const picojson::value& host = entry.second;
    if (!host.is<picojson::object>()) continue;
    const picojson::value& enabled = host.get("enabled");
    const picojson::value& ip = host.get("ip");
    // A missing member reads as null, and picojson turns null into the text "null", so it has to
    // be ruled out before to_str or it would pass for an address.
    if (enabled.to_str() != "1" || ip.is<picojson::null>()) continue;
    std::string address = ip.to_str();
    if (address.empty()) continue;
    if (!joined.empty()) joined += ';';
    joined += address;
  }
  text = joined;
  return true;
}

int DRManager::getMode() {
  std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
  return loadLocked() ? mode_ : 0;
}

bool DRManager::setMode(unsigned mode) {
  if (mode > kMaxDRMode) return false;
  std::string modeText;
  {
    std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
    if (!loadLocked()) return false;
    mode_ = static_cast<int>(mode);
    if (!save()) return false;
    // Taken under the lock, so the event names the mode this call wrote even if another thread
    // changes it right afterwards.
    intToString(mode_, modeText);
  }
  fire({{"drModeUpdated", {modeText}}});
  return true;
}

int DRManager::getModeInMemory() {
  std::lock_guard<std::recursive_mutex> guard(cache_.mutex());
  return mode_;
}

void DRManager::fire(std::vector<PendingEvent> events) {
  // The process's sink is looked up at each call, so one installed after the manager was made is
  // still found. Without a sink the events are dropped.
  HostEventSink* sink = events_ ? events_ : hostEventSink();
  if (!sink) return;
  for (const auto& event : events) sink->fireEventList(event.name, event.args, false);
}

DRManager& drManager() {
  static DRManager* manager = new DRManager(uiCache());
  return *manager;
}

}  // namespace TarnCef
