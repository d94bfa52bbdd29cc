// Every example of the stand-ins' READMEs (each fenced block of platform/*/README.md) is read by
// the reader of its stand-in: a model file by SUStandInModelLoad, an RPC description file by the
// RPC library (each content it names then found by its id). A README of a stand-in without a reader
// here may hold no example, so that a new one is never left untried.
#include "plat/testing/ScopedTempFolder.h"
#include "rpc/RPCapi.h"
#include "sketchup/SketchUpAPI.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Example {
  std::string readme;  // "sketchup/README.md"
  int line = 0;        // of the opening fence
  std::string text;
};

// The fenced blocks of one README, in order. An unclosed block counts up to the end.
std::vector<Example> examplesOf(const std::filesystem::path& readme, const std::string& label) {
  std::ifstream in(readme);
  std::vector<Example> found;
  std::string line;
  bool inside = false;
  for (int number = 1; std::getline(in, line); ++number) {
    const bool fence = line.compare(0, 3, "```") == 0;
    if (fence && !inside) {
      found.push_back({label, number, ""});
      inside = true;
    } else if (fence) {
      inside = false;
    } else if (inside) {
      found.back().text += line + "\n";
    }
  }
  return found;
}

std::vector<Example> allExamples() {
  std::vector<Example> all;
  std::vector<std::filesystem::path> readmes;
  for (const auto& entry : std::filesystem::directory_iterator(PLATFORM_DIR)) {
    const auto readme = entry.path() / "README.md";
    if (entry.is_directory() && std::filesystem::exists(readme)) readmes.push_back(readme);
  }
  std::sort(readmes.begin(), readmes.end());
  for (const auto& readme : readmes) {
    const std::string label = readme.parent_path().filename().string() + "/README.md";
    for (Example& e : examplesOf(readme, label)) all.push_back(std::move(e));
  }
  return all;
}

// The reader's complaint about the file, or "" when it read it.
using Reader = std::function<std::string(const std::string& path, const std::string& text)>;

std::string readModel(const std::string& path, const std::string&) {
  SUModelRef model = SU_INVALID;
  char error[512] = "";
  const SUResult result = SUStandInModelLoad(path.c_str(), &model, error, sizeof error);
  if (result == SU_ERROR_NONE && !SUIsInvalid(model)) return "";
  return "SUStandInModelLoad " + std::to_string(int(result)) + ": " + error;
}

// The RPC library reads its description file at each RPCgetAPI; a file it cannot read gives an API
// without content, so each content's id must be found.
std::string readRpcDescription(const std::string& path, const std::string& text) {
  picojson::value json;
  const std::string parseError = picojson::parse(json, text);
  if (!parseError.empty()) return "not JSON: " + parseError;
  setenv("RPCAPI_CONTENT", path.c_str(), 1);
  std::unique_ptr<void, int (*)(void*)> library(dlopen(RPCAPI_LIBRARY, RTLD_NOW | RTLD_LOCAL),
                                                &dlclose);
  if (!library) return std::string("dlopen: ") + dlerror();
  auto entry = reinterpret_cast<RPCgetAPIFunction>(dlsym(library.get(), kRPCgetAPIName));
  if (!entry) return "no entry";
  std::unique_ptr<RPCapi::API> api(entry(0));
  unsetenv("RPCAPI_CONTENT");
  const bool wantsApi = !json.get("api").is<bool>() || json.get("api").get<bool>();
  if (!api) return wantsApi ? "RPCgetAPI gave no API" : "";
  if (!json.get("contents").is<picojson::array>()) return "no contents";
  for (const picojson::value& content : json.get("contents").get<picojson::array>()) {
    const std::string id = content.get("id").to_str();
    std::unique_ptr<RPCapi::BaseObject> made(api->create(RPCapi::kKindInstance));
    auto* instance = dynamic_cast<RPCapi::Instance*>(made.get());
    std::unique_ptr<RPCapi::BaseObject> idObject(api->create(RPCapi::kKindIdObject));
    auto* dex = dynamic_cast<RPCapiEx::IDex*>(idObject.get());
    if (!instance || !dex) return "no instance or id object";
    if (!dex->setId(RPCapi::TextRecord{id.c_str(), 1}) || !instance->setContent(dex)) {
      return "the content \"" + id + "\" is not served";
    }
  }
  return "";
}

const std::map<std::string, Reader>& readers() {
  static const std::map<std::string, Reader> table = {
      {"sketchup/README.md", readModel},
      {"rpc/README.md", readRpcDescription},
  };
  return table;
}

TEST(ReadmeExamplesTest, EveryExampleLoadsWithItsReader) {
  const std::vector<Example> examples = allExamples();
  std::map<std::string, int> perReadme;
  plat::testing::ScopedTempFolder folder("readme-examples");
  for (const Example& e : examples) {
    SCOPED_TRACE(e.readme + ":" + std::to_string(e.line));
    ++perReadme[e.readme];
    const auto reader = readers().find(e.readme);
    if (reader == readers().end()) {
      ADD_FAILURE() << "an example in a README whose stand-in has no reader here";
      continue;
    }
    const std::string path = folder.file("example-" + std::to_string(e.line) + ".json");
    std::ofstream(path) << e.text;
    EXPECT_EQ(reader->second(path, e.text), "");
  }
  // The READMEs known to hold examples still hold them (the extraction found them).
  for (const auto& [readme, reader] : readers()) EXPECT_GE(perReadme[readme], 1) << readme;
}

// The readers refuse what does not follow the READMEs: each has a complaint for a broken example.
TEST(ReadmeExamplesTest, ReadersComplainAboutBrokenExamples) {
  plat::testing::ScopedTempFolder folder("readme-examples");
  const struct {
    const char* readme;
    const char* text;
  } cases[] = {
      {"sketchup/README.md",
       R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[1,1,0]], "frontUV": [[0,0,1]]}]}})"},
      {"sketchup/README.md", R"({"materials": [{"id": 1, "texture": {"width": 2, "height": 1,
        "pixels": [1, 2, 3]}}]})"},
      {"rpc/README.md", R"({"contents": [{"id": "ABC", "mesh": 5}]})"},
      {"rpc/README.md", "{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.readme) + ": " + c.text);
    const std::string path = folder.file("broken.json");
    std::ofstream(path, std::ios::trunc) << c.text;
    EXPECT_NE(readers().at(c.readme)(path, c.text), "");
  }
}

}  // namespace
