// The link end to end: a small host program starts it, registers recording handlers and launches a
// UI program (the stand-in tarnkesto.exe, or the independent Python client) that runs a scenario;
// both transcripts are compared with golden files. The same goldens serve both UI programs.
//
// The UI transcript's requests and actions travel on two sockets at once, so its lines are compared
// per kind (start, requests and replies, actions, the rest) in the order each kind was written.
//
// BRIDGE_UPDATE_GOLDEN=1 writes the transcripts of the stand-in's runs over the goldens (read them
// against the documented behaviour before committing them).
#include "plat/Env.h"
#include "plat/Process.h"
#include "plat/Time.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kHostTimeoutMs = 120000;
constexpr uint64_t kUiEndTimeoutMs = 20000;

enum class Ui { StandIn, PythonClient };

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Each line parsed and written again, so that two writers of the same JSON compare equal.
std::vector<std::string> canonical(const std::vector<std::string>& raw) {
  std::vector<std::string> out;
  for (const auto& line : raw) {
    picojson::value value;
    std::string error = picojson::parse(value, line);
    out.push_back(error.empty() ? value.serialize() : "unparsable: " + line);
  }
  return out;
}

// The UI transcript grouped by kind, each group in its written order.
std::vector<std::string> byKind(const std::vector<std::string>& raw) {
  auto rank = [](const std::string& line) {
    picojson::value value;
    picojson::parse(value, line);
    std::string dir = value.get("dir").to_str();
    if (dir == "start") return 0;
    if (dir == "sent" || dir == "reply") return 1;
    if (dir == "action") return 2;
    return 3;
  };
  std::vector<std::string> out = canonical(raw);
  std::stable_sort(out.begin(), out.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += item + "\n";
  return out;
}

std::vector<std::string> uiArgv(Ui ui, const std::string& contentFolder) {
  if (ui == Ui::StandIn) return {KESTO_PROGRAM, contentFolder};
  return {"/usr/bin/python3", KESTO_CLIENT_PY, contentFolder};
}

// One run of the host with a UI program in a fresh folder.
class HostRun {
 public:
  HostRun(Ui ui, const std::string& scenario, const std::string& hostScript)
      : folder_("bridge-e2e") {
    std::string fixtures = BRIDGE_FIXTURES_DIR;
    std::string script = readFile(fixtures + "/" + hostScript);
    for (size_t at; (at = script.find("@FIXTURES@")) != std::string::npos;) {
      script.replace(at, 10, fixtures);
    }
    std::ofstream(folder_.file("host.json")) << script;
    plat::setEnv("TARNKESTO_SCENARIO", fixtures + "/" + scenario);
    plat::setEnv("TARNKESTO_TRANSCRIPT", folder_.file("ui.jsonl"));
    plat::setEnv("TARNKESTO_OUTPUT", folder_.path());
    plat::setEnv("TARNCEF_CACHE_FOLDER", folder_.path());
    plat::setEnv("TARNCEF_ROOT_FOLDER", folder_.path());
    std::vector<std::string> argv = {BRIDGE_TEST_HOST, folder_.file("host.json"),
                                     folder_.file("host.jsonl"), folder_.file("ui.pid"), "--"};
    for (auto& arg : uiArgv(ui, folder_.file("content"))) argv.push_back(arg);
    started_ = plat::spawnProcess(argv, plat::SpawnOptions{}, host_);
  }

  bool started() const { return started_; }
  plat::ChildProcess& host() { return host_; }
  const plat::testing::ScopedTempFolder& folder() const { return folder_; }

  // The UI program's process id, once the host has started it (0 when it did not in time).
  int uiPid() {
    uint64_t deadline = plat::tickCount() + kUiEndTimeoutMs;
    while (plat::tickCount() < deadline) {
      std::ifstream in(folder_.file("ui.pid"));
      int pid = 0;
      if (in >> pid) return pid;
      plat::sleepMs(10);
    }
    return 0;
  }

  // Waits for the UI program to end; false when it is still running at the time-out.
  bool waitForUiEnd(int pid) {
    uint64_t deadline = plat::tickCount() + kUiEndTimeoutMs;
    while (plat::isProcessAlive(pid)) {
      if (plat::tickCount() > deadline) return false;
      plat::sleepMs(10);
    }
    return true;
  }

 private:
  plat::testing::ScopedTempFolder folder_;
  plat::ChildProcess host_;
  bool started_ = false;
};

struct Case {
  const char* name;  // also the name of the golden files
  const char* scenario;
  const char* hostScript;
  Ui ui;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.name) + (info.param.ui == Ui::StandIn ? "_StandIn" : "_Python");
}

void expectGolden(const std::vector<std::string>& actual, const std::string& golden, Ui ui) {
  std::string path = std::string(BRIDGE_FIXTURES_DIR) + "/" + golden;
  if (plat::getEnv("BRIDGE_UPDATE_GOLDEN").value_or("") == "1" && ui == Ui::StandIn) {
    std::ofstream(path, std::ios::binary) << joined(actual);
  }
  std::vector<std::string> expected = lines(readFile(path));
  bool isUi = golden.find(".ui.") != std::string::npos;
  EXPECT_EQ(joined(actual), joined(isUi ? byKind(expected) : canonical(expected))) << golden;
}

class BridgeKestoEndToEndTest : public ::testing::TestWithParam<Case> {};

TEST_P(BridgeKestoEndToEndTest, TranscriptsEqualTheGoldenFiles) {
  const Case& c = GetParam();
  HostRun run(c.ui, c.scenario, c.hostScript);
  ASSERT_TRUE(run.started());
  int exitCode = -1;
  ASSERT_TRUE(plat::waitProcess(run.host(), kHostTimeoutMs, &exitCode));
  EXPECT_EQ(exitCode, 0);
  int pid = run.uiPid();
  ASSERT_GT(pid, 0);
  // A UI program that outlives its host ends by itself.
  EXPECT_TRUE(run.waitForUiEnd(pid));

  std::vector<std::string> host = canonical(lines(readFile(run.folder().file("host.jsonl"))));
  std::vector<std::string> ui = byKind(lines(readFile(run.folder().file("ui.jsonl"))));
  expectGolden(host, std::string(c.name) + ".host.jsonl", c.ui);
  expectGolden(ui, std::string(c.name) + ".ui.jsonl", c.ui);
  if (std::string(c.name) == "basic") {
    EXPECT_EQ(readFile(run.folder().file("preview-0001.png")),
              readFile(std::string(BRIDGE_FIXTURES_DIR) + "/swatch.png"));
  }
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (Ui ui : {Ui::StandIn, Ui::PythonClient}) {
    out.push_back({"basic", "basic.scenario.json", "basic.host.json", ui});
    out.push_back({"late", "late.scenario.json", "done.host.json", ui});
    out.push_back({"never", "never.scenario.json", "never.host.json", ui});
    out.push_back({"unconfirmed", "unconfirmed.scenario.json", "done.host.json", ui});
    out.push_back({"silent", "silent.scenario.json", "done.host.json", ui});
    out.push_back({"abrupt", "abrupt.scenario.json", "abrupt.host.json", ui});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BridgeKestoEndToEndTest, ::testing::ValuesIn(cases()),
                         caseName);

// The UI program ends by itself when the host is killed: no orphans.
class BridgeKestoParentGoneTest : public ::testing::TestWithParam<Ui> {};

TEST_P(BridgeKestoParentGoneTest, TheUiEndsWhenItsHostIsKilled) {
  HostRun run(GetParam(), "hang.scenario.json", "hang.host.json");
  ASSERT_TRUE(run.started());
  int pid = run.uiPid();
  ASSERT_GT(pid, 0);
  // The scenario is done once its last reply is in the transcript.
  uint64_t deadline = plat::tickCount() + kUiEndTimeoutMs;
  while (readFile(run.folder().file("ui.jsonl")).find("\"reply\"") == std::string::npos) {
    ASSERT_LT(plat::tickCount(), deadline);
    plat::sleepMs(10);
  }
  ASSERT_TRUE(plat::terminateProcess(run.host().pid()));
  int exitCode = 0;
  ASSERT_TRUE(plat::waitProcess(run.host(), kHostTimeoutMs, &exitCode));
  EXPECT_TRUE(run.waitForUiEnd(pid));
  std::vector<std::string> ui = lines(readFile(run.folder().file("ui.jsonl")));
  ASSERT_FALSE(ui.empty());
  EXPECT_EQ(canonical({ui.back()}).front(), R"({"dir":"exit","reason":"parentGone"})");
}

INSTANTIATE_TEST_SUITE_P(Uis, BridgeKestoParentGoneTest,
                         ::testing::Values(Ui::StandIn, Ui::PythonClient),
                         [](const ::testing::TestParamInfo<Ui>& info) {
                           return info.param == Ui::StandIn ? "StandIn" : "Python";
                         });

}  // namespace
