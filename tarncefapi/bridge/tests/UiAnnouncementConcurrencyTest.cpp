// A UI program that announces itself again and again (started anew after a crash, a second
// window): each announcement's actions client replaces the one before, whose thread ends and whose
// socket closes, so the host keeps one actions thread and the link's context never runs out of
// sockets.
#include "ZmqTestSockets.h"
#include "bridge/ActionsClient.h"
#include "bridge/BridgeState.h"
#include "bridge/BridgeTransport.h"
#include "bridge/MessageSocket.h"
#include "bridge/PreviewManager.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <string>
#include <thread>

namespace TarnCef {
namespace {

using testing::BoundReplySocket;
using testing::receiveWithin;

constexpr int kWaitMs = 20000;
// More than the context's 1023 sockets.
constexpr int kAnnouncements = 1100;

// The entries of a folder of /proc: the process's threads (task) or open descriptors (fd).
size_t entriesOf(const char* folder) {
  size_t count = 0;
  if (DIR* dir = ::opendir(folder)) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
  }
  return count;
}

// Waits until the count is at most the limit (the ZeroMQ threads close a socket's descriptors after
// the socket was closed, and a joined thread leaves the list of tasks a moment after the join);
// the count at the end.
size_t waitForAtMost(const char* folder, size_t limit) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  size_t count = entriesOf(folder);
  while (count > limit && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = entriesOf(folder);
  }
  return count;
}

TEST(BridgeUiAnnouncementConcurrencyTest, EachAnnouncementReplacesTheClientBefore) {
  BoundReplySocket ui;
  const size_t threads = entriesOf("/proc/self/task");
  const size_t descriptors = entriesOf("/proc/self/fd");
  const Message announcement{"tarncefLaunched", {std::to_string(ui.port)}};

  ASSERT_NO_THROW(onUiLaunched(announcement));
  const std::shared_ptr<ActionsClient> first = currentActionsClient();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(entriesOf("/proc/self/task"), threads + 1) << "the client's thread";
  // A thread that was queueing on the first client when it was replaced keeps it alive until done.
  enqueueAction(first.get(), Message{"queuedOnTheFirst", {}}, nullptr);

  for (int i = 1; i < kAnnouncements; ++i) {
    ASSERT_NO_THROW(onUiLaunched(announcement)) << "announcement " << i + 1;
  }
  const std::shared_ptr<ActionsClient> last = currentActionsClient();
  ASSERT_NE(last, first);
  EXPECT_EQ(PreviewManager::instance().actionsClient(), last);
  // A joined thread leaves the list of tasks a moment after the join.
  EXPECT_EQ(waitForAtMost("/proc/self/task", threads + 1), threads + 1)
      << "the first client's thread ends on replacement although it is still held";
  enqueueAction(first.get(), Message{"queuedOnARetiredClient", {}}, nullptr);

  // The UI got at most the first client's action; the current client still reaches it.
  enqueueAction(last.get(), Message{"afterAll", {}}, nullptr);
  std::string text;
  ASSERT_TRUE(receiveWithin(ui.socket, kWaitMs, text));
  if (decodeMessage(text).name == "queuedOnTheFirst") {
    sendMessage(ui.socket, Message{":resp", {}});
    ASSERT_TRUE(receiveWithin(ui.socket, kWaitMs, text));
  }
  EXPECT_EQ(decodeMessage(text).name, "afterAll");
  sendMessage(ui.socket, Message{":resp", {}});

  // The current client's socket and its connection at both ends; the replaced ones are closed.
  const size_t open = waitForAtMost("/proc/self/fd", descriptors + 8);
  EXPECT_LE(open, descriptors + 8) << "sockets of replaced clients left open";
}

}  // namespace
}  // namespace TarnCef
