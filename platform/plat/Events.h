// Events: in-process (auto- or manual-reset) and named ones shared between processes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include <semaphore.h>

namespace plat {

// Wait without a time limit.
constexpr uint32_t INFINITE = 0xFFFFFFFFu;

// An event of this process. An auto-reset event releases one waiter per set and is then unsignalled
// again; a manual-reset event stays signalled, releasing every waiter, until reset.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initiallySet = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  // Waits until the event is signalled or ms milliseconds have passed (INFINITE: no limit);
  // true when it was signalled (an auto-reset event is then consumed).
  bool wait(uint32_t ms = INFINITE);

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool manual_;
  bool signalled_;
};

// An auto-reset event known by name to every process of this user on the same machine root
// (a POSIX named semaphore, mode 0600). It holds at most one pending signal: setting a signalled
// event changes nothing, and setters take turns (a lock on the semaphore's file), so sets at the
// same moment from different threads or processes leave one signal; a set is never lost.
class NamedEvent {
 public:
  NamedEvent() = default;
  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  // Creates the event, or takes over an existing one of this user, and drains pending signals so
  // that it starts unsignalled. Closing a created event removes its name.
  bool create(std::string_view name);
  // Opens an existing event; false with ERROR_FILE_NOT_FOUND when nobody created it, and with
  // ERROR_ACCESS_DENIED when it belongs to another user or others may use it.
  bool open(std::string_view name);
  // Signals the event (no effect on an event that is already signalled).
  bool set();
  // Waits until signalled (consuming the signal) or ms milliseconds have passed (INFINITE: no
  // limit); false on time-out (lastError WAIT_TIMEOUT) or when the event is not open.
  bool wait(uint32_t ms = INFINITE);
  void close();
  bool isOpen() const { return sem_ != nullptr; }

  // Name of the semaphore that stands for an event name on the current machine root.
  static std::string semaphoreName(std::string_view name);

 private:
  bool openSemaphore(std::string_view name, bool create);

  sem_t* sem_ = nullptr;
  std::string semName_;
  bool owner_ = false;
};

}  // namespace plat
