// Per-thread message queues and timers, the counterpart of a Windows thread's message queue.
//
// Every thread has one queue, made the first time that thread uses any function below. A queue
// holds tasks posted to it (from any thread) and the timers its thread set. Nothing runs by itself:
// tasks and timer callbacks run on the queue's own thread, and only while that thread pumps
// (peekAndDispatchMessage, pumpMessagesUntil). The queue ends with its thread; tasks still waiting
// then are dropped without running.
//
// Order of dispatch: posted tasks first, in posting order; a timer fires only when no posted task
// waits, as a Windows timer message is made only for an empty queue. A timer that fell behind fires
// once, never in a burst, and is then due again one interval after that firing.
//
// Thread ids are those of plat::currentThreadId (Threads.h). Timer ids are unique in the process
// and never 0. Failures set lastError as each function says.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

using QueuedTask = std::function<void()>;

// Makes the calling thread's queue when it has none yet; returns the thread's id (the id that
// postThreadTask and wakeThread take).
int ensureThreadQueue();

// Appends a task to the queue of the thread with that id; it runs when that thread next pumps.
// False with ERROR_INVALID_THREAD_ID when the thread has no queue (never used one, or has ended),
// with ERROR_INVALID_PARAMETER for an empty task.
bool postThreadTask(int threadId, QueuedTask task);

// Ends the current or next wait of that thread's pump (waitForMessage, pumpMessagesUntil) without a
// message, so that it looks at its condition again. A wake-up given while the thread is not waiting
// is kept for its next wait (at most one is kept). Set the condition first, then wake. False with
// ERROR_INVALID_THREAD_ID when the thread has no queue.
bool wakeThread(int threadId);

// Starts a timer of the calling thread that calls the callback on this thread every intervalMs
// milliseconds (at least 1) while the thread pumps. Returns its id, or 0 with
// ERROR_INVALID_PARAMETER for an empty callback.
uint64_t setTimer(uint32_t intervalMs, QueuedTask callback);

// Stops a timer; callable from any thread, also from the timer's own callback. Once it returns, the
// callback is not started again (a call already running on the owner thread finishes). False with
// ERROR_INVALID_PARAMETER for an unknown or already stopped timer.
bool killTimer(uint64_t timerId);

// Runs one waiting message of the calling thread: the oldest posted task, else one due timer. True
// when something ran, false when nothing was waiting. Never blocks.
bool peekAndDispatchMessage();

// Sleeps until the calling thread has a message to dispatch (a posted task or a due timer), a
// wake-up (wakeThread) or timeoutMs milliseconds have passed (INFINITE: no limit). Dispatches
// nothing. True unless it ended by the time-out.
bool waitForMessage(uint32_t timeoutMs);

// Pumps the calling thread's messages until done() returns true or timeoutMs milliseconds have
// passed (INFINITE: no limit), sleeping while nothing is waiting. done() is asked before the first
// message, after each message and after each wake-up; another thread that makes it true should call
// wakeThread for this thread afterwards (without that, the pump sees it at its next message or at
// the time-out). Returns done() as last seen.
bool pumpMessagesUntil(uint32_t timeoutMs, const std::function<bool()>& done);

}  // namespace plat
