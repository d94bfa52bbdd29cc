// The progress object under renderer threads: reports and log lines from several threads while the
// owner thread's timer ticks, and the end of the render from another thread. Every queued line
// reaches the UI exactly once, each text is whole, and "Finished" comes last.
#include "pim/ProgressInfo.h"
#include "pim/TarnCefApi.h"

#include "plat/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex g_lock;
std::vector<std::string> g_sent;

void recordSend(const char*, const char*, const char* text) noexcept {
  std::lock_guard<std::mutex> guard(g_lock);
  g_sent.emplace_back(text);
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PimProgressInfoConcurrencyTest, ReportsLinesTicksAndTheEndFromManyThreads) {
  TarnCef_windowSendMessage_fn saved = TarnCefApi.TarnCef_windowSendMessage;
  TarnCefApi.TarnCef_windowSendMessage = &recordSend;
  {
    TarnCef::ProgressInfo progress;  // this thread owns its timer
    progress.attach(nullptr, true);
    progress.start(0.001);
    constexpr int kThreads = 4;
    constexpr int kReports = 300;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> renderers;
    for (int t = 0; t < kThreads; ++t) {
      renderers.emplace_back([&, t] {
        for (int i = 0; i < kReports; ++i) {
          const std::string status = "pass " + std::to_string(t) + "-" + std::to_string(i % 7);
          TarnCef::ProgressInfo::onProgress(nullptr, status.c_str(), i + 1, kReports, &progress);
          TarnCef::ProgressInfo::onLogMessage(nullptr, "line", t, &progress);
        }
        running.fetch_sub(1);
      });
    }
    while (running.load() > 0) {
      if (!plat::peekAndDispatchMessage()) plat::waitForMessage(5);
    }
    for (std::thread& r : renderers) r.join();
    std::thread ender([&] { progress.finish(nullptr); });
    ender.join();
    progress.tick();  // total is 0 now: nothing more
  }
  TarnCefApi.TarnCef_windowSendMessage = saved;

  std::lock_guard<std::mutex> guard(g_lock);
  ASSERT_FALSE(g_sent.empty());
  EXPECT_EQ(g_sent.back(), "{\"status\":\"Finished\",\"percentage\":100.0}");
  size_t lines = 0;
  for (const std::string& text : g_sent) {
    EXPECT_EQ(text.front(), '{') << text;
    EXPECT_EQ(text.back(), '}') << text;
    lines += countOf(text, "\\\"message\\\":\\\"line\\\"");
  }
  EXPECT_EQ(lines, size_t(4 * 300)) << "each queued line went out once";
}

}  // namespace
