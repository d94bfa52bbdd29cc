#include "plat/ForkSafeMutex.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace plat {

namespace {

// Threads count their activities on stripes of their own (one per thread, shared by a few at most),
// so that activities on different threads do not meet at one memory place.
constexpr size_t kStripes = 16;

struct alignas(64) Stripe {
  std::atomic<uint32_t> active{0};
};

// The nesting of the calling thread's activities.
thread_local unsigned tDepth = 0;
// Set while the thread's outermost activity is paused.
thread_local bool tPaused = false;

// The gate, the stripes and the fork handlers. Never destroyed: threads may fork or lock while the
// process exits.
class ForkGate {
 public:
  static ForkGate& instance() {
    static ForkGate* const gate = new ForkGate;
    return *gate;
  }

  Stripe& stripeOfThisThread() {
    thread_local Stripe* const stripe =
        &stripes_[std::hash<std::thread::id>()(std::this_thread::get_id()) % kStripes];
    return *stripe;
  }

  // Counts one activity on the stripe, once the gate is open.
  void arrive(Stripe& stripe) {
    for (;;) {
      stripe.active.fetch_add(1, std::memory_order_seq_cst);
      if (!closed_.load(std::memory_order_seq_cst)) return;
      // A fork is under way: step back and wait for it.
      depart(stripe);
      std::unique_lock<std::mutex> held(mutex_);
      opened_.wait(held, [this] { return !closed_.load(std::memory_order_relaxed); });
    }
  }

  void depart(Stripe& stripe) {
    if (stripe.active.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
        closed_.load(std::memory_order_seq_cst)) {
      std::lock_guard<std::mutex> held(mutex_);
      drained_.notify_all();
    }
  }

  // An activity of its own: it never runs while a fork is under way (it waits at the gate, or the
  // fork waits for it when the thread is inside an activity already), so the fork never waits for
  // the steps' mutex while a thread it waits for wants that mutex.
  void addChildStep(void (*step)()) {
    const ForkActivity active;
    std::lock_guard<std::mutex> held(stepsMutex_);
    childSteps_.push_back(step);
  }

  bool closed() const { return closed_.load(std::memory_order_seq_cst); }

 private:
  ForkGate() { pthread_atfork(&beforeFork, &inParent, &inChild); }

  // The gate closes; then the fork waits until every stripe is back to nothing (or, for the forking
  // thread's own stripe, to its own activity, should it fork inside one). A thread that counts
  // itself after that sees the gate closed and steps back. The gate's mutex stays held, and so does
  // the steps' mutex, taken once no other thread is in an activity (a registration is one, and may
  // run inside a thread's longer activity that the fork waits for).
  static void beforeFork() {
    ForkGate& gate = instance();
    std::unique_lock<std::mutex> held(gate.mutex_);
    gate.closed_.store(true, std::memory_order_seq_cst);
    Stripe& mine = gate.stripeOfThisThread();
    const uint32_t own = tDepth != 0 && !tPaused ? 1 : 0;
    for (Stripe& stripe : gate.stripes_) {
      const uint32_t allowed = &stripe == &mine ? own : 0;
      gate.drained_.wait(held,
                         [&] { return stripe.active.load(std::memory_order_seq_cst) == allowed; });
    }
    gate.stepsMutex_.lock();
    held.release();
  }

  static void inParent() {
    ForkGate& gate = instance();
    gate.closed_.store(false, std::memory_order_seq_cst);
    gate.opened_.notify_all();
    gate.mutex_.unlock();
    gate.stepsMutex_.unlock();
  }

  // The child has the forking thread alone: the others' counts (of threads stepping back at the
  // fork's instant) and waits are gone.
  static void inChild() {
    ForkGate& gate = instance();
    Stripe& mine = gate.stripeOfThisThread();
    for (Stripe& stripe : gate.stripes_) {
      stripe.active.store(&stripe == &mine && tDepth != 0 && !tPaused ? 1 : 0);
    }
    new (&gate.drained_) std::condition_variable;
    new (&gate.opened_) std::condition_variable;
    for (void (*step)() : gate.childSteps_) step();
    gate.closed_.store(false, std::memory_order_seq_cst);
    gate.mutex_.unlock();
    gate.stepsMutex_.unlock();
  }

  Stripe stripes_[kStripes];
  std::atomic<bool> closed_{false};
  std::mutex mutex_;  // held by the fork from the gate's closing to its opening
  std::condition_variable drained_;
  std::condition_variable opened_;
  std::mutex stepsMutex_;
  std::vector<void (*)()> childSteps_;
};

// Made as the program loads: its fork handlers are then in place before any thread could fork.
[[maybe_unused]] const bool kGateMadeAtLoad = (ForkGate::instance(), true);

}  // namespace

void ForkActivity::enter() {
  if (tDepth++ != 0) return;
  ForkGate& gate = ForkGate::instance();
  gate.arrive(gate.stripeOfThisThread());
}

void ForkActivity::leave() {
  if (--tDepth != 0) return;
  ForkGate& gate = ForkGate::instance();
  gate.depart(gate.stripeOfThisThread());
}

void ForkActivity::pause() {
  if (tDepth != 1 || tPaused) return;
  tPaused = true;
  ForkGate& gate = ForkGate::instance();
  gate.depart(gate.stripeOfThisThread());
}

void ForkActivity::resume() {
  if (!tPaused) return;
  tPaused = false;
  ForkGate& gate = ForkGate::instance();
  gate.arrive(gate.stripeOfThisThread());
}

void addForkChildStep(void (*step)()) { ForkGate::instance().addChildStep(step); }

bool forkUnderWay() { return ForkGate::instance().closed(); }

}  // namespace plat
