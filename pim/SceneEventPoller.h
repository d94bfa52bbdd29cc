// The scene-event poller: a first-in first-out queue of work items that other threads fill and the
// Ruby thread drains, every 0.1 s from its timer or on demand.
//
// Threads: the owner thread (the Ruby thread, which makes the poller) runs every item. Any thread
// posts; a post from the owner thread runs the item at once instead. The queue's lock guards the
// queue only: it is never held while an item runs or is destroyed, so an item may post further
// items and other threads may post while Ruby code runs.
//
// Ownership: a posted item belongs to the poller until it has run and been destroyed, or was
// dropped by clear. Destroying an item is what releases a thread that waits for it.
#pragma once

#include "pim/GenericCallback.h"
#include "pim/WindowsTimerCallback.h"

#include <deque>
#include <memory>
#include <mutex>

class SceneEventPoller : public TarnCef::WindowsTimerCallback {
 public:
  // The calling thread becomes the owner thread; the timer is not started (sceneEventPoller does).
  SceneEventPoller() = default;
  ~SceneEventPoller() override;

  // The timer's tick: runs every queued item (drain without stopping).
  void tick() override;

  // Runs queued items one at a time, taking each out of the queue under the lock and running and
  // destroying it outside, until the queue is empty; items posted meanwhile run too. An item that
  // reports a pending Ruby exit: with stopAtJump the drain ends after destroying that item and
  // returns its state (later items stay queued); without, the exit is dropped and the drain goes
  // on. Owner thread only.
  int drain(bool stopAtJump);

  // From the owner thread: runs the item at once and destroys it (a pending exit is dropped).
  // From another thread: appends it to the queue. Null is ignored.
  void post(std::unique_ptr<GenericCallback> item);

  // Destroys every queued item, in queue order, without running it. Owner thread only.
  void clear();

  // Number of queued items.
  size_t pendingCount();

 private:
  std::mutex lock_;
  std::deque<std::unique_ptr<GenericCallback>> queue_;
};

// The one poller of the process, made on the first call (the calling thread becomes its owner and
// its timer starts with 0.1 s); later callers on any thread get the same object. Never destroyed.
SceneEventPoller& sceneEventPoller();

// The poller when it exists, else null (for callers that must not make it).
SceneEventPoller* existingSceneEventPoller();
