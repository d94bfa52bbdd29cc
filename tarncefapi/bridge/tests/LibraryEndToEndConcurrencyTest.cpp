// The shared library end to end, as the extension module uses it: bridge_demo loads tarncefapi.so
// from a staged root folder (the library with its plugin metadata and swatch scenes, the renderer
// SDK's stand-in and the UI program in tarnkesto-win32-x64/), starts the bridge, lets the UI
// program run the demo scenario and shuts down. The UI program is the stand-in tarnkesto.exe, or
// the independent Python client installed under that name. The host's output and the UI's requests
// and replies equal golden files; the actions are checked by their kinds (how many progressive
// preview pictures come depends on the render thread); every picture passes pngcheck.
//
// Under ThreadSanitizer the demo host and the library are that build's, so the bridge's threads are
// checked too. BRIDGE_UPDATE_GOLDEN=1 writes the stand-in run's transcripts over the goldens.
#include "plat/Env.h"
#include "plat/Process.h"
#include "plat/Time.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kHostTimeoutMs = 120000;
constexpr uint64_t kUiEndTimeoutMs = 20000;

enum class Ui { StandIn, PythonClient };

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Transcript {
  std::vector<std::string> requests;  // "sent" and "reply" lines, written again by picojson
  std::vector<std::string> actions;   // name and arguments of each action
  std::vector<std::string> pictures;  // the picture files the UI wrote
  std::string exitReason;
};

Transcript readTranscript(const std::string& path) {
  Transcript out;
  std::istringstream in(readFile(path));
  for (std::string line; std::getline(in, line);) {
    picojson::value value;
    if (!picojson::parse(value, line).empty()) {
      out.requests.push_back("unparsable: " + line);
      continue;
    }
    const std::string dir = value.get("dir").to_str();
    if (dir == "sent" || dir == "reply") {
      out.requests.push_back(value.serialize());
    } else if (dir == "action") {
      std::string text = value.get("name").to_str();
      for (const picojson::value& arg : value.get("args").get<picojson::array>()) {
        const std::string a = arg.to_str();
        if (a.rfind("png:", 0) == 0) out.pictures.push_back(a.substr(4));
        text += " " + (a.rfind("png:", 0) == 0 ? std::string("<picture>") : a);
      }
      out.actions.push_back(text);
    } else if (dir == "exit") {
      out.exitReason = value.get("reason").to_str();
    }
  }
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += item + "\n";
  return out;
}

void expectGolden(const std::string& actual, const std::string& name, Ui ui) {
  const std::string path = std::string(BRIDGE_FIXTURES_DIR) + "/" + name;
  if (plat::getEnv("BRIDGE_UPDATE_GOLDEN").value_or("") == "1" && ui == Ui::StandIn)
    std::ofstream(path, std::ios::binary) << actual;
  EXPECT_EQ(actual, readFile(path)) << name;
}

// The root folder as an installation lays it out.
void stageRoot(const std::string& root, Ui ui) {
  const fs::path library(TARNCEF_LIBRARY);
  const fs::path sdk(TARNSDK_LIBRARY);
  const fs::path fixtures(DISPATCH_FIXTURES_DIR);
  fs::create_directories(root + "/tarnkesto-win32-x64");
  fs::copy_file(library, root + "/tarncefapi.so");
  fs::copy_file(fixtures / "TarnPlugins.json", root + "/TarnPlugins.json");
  fs::copy(fixtures / "scenes", root + "/scenes", fs::copy_options::recursive);
  fs::copy_file(sdk, root + "/TarnSDKLibrary.so");
  fs::copy_file(sdk.parent_path() / "TarnSDKClasses.json", root + "/TarnSDKClasses.json");
  const std::string program = root + "/tarnkesto-win32-x64/tarnkesto.exe";
  if (ui == Ui::StandIn) {
    fs::copy_file(KESTO_PROGRAM, program);
  } else {
    std::ofstream(program) << "#!/bin/sh\nexec /usr/bin/python3 '" << KESTO_CLIENT_PY
                           << "' \"$@\"\n";
    ::chmod(program.c_str(), 0755);
  }
}

class BridgeLibraryEndToEndTest : public ::testing::TestWithParam<Ui> {};

TEST_P(BridgeLibraryEndToEndTest, TheDemoSessionRunsThroughTheLibrary) {
  const Ui ui = GetParam();
  // A machine of its own: the distributed-rendering hosts are stored in it.
  plat::testing::ScopedMachineRoot machine;
  plat::testing::ScopedTempFolder folder("library-e2e");
  const std::string root = folder.file("root");
  stageRoot(root, ui);
  fs::create_directories(folder.file("pictures"));
  plat::setEnv("TARNKESTO_SCENARIO", DEMO_SCENARIO);
  plat::setEnv("TARNKESTO_TRANSCRIPT", folder.file("ui.jsonl"));
  plat::setEnv("TARNKESTO_OUTPUT", folder.file("pictures"));

  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess host;
  ASSERT_TRUE(plat::spawnProcess({BRIDGE_DEMO, root + "/tarncefapi.so", root}, options, host));
  int exitCode = -1;
  ASSERT_TRUE(plat::waitProcess(host, kHostTimeoutMs, &exitCode));
  EXPECT_EQ(exitCode, 0) << host.output();
  expectGolden(host.output(), "demo.host.txt", ui);

  // The UI program ends within a second of confirming the shutdown.
  const uint64_t deadline = plat::tickCount() + kUiEndTimeoutMs;
  while (readTranscript(folder.file("ui.jsonl")).exitReason.empty() && plat::tickCount() < deadline)
    plat::sleepMs(20);
  const Transcript t = readTranscript(folder.file("ui.jsonl"));
  EXPECT_EQ(t.exitReason, "shutdown");
  expectGolden(joined(t.requests), "demo.ui.jsonl", ui);

  // The main window, then progressive pictures of the preview (the render may still run when the
  // shutdown comes, so its end and late pictures may follow or miss), and the shutdown.
  ASSERT_GE(t.actions.size(), 3u) << joined(t.actions);
  EXPECT_EQ(t.actions.front(), "windowShow main");
  EXPECT_EQ(std::count(t.actions.begin(), t.actions.end(), "shutdown"), 1) << joined(t.actions);
  for (size_t i = 1; i < t.actions.size(); ++i) {
    if (t.actions[i] == "shutdown") continue;
    EXPECT_TRUE(t.actions[i] == "updatePreviewImage <picture>" ||
                t.actions[i] == "updatePreviewImage")
        << joined(t.actions);
  }
  ASSERT_FALSE(t.pictures.empty());
  for (const std::string& picture : t.pictures) {
    const plat::testing::HostToolRun check =
        plat::testing::runHostTool({"pngcheck", folder.file("pictures/" + picture)});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Uis, BridgeLibraryEndToEndTest,
                         ::testing::Values(Ui::StandIn, Ui::PythonClient),
                         [](const ::testing::TestParamInfo<Ui>& info) {
                           return info.param == Ui::StandIn ? "StandIn" : "Python";
                         });

}  // namespace
