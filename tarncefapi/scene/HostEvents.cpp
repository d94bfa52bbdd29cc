/*
 * Holds the installed sink and observer as two independent atomic pointers, which threads read
 * without taking a lock.
 */
#include "scene/HostEvents.h"

#include <atomic>

namespace TarnCef {

namespace {

std::atomic<HostEventSink*> installedSink{nullptr};
std::atomic<PluginRenameObserver*> installedRenameObserver{nullptr};

}  // namespace

// The release store pairs with the acquire load: a thread that sees the pointer also sees the
// object's construction.
void setHostEventSink(HostEventSink* sink) { installedSink.store(sink, std::memory_order_release); }

HostEventSink* hostEventSink() { return installedSink.load(std::memory_order_acquire); }

void setPluginRenameObserver(PluginRenameObserver* observer) {
  installedRenameObserver.store(observer, std::memory_order_release);
}

PluginRenameObserver* pluginRenameObserver() {
  return installedRenameObserver.load(std::memory_order_acquire);
}

void fireHostEvents(const std::vector<PendingEvent>& events) {
  // Loaded once, so one batch never splits between two sinks.
  HostEventSink* sink = hostEventSink();
  if (!sink) return;
  for (const auto& event : events) sink->fireEventList(event.name, event.args, false);
}

}  // namespace TarnCef
