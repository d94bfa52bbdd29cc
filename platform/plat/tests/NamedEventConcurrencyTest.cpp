/*
 * Tests named events, through which threads and processes signal each other by name. One side
 * creates the event and waits on it, and others open it by the same name and set it. An event
 * holds one signal at most, and a successful wait takes it away, so many tests end with a second
 * wait that must fail. The names belong to the machine root that the fixture sets up, and on the
 * host each event is a POSIX semaphore.
 */
#include "plat/Events.h"

#include "plat/Errors.h"
#include "plat/Process.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

class PlatNamedEventTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
};

TEST_F(PlatNamedEventTest, AnotherProcessSetsItWithinTheTimeout) {
  plat::NamedEvent start;
  ASSERT_TRUE(start.create("TarnUninstallerStart")) << plat::lastError();
  plat::ChildProcess child;
  // The event is created before the child starts, because opening a name that nobody has created
  // fails.
  ASSERT_TRUE(plat::spawnProcess(
      std::vector<std::string>{PLAT_PROBE, "--sleep=200", "--set-event=TarnUninstallerStart"}, {},
      child));
  // the probe sets the event only after sleeping, so this wait really waits
  EXPECT_TRUE(start.wait(30000));
  // Starts as -1 so that an exit code that was not filled in cannot pass for 0.
  int code = -1;
  ASSERT_TRUE(plat::waitProcess(child, 30000, &code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(start.wait(0)) << "auto-reset: the signal was consumed";
}

TEST_F(PlatNamedEventTest, HoldsAtMostOnePendingSignal) {
  plat::NamedEvent ev, other;
  ASSERT_TRUE(ev.create("TarnUninstallerEnd"));
  ASSERT_TRUE(other.open("TarnUninstallerEnd"));
  // Three sets through two openings, with no wait between them, must add up to a single signal.
  EXPECT_TRUE(other.set());
  EXPECT_TRUE(other.set());
  EXPECT_TRUE(ev.set());
  EXPECT_TRUE(ev.wait(0));
  EXPECT_FALSE(ev.wait(20));
  EXPECT_EQ(plat::lastError(), plat::WAIT_TIMEOUT);
}

// Two sets at the same moment, from two openings of the event, still leave one signal pending.
TEST_F(PlatNamedEventTest, SetsAtTheSameMomentLeaveOneSignal) {
  plat::NamedEvent ev, a, b;
  ASSERT_TRUE(ev.create("TarnRace"));
  ASSERT_TRUE(a.open("TarnRace"));
  ASSERT_TRUE(b.open("TarnRace"));
  int extra = 0;
  for (int trial = 0; trial < 500; ++trial) {
    std::atomic<int> ready{0};
    // Each thread reports in and spins until both are there, so the two sets fall as close
    // together as possible.
    auto setter = [&ready](plat::NamedEvent& e) {
      ready.fetch_add(1);
      while (ready.load() < 2) std::this_thread::yield();
      e.set();
    };
    std::thread first(setter, std::ref(a));
    std::thread second(setter, std::ref(b));
    first.join();
    second.join();
    // Takes the signal of this trial, so that the next one starts with none; a second success
    // would be a signal too many.
    ASSERT_TRUE(ev.wait(0)) << "trial " << trial;
    if (ev.wait(0)) ++extra;
  }
  EXPECT_EQ(extra, 0);
}

TEST_F(PlatNamedEventTest, CreationDrainsAnEarlierSignal) {
  plat::NamedEvent first;
  ASSERT_TRUE(first.create("Ev"));
  ASSERT_TRUE(first.set());
  plat::NamedEvent second;
  // Creating a name that exists succeeds, but a signal left from before must not release the new
  // waiter.
  ASSERT_TRUE(second.create("Ev"));
  EXPECT_FALSE(second.wait(0));
}

TEST_F(PlatNamedEventTest, OpenNeedsAnExistingEventAndCloseRemovesIt) {
  plat::NamedEvent ev;
  EXPECT_FALSE(ev.open("Nobody waits"));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(ev.set());
  {
    plat::NamedEvent creator;
    ASSERT_TRUE(creator.create("Nobody waits"));
    EXPECT_TRUE(ev.open("Nobody waits"));
  }
  plat::NamedEvent late;
  // ev still has the event open, yet the name went away with its creator, so a newcomer finds
  // nothing.
  EXPECT_FALSE(late.open("Nobody waits"));
  EXPECT_FALSE(late.create(""));
  EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_NAME);
}

TEST_F(PlatNamedEventTest, NamesArePerMachineRootAndCaseSensitive) {
  plat::NamedEvent here;
  ASSERT_TRUE(here.create("Shared Name/\xC3\xA9"));
  plat::NamedEvent caseDiffers;
  EXPECT_FALSE(caseDiffers.open("shared name/\xC3\xA9"));
  {
    // A second root is in force until the end of this block, while the event of the first still
    // exists.
    plat::testing::ScopedMachineRoot otherMachine;
    plat::NamedEvent there;
    EXPECT_FALSE(there.open("Shared Name/\xC3\xA9"));
  }
  EXPECT_EQ(plat::NamedEvent::semaphoreName("a").rfind("/tarn.", 0), 0u);
  // A semaphore name may have a slash only at its start, so the search begins at index 1.
  EXPECT_EQ(plat::NamedEvent::semaphoreName("x/y").find('/', 1), std::string::npos);
}

TEST_F(PlatNamedEventTest, RefusesAnEventOthersMayTouch) {
  plat::NamedEvent ev;
  ASSERT_TRUE(ev.create("Private"));
  // On Linux the semaphore "/name" is the file "sem.name" in /dev/shm, hence the leading slash is
  // cut off.
  std::string file = "/dev/shm/sem." + plat::NamedEvent::semaphoreName("Private").substr(1);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  plat::NamedEvent intruded;
  EXPECT_FALSE(intruded.open("Private"));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
}

TEST_F(PlatNamedEventTest, WaitingThreadIsReleasedBySetFromAnother) {
  plat::NamedEvent ev;
  ASSERT_TRUE(ev.create("Threads"));
  bool got = false;
  // The set may come before this thread waits; the signal stays pending, so either order releases
  // it.
  std::thread waiter([&] { got = ev.wait(30000); });
  plat::NamedEvent setter;
  ASSERT_TRUE(setter.open("Threads"));
  ASSERT_TRUE(setter.set());
  waiter.join();
  EXPECT_TRUE(got);
}

}  // namespace
