// The order in which a transfer creates renderer plugins and writes their properties, as the
// stand-in SDK's call log records it: reference chains whose names run with and against the
// references, and a diamond, transferred one plugin with its references and as a whole scene; and
// many small random reference graphs (cycles, plugins the renderer holds already, no-export
// plugins, a plugin whose creation the renderer refuses) against a model that walks everything
// each plugin reaches, in name order, at every plugin; and graphs with several refused plugins
// through the operations of several transfers (a plugin with its references, the whole scene).
#include "TransferFixture.h"

#include "bridge/RendererTransferCalls.h"
#include "bridge/SceneToRenderer.h"
#include "plat/Env.h"
#include "plat/testing/ScopedTempFolder.h"

#include "rendersdk/TarnSdkApi.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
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

// The calls a transfer of one plugin makes, as a model: at every plugin, after creating it, each
// plugin it reaches (directly or not) that the renderer lacks, in name order, transferred in turn;
// then its list written when the renderer holds one of its items. A refused creation is tried
// again wherever the plugin comes up.
struct TransferModel {
  std::map<std::string, std::vector<std::string>> references;
  std::set<std::string> noExport, refused, held;
  std::vector<std::string> calls;

  std::set<std::string> reach(const std::string& from) const {
    std::set<std::string> seen{from};
    std::vector<std::string> next{from};
    while (!next.empty()) {
      const std::string name = next.back();
      next.pop_back();
      for (const auto& target : references.at(name))
        if (seen.insert(target).second) next.push_back(target);
    }
    return seen;
  }
  void transfer(const std::string& name) {
    if (noExport.count(name) != 0) return;
    if (held.count(name) == 0) {
      calls.push_back("new " + name);
      if (refused.count(name) != 0) return;
      held.insert(name);
    }
    for (const auto& dependency : reach(name))
      if (dependency != name && held.count(dependency) == 0) transfer(dependency);
    const auto& items = references.at(name);
    if (std::any_of(items.begin(), items.end(), [&](const auto& i) { return held.count(i) != 0; }))
      calls.push_back(name + " mtls_list");
  }
};

TEST_F(BridgeTransferOrderTest, RandomReferenceGraphsFollowTheModel) {
  std::mt19937 random(4242);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TarnCef::SceneRef scene(new TarnCef::Scene("random"));
    rendersdk_testing::RendererHolder renderer;
    TransferModel model;
    const int count = 3 + static_cast<int>(random() % 10);
    auto nameOf = [](int i) { return "/m" + std::string(1, static_cast<char>('a' + i)); };
    for (int i = 0; i < count; ++i) model.references[nameOf(i)];
    // One plugin of a class the renderer does not know in a third of the rounds.
    const bool withRefused = round % 3 == 0;
    if (withRefused) {
      model.references["/mz"];
      model.refused.insert("/mz");
      scene->newPlugin("UnknownToTheRenderer", "/mz", "material", false);
    }
    for (int i = 0; i < count; ++i) {
      std::vector<std::string>& items = model.references[nameOf(i)];
      const int links = static_cast<int>(random() % 4);
      for (int l = 0; l < links; ++l) {
        std::string target = nameOf(static_cast<int>(random() % count));
        if (withRefused && random() % 6 == 0) target = "/mz";
        if (std::find(items.begin(), items.end(), target) == items.end()) items.push_back(target);
      }
      std::string list;
      for (const auto& item : items) list += (list.empty() ? "" : ",") + item;
      TarnCef::Plugin* plugin = scene->newPlugin("MtlMulti", nameOf(i), "material", false);
      if (!items.empty()) {
        ASSERT_TRUE(scene->setParam(nameOf(i), "mtls_list", "List(" + list + ")"));
      }
      if (random() % 8 == 0) {
        plugin->setNoExport(true);
        model.noExport.insert(nameOf(i));
      } else if (random() % 6 == 0) {
        int64_t id = -1;
        TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer->handle(), nameOf(i).c_str(), "MtlMulti", 1,
                                               &id);
        model.held.insert(nameOf(i));
      }
    }
    std::string root = nameOf(static_cast<int>(random() % count));
    while (model.noExport.count(root) != 0) root = nameOf(static_cast<int>(random() % count));
    calls();
    TarnCef::transferPluginToRenderer(scene->getPlugin(root), scene.get(), renderer.get());
    model.transfer(root);
    ASSERT_EQ(calls(), model.calls) << "from " << root;
  }
}

// Several plugins the renderer refuses to create (a class the scene knows and the renderer does
// not, "MtlMultiLater"), reached through others and referring on: within one operation (the plugin
// with its references, each of them transferred in turn; the whole scene, every plugin created
// first) each later transfer that reaches a refused plugin tries it again where the walk at every
// plugin comes to it, also after an earlier transfer of the operation went through it.
TEST_F(BridgeTransferOrderTest, RefusedPluginsAcrossAnOperationFollowTheModel) {
  std::mt19937 random(9090);
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TarnCef::SceneRef scene(new TarnCef::Scene("refused"));
    rendersdk_testing::RendererHolder renderer;
    TransferModel model;
    const int count = 4 + static_cast<int>(random() % 10);
    const int refusedCount = 1 + static_cast<int>(random() % 3);
    auto nameOf = [](int i) { return "/m" + std::string(1, static_cast<char>('a' + i)); };
    // The refused plugins take names among the others'.
    std::set<int> refused;
    while (static_cast<int>(refused.size()) < refusedCount)
      refused.insert(static_cast<int>(random() % count));
    for (int i = 0; i < count; ++i) model.references[nameOf(i)];
    for (int i = 0; i < count; ++i) {
      std::vector<std::string>& items = model.references[nameOf(i)];
      const int links = static_cast<int>(random() % 4);
      for (int l = 0; l < links; ++l) {
        const std::string target = nameOf(static_cast<int>(random() % count));
        if (std::find(items.begin(), items.end(), target) == items.end()) items.push_back(target);
      }
      std::string list;
      for (const auto& item : items) list += (list.empty() ? "" : ",") + item;
      const bool refusedHere = refused.count(i) != 0;
      TarnCef::Plugin* plugin = scene->newPlugin(refusedHere ? "MtlMultiLater" : "MtlMulti",
                                                 nameOf(i), "material", false);
      if (refusedHere) model.refused.insert(nameOf(i));
      if (!items.empty()) {
        ASSERT_TRUE(scene->setParam(nameOf(i), "mtls_list", "List(" + list + ")"));
      }
      if (!refusedHere && random() % 8 == 0) {
        plugin->setNoExport(true);
        model.noExport.insert(nameOf(i));
      }
    }
    calls();
    if (round % 2 == 0) {
      const std::string root = nameOf(static_cast<int>(random() % count));
      TarnCef::sceneSetRenderPlugin(scene.get(), renderer.get(), root.c_str());
      for (const auto& name : model.reach(root)) model.transfer(name);
      ASSERT_EQ(calls(), model.calls) << "from " << root;
    } else {
      TarnCef::setupRendererFromScene(scene.get(), renderer.get());
      for (const auto& [name, items] : model.references) {
        if (model.noExport.count(name) != 0) continue;
        model.calls.push_back("new " + name);
        if (model.refused.count(name) == 0) model.held.insert(name);
      }
      for (const auto& [name, items] : model.references) model.transfer(name);
      std::vector<std::string> materials;
      for (const std::string& call : calls()) {
        if (call.find("mtls_list") != std::string::npos || call.rfind("new /m", 0) == 0)
          materials.push_back(call);
      }
      ASSERT_EQ(materials, model.calls);
    }
  }
}

}  // namespace
}  // namespace transfer_testing
