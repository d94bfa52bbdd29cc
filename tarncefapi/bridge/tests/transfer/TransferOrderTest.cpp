// The order in which a transfer creates renderer plugins and writes their properties, as the
// stand-in SDK's call log records it: reference chains whose names run with and against the
// references, and a diamond, transferred one plugin with its references and as a whole scene.
#include "TransferFixture.h"

#include "bridge/RendererTransferCalls.h"
#include "bridge/SceneToRenderer.h"
#include "plat/Env.h"
#include "plat/testing/ScopedTempFolder.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace transfer_testing {
namespace {

class BridgeTransferOrderTest : public BridgeTransferTest {
 protected:
  BridgeTransferOrderTest()
      : previous_(plat::getEnv("TARNSDK_CALL_LOG")), log_(folder_.path() + "/calls.log") {
    plat::setEnv("TARNSDK_CALL_LOG", log_);
  }
  ~BridgeTransferOrderTest() override { plat::setEnv("TARNSDK_CALL_LOG", previous_.value_or("")); }

  // A material that refers to the others (none for an empty list).
  void material(const std::string& name, const std::string& references) {
    add("MtlMulti", name, "material", {{"mtls_list", ("List(" + references + ")").c_str()}});
  }

  // The creations ("new /A") and property writes ("/A mtls_list") logged since the last call.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    std::ifstream in(log_);
    std::string line;
    for (int seen = 0; std::getline(in, line); ++seen) {
      if (seen < consumed_) continue;
      ++consumed_;
      const auto field = [&line](size_t from) {
        const size_t start = line.find('"', from) + 1;
        return line.substr(start, line.find('"', start) - start);
      };
      const size_t args = line.find("\"args\":[");
      if (line.find("\"call\":\"newPlugin\"") != std::string::npos) {
        out.push_back("new " + field(args + 7));
      } else if (line.find("\"call\":\"setProperty") != std::string::npos) {
        const std::string plugin = field(args + 7);
        const size_t next = line.find(',', args + 8 + plugin.size());
        out.push_back(plugin + " " + field(next));
      }
    }
    return out;
  }

  std::optional<std::string> previous_;
  plat::testing::ScopedTempFolder folder_{"transfer-order"};
  std::string log_;
  int consumed_ = 0;
};

TEST_F(BridgeTransferOrderTest, ChainsAndADiamondKeepTheirOrder) {
  // /C0 -> /C1 -> /C2 -> /C3: names in the references' order; /D3 -> /D2 -> /D1 -> /D0 against it.
  material("/C0", "/C1");
  material("/C1", "/C2");
  material("/C2", "/C3");
  material("/C3", "");
  material("/D3", "/D2");
  material("/D2", "/D1");
  material("/D1", "/D0");
  material("/D0", "");
  // /Top -> /Left, /Right -> /Bottom, and /Bottom back to /Top.
  material("/Top", "/Right,/Left");
  material("/Left", "/Bottom");
  material("/Right", "/Bottom");
  material("/Bottom", "/Top");
  calls();

  // The plugin with its references: each reference transferred (deepest first, a plugin created
  // before what it refers to), then each again in name order; an empty list is not written.
  ASSERT_TRUE(TarnCef::sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/C0"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"new /C0", "new /C1", "new /C2", "new /C3",
                                               "/C2 mtls_list", "/C1 mtls_list", "/C0 mtls_list",
                                               "/C1 mtls_list", "/C2 mtls_list"}));
  ASSERT_TRUE(TarnCef::sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/D3"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"new /D0", "new /D1", "/D1 mtls_list", "new /D2",
                                               "/D2 mtls_list", "new /D3", "/D3 mtls_list"}));
  // One plugin: what it reaches, directly or not, visited in name order.
  ASSERT_TRUE(
      TarnCef::transferPluginToRenderer(scene_->getPlugin("/Left"), scene_.get(), renderer_.get())
          .namesPlugin());
  EXPECT_EQ(calls(), (std::vector<std::string>{"new /Left", "new /Bottom", "new /Right", "new /Top",
                                               "/Top mtls_list", "/Right mtls_list",
                                               "/Bottom mtls_list", "/Left mtls_list"}));
  // Everything there already: only the plugin's own values.
  ASSERT_TRUE(
      TarnCef::transferPluginToRenderer(scene_->getPlugin("/Top"), scene_.get(), renderer_.get())
          .namesPlugin());
  EXPECT_EQ(calls(), (std::vector<std::string>{"/Top mtls_list"}));
}

TEST_F(BridgeTransferOrderTest, AWholeSceneCreatesAllThenWritesEachInNameOrder) {
  material("/A", "/B");
  material("/B", "/C");
  material("/C", "/A");
  material("/D", "/B");
  calls();
  TarnCef::setupRendererFromScene(scene_.get(), renderer_.get());
  std::vector<std::string> materials;
  for (const std::string& call : calls())
    if (call.find("mtls_list") != std::string::npos || call.rfind("new /", 0) == 0)
      materials.push_back(call);
  EXPECT_EQ(materials,
            (std::vector<std::string>{"new /A", "new /B", "new /C", "new /D", "/A mtls_list",
                                      "/B mtls_list", "/C mtls_list", "/D mtls_list"}));
}

}  // namespace
}  // namespace transfer_testing
