// A cancel confirmation that a thread other than the GUI thread waits for while the GUI thread puts
// it to the user: the asking thread blocks in wait until the GUI thread answers.
#pragma once

#include <condition_variable>
#include <mutex>

class CancelQuestion {
 public:
  // The answer (1 confirmed, 0 not); only the first answer counts. Wakes the waiting thread. Any
  // thread.
  void answer(int result);
  // Blocks until the question is answered; the answer.
  int wait();
  bool answered();

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  bool done_ = false;
  int result_ = 0;
};
