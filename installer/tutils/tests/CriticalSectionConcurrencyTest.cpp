/*
 * Uses a CriticalSection and a PBufConsole from several threads at once. The first test checks
 * that the owner may enter repeatedly while other threads stay out, then counts under the lock.
 * The second lets a reader step through the ring while four writers fill it, and looks at the
 * entry texts only after all threads have ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tutils/CriticalSection.h"
#include "tutils/PBufConsole.h"

using TUtils::CriticalSection;

TEST(TUtilsCriticalSection, ReentrantAndExclusive) {
  CriticalSection cs;
  cs.init();
  EXPECT_EQ(cs.spinCount(), 2000);
  cs.lock();
  cs.lock();  // the owner enters again
  EXPECT_TRUE(cs.tryLock());
  // tryLock returns at once where lock would wait forever, since this thread keeps the section
  // until after the join.
  std::thread other([&] { EXPECT_FALSE(cs.tryLock()); });
  other.join();
  // Two lock calls and one successful tryLock make three entries, so it takes three unlocks before
  // another thread can get in.
  cs.unlock();
  cs.unlock();
  cs.unlock();
  std::thread free([&] {
    EXPECT_TRUE(cs.tryLock());
    cs.unlock();
  });
  free.join();

  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5000; ++i) {
        // Odd threads enter through lock, even ones through enter. Both must guard the same
        // section, or increments of the plain counter get lost and the sum falls short of 40000.
        if (t % 2) {
          cs.lock();
        } else {
          cs.enter();
        }
        ++counter;
        cs.unlock();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 8 * 5000);
  cs.destroy();
}

TEST(TUtilsBufConsoleConcurrency, WritersAndReadersAtOnce) {
  PBufConsole ring(4096);
  std::atomic<bool> stop{false};
  std::atomic<int> badEntries{0};
  std::thread reader([&] {
    while (!stop.load()) {
      PConsoleIterator it;
      ring.first(it);
      int steps = 0;
      // Entry texts are overwritten by later writes, so only the stepping is exercised here.
      while (ring.next(it)) {
        // Limits one walk, so that the reader gets back to the stop flag even while writers keep
        // adding entries.
        if (++steps > 1000) break;
      }
      if (ring.entryCount() < 0) badEntries.fetch_add(1);
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 2000; ++i) {
        std::string e = "w" + std::to_string(w) + "-" + std::to_string(i);
        ring.write(e.c_str(), static_cast<int>(e.size()));
      }
    });
  }
  for (auto& t : writers) t.join();
  // Set only after the writers have been joined, so the reader keeps walking for as long as they
  // write.
  stop.store(true);
  reader.join();
  EXPECT_EQ(badEntries.load(), 0);
  std::set<int> writersSeen;
  PConsoleIterator it;
  ring.first(it);
  int n = 0;
  while (const char* e = ring.next(it)) {
    std::string text(e);
    EXPECT_EQ(text[0], 'w') << text;
    writersSeen.insert(text[1] - '0');
    ++n;
  }
  EXPECT_EQ(n, ring.entryCount());
  // A text has at most 7 characters, as in "w3-1999", so the ring is expected to keep more than
  // 100 of the 8000 written.
  EXPECT_GT(n, 100);
}
