/*
 * Passes one result between threads through a flag guarded by a mutex.
 */
#include "ui/gui/CancelQuestion.h"

void CancelQuestion::answer(int result) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_) return;
    done_ = true;
    result_ = result;
  }
  answered_.notify_all();
}

int CancelQuestion::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate also covers an answer given before the wait began.
  answered_.wait(lock, [this] { return done_; });
  return result_;
}

bool CancelQuestion::answered() {
  std::lock_guard<std::mutex> lock(mutex_);
  return done_;
}
