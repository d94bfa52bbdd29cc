// The progress object: the "updateProgress" texts it sends for progress reports, log lines, ticks
// and the end of a render, checked byte for byte and read back by jq.
#include "pim/ProgressInfo.h"
#include "pim/TarnCefApi.h"

#include "plat/testing/HostTool.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_lock;
std::vector<std::string> g_sent;

void recordSend(const char* window, const char* action, const char* text) noexcept {
  std::lock_guard<std::mutex> guard(g_lock);
  g_sent.push_back(std::string(window) + " " + action + " " + text);
}

class PimProgressInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = TarnCefApi.TarnCef_windowSendMessage;
    TarnCefApi.TarnCef_windowSendMessage = &recordSend;
    g_sent.clear();
  }
  void TearDown() override { TarnCefApi.TarnCef_windowSendMessage = saved_; }

  // The texts sent since the last call, without window and action (which are checked).
  std::vector<std::string> sent() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::string> texts;
    for (const std::string& s : g_sent) {
      const std::string prefix = "assetEditor updateProgress ";
      EXPECT_EQ(s.compare(0, prefix.size(), prefix), 0) << s;
      texts.push_back(s.substr(prefix.size()));
    }
    g_sent.clear();
    return texts;
  }

  TarnCef_windowSendMessage_fn saved_ = nullptr;
  TarnCef::ProgressInfo progress_;
};

// A render as the renderer reports it: the status at once, the log lines with the next tick (the
// "linear workflow" line dropped, its words after blanks kept), the numbers of the last report in
// each tick, "Finished" at the end and nothing afterwards.
TEST_F(PimProgressInfoTest, ARenderFromFirstReportToFinished) {
  auto* self = &progress_;
  progress_.attach(nullptr, true);
  TarnCef::ProgressInfo::onProgress(nullptr, "Loading", 1, 4, self);
  TarnCef::ProgressInfo::onLogMessage(nullptr, "Scene \"A\" loaded\r\n", 2, self);
  TarnCef::ProgressInfo::onLogMessage(nullptr, "The 'linear workflow' option is on", 1, self);
  TarnCef::ProgressInfo::onLogMessage(nullptr, "  The 'linear workflow' again\n", 1, self);
  EXPECT_EQ(sent(), std::vector<std::string>{"{\"status\":\"Loading\",\"percentage\":25}"});
  progress_.tick();
  const std::vector<std::string> firstTick = sent();
  ASSERT_EQ(firstTick.size(), 1u);
  EXPECT_EQ(firstTick[0],
            "{\"percentage\":25,\"message\":\""
            "{\\\"level\\\":2,\\\"message\\\":\\\"Scene \\\\\\\"A\\\\\\\" loaded\\\"}\\n"
            "{\\\"level\\\":1,\\\"message\\\":\\\"  The 'linear workflow' again\\\"}\\n\"}");
  progress_.tick();
  EXPECT_EQ(sent(), std::vector<std::string>{"{\"percentage\":25}"}) << "the lines went once";

  TarnCef::ProgressInfo::onProgress(nullptr, "Rendering", 2, 4, self);
  TarnCef::ProgressInfo::onProgress(nullptr, "Rendering", 150, 100, self);
  EXPECT_EQ(sent(), std::vector<std::string>{"{\"status\":\"Rendering\",\"percentage\":50}"})
      << "a repeated status sends nothing";
  progress_.tick();
  EXPECT_EQ(sent(), std::vector<std::string>{"{\"percentage\":150}"}) << "a tick is not capped";

  progress_.finish(nullptr);
  EXPECT_EQ(sent(), (std::vector<std::string>{"{\"percentage\":150}",
                                              "{\"status\":\"Finished\",\"percentage\":100.0}"}));
  progress_.tick();
  EXPECT_TRUE(sent().empty()) << "total is 0 after finish";
  EXPECT_TRUE(progress_.active()) << "finish leaves the flag";

  if (!plat::testing::hostToolExists("jq")) GTEST_SKIP() << "jq is not installed";
  // jq reads the tick's text, and each queued line inside its message.
  auto run = plat::testing::runHostTool(
      {"jq", "-r",
       ".message | split(\"\\n\") | map(select(length > 0) | fromjson | .message) | "
       ".[]"},
      firstTick[0]);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Scene \"A\" loaded\n  The 'linear workflow' again\n");
}

// Reports with total 0, over 100 % and while inactive; percentages in the stream's default form.
TEST_F(PimProgressInfoTest, PercentagesAndInactiveReports) {
  auto* self = &progress_;
  TarnCef::ProgressInfo::onProgress(nullptr, "Ignored", 1, 2, self);
  TarnCef::ProgressInfo::onLogMessage(nullptr, "ignored", 1, self);
  progress_.tick();
  EXPECT_TRUE(sent().empty()) << "inactive: nothing";

  progress_.attach(nullptr, true);
  struct Case {
    const char* message;
    int current, total;
    std::string status, tick;
  };
  const Case cases[] = {
      {"zero total", 3, 0, "{\"status\":\"zero total\",\"percentage\":0}", ""},
      {"third", 1, 3, "{\"status\":\"third\",\"percentage\":33.3333}", "{\"percentage\":33.3333}"},
      {"eighth", 1, 8, "{\"status\":\"eighth\",\"percentage\":12.5}", "{\"percentage\":12.5}"},
      {"over", 150, 100, "{\"status\":\"over\",\"percentage\":100}", "{\"percentage\":150}"},
      {"tab\there", 1, 1, "{\"status\":\"tab\\there\",\"percentage\":100}", "{\"percentage\":100}"},
  };
  for (const Case& c : cases) {
    TarnCef::ProgressInfo::onProgress(nullptr, c.message, c.current, c.total, self);
    EXPECT_EQ(sent(), std::vector<std::string>{c.status}) << c.message;
    progress_.tick();
    const std::vector<std::string> ticked = sent();
    EXPECT_EQ(ticked,
              c.tick.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.tick})
        << c.message;
  }
  // Log lines: null and empty are ignored; a line of blanks only is kept whole.
  TarnCef::ProgressInfo::onLogMessage(nullptr, nullptr, 1, self);
  TarnCef::ProgressInfo::onLogMessage(nullptr, "", 1, self);
  TarnCef::ProgressInfo::onLogMessage(nullptr, " \r\n", 4, self);
  progress_.tick();
  EXPECT_EQ(sent(), std::vector<std::string>{
                        "{\"percentage\":100,\"message\":\"{\\\"level\\\":4,\\\"message\\\":"
                        "\\\" \\\\r\\\\n\\\"}\\n\"}"});
  progress_.attach(nullptr, false);
  TarnCef::ProgressInfo::onProgress(nullptr, "after", 1, 1, self);
  progress_.tick();
  EXPECT_TRUE(sent().empty()) << "made inactive again";
}

}  // namespace
