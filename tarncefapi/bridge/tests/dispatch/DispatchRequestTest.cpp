// The request dispatcher: its table of 44 commands with their count checks and scene rules, the
// replies of the scene commands, the bridge's own commands, and the order of command, handlers and
// reply.
#include "DispatchFixture.h"
#include "MessagePrinting.h"
#include "bridge/BridgeState.h"
#include "bridge/DRManager.h"
#include "bridge/DispatchRequest.h"
#include "bridge/FloatingWindowKeeper.h"
#include "bridge/PreviewManager.h"
#include "bridge/UiCache.h"
#include "plat/WindowRegistry.h"
#include "scene/SceneManager.h"
#include "scene/SystemErrorText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using dispatch_testing::BridgeDispatchTest;
using dispatch_testing::handlerCalls;
using dispatch_testing::onEvent;
using dispatch_testing::request;
using TarnCef::Message;

Message resp(std::vector<std::string> args = {}) { return Message{":resp", std::move(args)}; }
Message error(std::vector<std::string> args) { return Message{":error", std::move(args)}; }
const Message kNoScene{":error", {"No active scene"}};

// Placeholder arguments that differ from each other: texts(3) gives a0, a1 and a2. None is a
// number or names a plugin of the fixture scene, so only their count matters where they are used.
std::vector<std::string> texts(size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) out.push_back("a" + std::to_string(i));
  return out;
}

// ---- the count checks ----

struct CountCase {
  const char* name;
  size_t wrongCount;  // one too many, or none where at least one is needed
  // The checked expression, spelled exactly as the reply quotes it.
  const char* condition;
  int line;
};

// GoogleTest finds this by its name and prints the command in failure messages; without it the
// struct would appear as raw bytes.
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

const char* const kTwoOrThree = "msg.args.size() == 2 || msg.args.size() == 3";

// Each entry is run once with and once without an active scene. For setParam four texts are sent
// and the reply must be: Failed assertion: "msg.args.size() == 3" at: tarncefzmq:194. Where the
// condition is >= 1 no count is too many, so query and tarncefLaunched send none.
const CountCase kCountCases[] = {
    {"setParam", 4, "msg.args.size() == 3", 194},
    {"getParam", 3, "msg.args.size() == 2", 207},
    {"setUserData", 4, "msg.args.size() == 3", 220},
    {"assetSelected", 2, "msg.args.size() == 1", 232},
    {"setViewParam", 5, "msg.args.size() == 4", 236},
    {"setViewActivated", 3, "msg.args.size() == 2", 249},
    {"newPlugin", 4, "msg.args.size() == 3", 262},
    {"getPlugin", 2, "msg.args.size() == 1", 269},
    {"deletePlugin", 2, "msg.args.size() == 1", 282},
    {"hasPlugin", 2, "msg.args.size() == 1", 297},
    {"renameAsset", 3, "msg.args.size() == 2", 304},
    {"duplicateAsset", 3, "msg.args.size() == 2", 326},
    {"overwriteAsset", 3, "msg.args.size() == 2", 348},
    {"findPluginsByType", 2, "msg.args.size() == 1", 383},
    {"findPluginsByClass", 2, "msg.args.size() == 1", 390},
    {"query", 0, "msg.args.size() >= 1", 396},
    {"createPlugin", 3, "msg.args.size() == 2", 403},
    {"createPluginFromJson", 2, "msg.args.size() == 1", 414},
    {"updatePluginFromJson", 2, "msg.args.size() == 1", 425},
    {"getPluginPrototype", 2, "msg.args.size() == 1", 443},
    {"loadTNMat", 2, "msg.args.size() == 1", 454},
    {"saveTNMat", 4, kTwoOrThree, 466},
    {"packTNMat", 4, kTwoOrThree, 477},
    {"saveTNOpt", 2, "msg.args.size() == 1", 487},
    {"loadTNOpt", 2, "msg.args.size() == 1", 491},
    {"loadTNMatXML", 2, "msg.args.size() == 1", 501},
    {"tarncefLaunched", 0, "msg.args.size() >= 1", 530},
    {"newScene", 2, "msg.args.size() == 1", 537},
    {"setDRMode", 2, "msg.args.size() == 1", 552},
    {"addDRHost", 4, "msg.args.size() == 3", 560},
    {"updateDRHost", 5, "msg.args.size() == 4", 571},
    {"removeDRHost", 2, "msg.args.size() == 1", 580},
    {"parentBrowserWindow", 2, "msg.args.size() == 1", 596},
};

class BridgeCountCheckTest : public BridgeDispatchTest,
                             public ::testing::WithParamInterface<CountCase> {};

// Sends the same miscounted request twice, first with the scene active and then without, and
// compares the handler count and the scene's plugins from before with those after both. A failed
// check must end the request before the command, the handlers and the no-scene rule.
TEST_P(BridgeCountCheckTest, AWrongCountAnswersTheAssertionAndRunsNothing) {
  const CountCase& c = GetParam();
  const std::string text = std::string("Failed assertion: \"") + c.condition +
                           "\" at: tarncefzmq:" + std::to_string(c.line);
  // Also registers the counting handler if this name has none yet, which has to happen before the
  // first request.
  const int before = handlerCalls(c.name);
  const std::string pluginsBefore = [&] {
    std::string json;
    scene_->getPluginsJson(json);
    return json;
  }();
  EXPECT_EQ(request(c.name, texts(c.wrongCount)), error({text}));
  // Without a scene the same: the no-scene rule does not apply.
  dropScene();
  EXPECT_EQ(request(c.name, texts(c.wrongCount)), error({text}));
  EXPECT_EQ(handlerCalls(c.name), before);
  std::string pluginsAfter;
  // Fetched from the manager because dropScene() emptied scene_; it only made the scene inactive,
  // so "ui" is still stored there.
  TarnCef::getSceneManager().get("ui")->getPluginsJson(pluginsAfter);
  EXPECT_EQ(pluginsAfter, pluginsBefore);
}

// The command name becomes the end of the test's name, so an entry needs a name that is unique
// here and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Commands, BridgeCountCheckTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BridgeDispatchTableTest, HoldsEveryCommand) {
  // The 33 counted commands above, and these that check no count or their own.
  const char* others[] = {"purgeUnused",
                          "getPlugins",
                          "clear",
                          "getViews",
                          "getPluginsJSON",
                          "cancelPreview",
                          "getSceneId",
                          "getAllDRHosts",
                          "getDRMode",
                          "initTexturePreviewHandler",
                          "initMaterialPreviewHandler"};
  // 33 entries plus 11 names make 44. A command added to the table has to be entered in one of the
  // two lists, or this comparison fails.
  EXPECT_EQ(TarnCef::requestCommandCount(),
            sizeof(kCountCases) / sizeof(kCountCases[0]) + sizeof(others) / sizeof(others[0]));
}

// ---- without an active scene ----

struct NoSceneCase {
  const char* name;
  std::vector<std::string> args;
  Message reply;
};

void PrintTo(const NoSceneCase& c, std::ostream* out) { *out << c.name; }

std::vector<NoSceneCase> noSceneCases() {
  std::vector<NoSceneCase> out;
  // Commands that need a scene do nothing and answer the no-scene error.
  const std::pair<const char*, size_t> needed[] = {{"setParam", 3},
                                                   {"getParam", 2},
                                                   {"setUserData", 3},
                                                   {"setViewParam", 4},
                                                   {"setViewActivated", 2},
                                                   {"newPlugin", 3},
                                                   {"getPlugin", 1},
                                                   {"deletePlugin", 1},
                                                   {"purgeUnused", 0},
                                                   {"hasPlugin", 1},
                                                   {"renameAsset", 2},
                                                   {"duplicateAsset", 2},
                                                   {"overwriteAsset", 2},
                                                   {"getPlugins", 0},
                                                   {"findPluginsByType", 1},
                                                   {"findPluginsByClass", 1},
                                                   {"clear", 0},
                                                   {"createPlugin", 2},
                                                   {"createPluginFromJson", 1},
                                                   {"updatePluginFromJson", 1},
                                                   {"getViews", 0},
                                                   {"getPluginPrototype", 1},
                                                   {"loadTNMat", 1},
                                                   {"saveTNMat", 2},
                                                   {"packTNMat", 3},
                                                   {"loadTNMatXML", 1}};
  // The counts are ones the commands accept, three for packTNMat and two for saveTNMat covering
  // both allowed forms; a wrong count would answer the assertion text before the scene rule is
  // reached.
  for (const auto& [name, count] : needed) out.push_back({name, texts(count), kNoScene});
  // Commands that run and still answer the error, after their own texts.
  out.push_back({"assetSelected", {"/Mat"}, kNoScene});
  out.push_back({"cancelPreview", {}, kNoScene});
  out.push_back({"saveTNOpt", {"unused.tnopt"}, kNoScene});
  out.push_back({"loadTNOpt", {"unused.tnopt"}, kNoScene});
  out.push_back({"query", {"nobodyListens", "1"}, kNoScene});
  // Both texts arrive in one reply, the command's own first and the scene error after it, so the
  // order is part of the check.
  out.push_back({"tarncefLaunched", {"port"}, error({"Not a port: \"port\"", "No active scene"})});
  // Commands that answer for themselves.
  out.push_back({"getSceneId", {}, resp({""})});
  out.push_back(
      {"initMaterialPreviewHandler", {"1"}, error({"Failed to initialize previewHandler"})});
  // A name outside the table is no error: it gets an empty success reply, scene or not.
  out.push_back({"notACommand", {"x"}, resp()});
  out.push_back({"", {}, resp()});
  return out;
}

class BridgeNoSceneTest : public BridgeDispatchTest,
                          public ::testing::WithParamInterface<NoSceneCase> {};

// The handler count rises by one even when the command was refused for want of a scene, unlike
// after a failed count check, where it stays the same.
TEST_P(BridgeNoSceneTest, AnswersByTheSceneRuleAndStillCallsTheHandlers) {
  const NoSceneCase& c = GetParam();
  dropScene();
  const int before = handlerCalls(c.name);
  EXPECT_EQ(request(c.name, c.args), c.reply);
  EXPECT_EQ(handlerCalls(c.name), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, BridgeNoSceneTest, ::testing::ValuesIn(noSceneCases()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           return name.empty() ? std::string("EmptyName") : name;
                         });

// ---- the scene commands ----

struct SceneCase {
  // Ends the test's name, so it must be unique among the cases; one command can have several.
  const char* label;
  Message request;
  // An ":error" without texts is a marker: any error with exactly one text then passes.
  Message reply;
};

void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.label; }

// The JSON of /Mat as makeScene() leaves it, holding just the one parameter set there. It is
// compared as text, so the order of the keys counts.
const std::string kMatJson =
    R"({"name":"/Mat","class":"MtlSingleBRDF","type":"material","version":8,)"
    R"("params":{"brdf":"/Mat/Brdf"},"userData":{}})";

// GoogleTest builds a new fixture for every case, so a case that deletes or renames /Tex leaves
// the others untouched. Some refusals are ordinary replies: deletePlugin on a missing name answers
// "0" and newPlugin on a taken name answers success with no text. purgeUnused counts what it
// removed: for /Tex and /Nobody it answers "1", and with no names "0", although nothing refers to
// /Tex.
std::vector<SceneCase> sceneCases() {
  // RenameBothWrong gets the two faults joined in one text, the missing source first.
  // RenameRefused passes both of those checks, as /Mat exists and the new name is free, but the
  // new name lies below the asset's own child, and the general text comes back.
  return {
      {"SetParam", {"setParam", {"/Mat/Brdf", "fresnel", "0"}}, resp()},
      {"SetParamRefused",
       {"setParam", {"/Mat/Brdf", "nothing", "1"}},
       error({"Failed to setParam /Mat/Brdf::nothing=1\n"})},
      {"GetParam", {"getParam", {"/Tex", "color1"}}, resp({"AColor(0, 0, 1, 1)"})},
      {"GetParamMissing",
       {"getParam", {"/Tex", "color2"}},
       error({"Plugin: /Tex Param:color2 -- NOT FOUND\n"})},
      {"SetUserData", {"setUserData", {"/Mat", "swatch_type", "cloth"}}, resp()},
      {"SetUserDataRefused",
       {"setUserData", {"/Nobody", "k", "v"}},
       error({"Failed to setUserData /Nobody::k=v\n"})},
      {"SetViewParam",
       {"setViewParam", {"top", "/Mat", "brdf", ""}},
       error({"No view with the name \"top\" existings in the active scene"})},
      {"SetViewActivated",
       {"setViewActivated", {"top", "1"}},
       error({"No view with the name \"top\" existings in the active scene"})},
      {"NewPlugin", {"newPlugin", {"TexChecker", "/Tex2", "texture"}}, resp({"/Tex2"})},
      {"NewPluginRefused", {"newPlugin", {"TexChecker", "/Tex", "texture"}}, resp()},
      {"GetPlugin", {"getPlugin", {"/Mat"}}, resp({kMatJson})},
      {"GetPluginMissing",
       {"getPlugin", {"/Nobody"}},
       error({"Could not find plugin by name \"/Nobody\"\n"})},
      {"DeletePlugin", {"deletePlugin", {"/Tex"}}, resp({"1"})},
      {"DeletePluginMissing", {"deletePlugin", {"/Nobody"}}, resp({"0"})},
      {"PurgeNothing", {"purgeUnused", {}}, resp({"0"})},
      {"PurgeUnreferenced", {"purgeUnused", {"/Tex", "/Nobody"}}, resp({"1"})},
      {"HasPlugin", {"hasPlugin", {"/Mat"}}, resp({"true"})},
      {"HasPluginMissing", {"hasPlugin", {"/Nobody"}}, resp()},
      {"Rename", {"renameAsset", {"/Tex", "/Checker"}}, resp({"/Checker"})},
      {"RenameBothWrong",
       {"renameAsset", {"/Nobody", "/Mat"}},
       error({"/Nobody does not exist in this scene. /Mat already exists in this scene, can not "
              "rename to it"})},
      {"RenameRefused",
       {"renameAsset", {"/Mat", "/Mat/Brdf/Inner"}},
       error({"Unknown error when trying to rename asset"})},
      {"Duplicate", {"duplicateAsset", {"/Mat", ""}}, resp({"/Mat#1"})},
      {"DuplicateMissing",
       {"duplicateAsset", {"/Nobody", "/X"}},
       error({"/Nobody does not exist in this scene. "})},
      {"Overwrite", {"overwriteAsset", {"/Tex", "/Mat"}}, resp({"/Tex"})},
      {"OverwriteTargetMissing",
       {"overwriteAsset", {"/Nobody", "/Mat"}},
       error({"/Nobody does not exist in this scene. "})},
      {"OverwriteSourceMissing",
       {"overwriteAsset", {"/Mat", "/Nobody"}},
       error({"/Nobody does not exist in this scene. "})},
      {"FindByType",
       {"findPluginsByType", {"brdf"}},
       resp({R"j({"/Mat/Brdf":{"name":"/Mat/Brdf","class":"BRDFTarnMtl","type":"brdf",)j"
             R"j("version":8,"params":{"diffuse":"AColor(1, 0, 0, 1)"},"userData":{}}})j"})},
      {"FindByClassNone", {"findPluginsByClass", {"Nothing"}}, resp({"{}"})},
      {"GetViews", {"getViews", {}}, resp({"[]"})},
      {"CreateFromJsonBroken", {"createPluginFromJson", {"{"}}, Message{":error", {}}},
      {"UpdateFromJsonMissing",
       {"updatePluginFromJson", {R"({"name":"/Nobody","class":"TexChecker"})"}},
       Message{":error", {}}},
      {"LoadTNMatXMLBroken", {"loadTNMatXML", {"<nothing"}}, Message{":error", {}}},
      {"SaveTNMatMissing",
       {"saveTNMat", {"/Nobody", "x.tnmat"}},
       error({"/Nobody does not exist"})},
      {"SceneId", {"getSceneId", {}}, resp({"ui"})},
      {"Unknown", {"whatever", {"1", "2"}}, resp()},
  };
}

class BridgeSceneCommandTest : public BridgeDispatchTest,
                               public ::testing::WithParamInterface<SceneCase> {};

TEST_P(BridgeSceneCommandTest, Replies) {
  const SceneCase& c = GetParam();
  Message reply = TarnCef::handleRequest(c.request);
  // Reader failures carry the reader's own text, which is not this test's business.
  if (c.reply.name == ":error" && c.reply.args.empty()) {
    EXPECT_EQ(reply.name, ":error");
    EXPECT_EQ(reply.args.size(), 1u);
    return;
  }
  EXPECT_EQ(reply, c.reply);
}

INSTANTIATE_TEST_SUITE_P(Commands, BridgeSceneCommandTest, ::testing::ValuesIn(sceneCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// The handler reads the parameter back while the request is still running. Had it been called
// before the change, the value would be the fixture's red, AColor(1, 0, 0, 1); the expected text
// shows the new green on both sides. It also lacks " sync", so this event comes with synchronous
// false.
TEST_F(BridgeDispatchTest, ChangesReachTheSceneBeforeTheHandlersAndTheHandlersBeforeTheReply) {
  std::vector<std::string> seen;
  onEvent("setParam", [&](const std::vector<std::string>& args, bool synchronous) {
    std::string value;
    scene_->getParam("/Mat/Brdf", "diffuse", value);
    seen.push_back(args.at(2) + " -> " + value + (synchronous ? " sync" : ""));
  });
  EXPECT_EQ(request("setParam", {"/Mat/Brdf", "diffuse", "AColor(0, 1, 0, 1)"}), resp());
  // Compared right after the request, without waiting, so a handler called only after the reply
  // would leave the list empty.
  EXPECT_EQ(seen, std::vector<std::string>{"AColor(0, 1, 0, 1) -> AColor(0, 1, 0, 1)"});
}

TEST_F(BridgeDispatchTest, TheActiveSceneLivesUntilTheRequestEnds) {
  // A handler of the scene's own event drops the scene while the command still runs in it.
  onEvent("pluginDeleted", [](const std::vector<std::string>&, bool) {
    // Runs inside deletePlugin and makes the manager let go of the scene, so the request needs to
    // hold its own reference until it is done.
    TarnCef::getSceneManager().deleteScene("ui");
  });
  TarnCef::Scene* raw = scene_.get();
  // Gives up the fixture's reference too, which would otherwise keep the scene alive and hide an
  // early end; the scene is then made active again.
  dropScene();
  TarnCef::getSceneManager().setActive("ui");
  ASSERT_EQ(TarnCef::getSceneManager().getActive(), raw);
  EXPECT_EQ(request("deletePlugin", {"/Tex"}), resp({"1"}));
  EXPECT_EQ(TarnCef::getSceneManager().get("ui"), nullptr);
  EXPECT_EQ(request("hasPlugin", {"/Mat"}), kNoScene);
}

TEST_F(BridgeDispatchTest, FailedSavesAnswerThePathAndTheSystemText) {
  // A folder that is a regular file cannot hold the file.
  const std::string blocker = folder_.file("blocker");
  // The temporary stream closes at the end of the statement, so the file exists before the first
  // save tries to go below it.
  std::ofstream(blocker) << "x";
  for (const char* name : {"saveTNMat", "saveTNOpt", "packTNMat"}) {
    const std::string path = blocker + "/out.file";
    std::vector<std::string> args = std::string(name) == "saveTNOpt"
                                        ? std::vector<std::string>{path}
                                        : std::vector<std::string>{"/Mat", path};
    Message reply = request(name, args);
    ASSERT_EQ(reply.name, ":error") << name;
    ASSERT_EQ(reply.args.size(), 1u) << name;
    const std::string head = "Unable to save to " + path + "\r\n";
    // Only the start is compared, because the system's text differs between platforms and
    // languages. The length check after it makes sure that some text follows the line break.
    EXPECT_EQ(reply.args[0].substr(0, head.size()), head) << name;
    EXPECT_GT(reply.args[0].size(), head.size()) << name << ": the system's text follows";
  }
  // Saved where it can be: success, and the file is there.
  EXPECT_EQ(request("saveTNOpt", {folder_.file("good.tnopt")}), resp());
  EXPECT_TRUE(std::ifstream(folder_.file("good.tnopt")).good());
}

// Overwriting /Mat with itself succeeds and changes nothing. Its child /Mat/Brdf is refused as a
// source, because it is part of what would be replaced. In both cases /Mat must still read as
// kMatJson and the child must still exist.
TEST_F(BridgeDispatchTest, OverwritingAnAssetWithItselfOrWithItsOwnChildLosesNothing) {
  struct Case {
    const char* label;
    std::string target;
    std::string source;
    Message reply;
  };
  const Case cases[] = {
      {"itself", "/Mat", "/Mat", resp({"/Mat"})},
      {"its child", "/Mat", "/Mat/Brdf",
       error({"/Mat/Brdf is part of /Mat, can not overwrite /Mat with it"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    makeScene();
    EXPECT_EQ(request("overwriteAsset", {c.target, c.source}), c.reply);
    EXPECT_EQ(request("getPlugin", {"/Mat"}), resp({kMatJson}));
    EXPECT_EQ(request("hasPlugin", {"/Mat/Brdf"}), resp({"true"}));
  }
}

TEST_F(BridgeDispatchTest, ARenamedAssetIsAnsweredByTheNameItIsStoredUnder) {
  // Characters a plugin name cannot hold become '_' in the scene; the UI must get the name it can
  // address the asset by, the same one the host's handlers get.
  struct Case {
    const char* label;
    std::string wanted;
    std::string stored;
  };
  // The spaces stay and each refused character turns into one '_', so the length is kept: /Mom's
  // wood, oak becomes /Mom_s wood_ oak. The last text gets its length, 10, explicitly, since a
  // plain C string would end at the NUL after 8 characters.
  const Case cases[] = {
      {"plain", "/Checker", "/Checker"},
      {"apostrophe and comma", "/Mom's wood, oak", "/Mom_s wood_ oak"},
      {"quote and backslash", "/A \"b\" c\\d", "/A _b_ c_d"},
      {"control byte", std::string("/Tab\tNul\0x", 10), "/Tab_Nul_x"},
  };
  std::vector<std::string> renamedTo;
  // Registered once, outside the loop: a handler stays active until the test ends, so one per case
  // would record each rename several times.
  onEvent("pluginRenamed",
          [&](const std::vector<std::string>& args, bool) { renamedTo.push_back(args.at(1)); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    makeScene();
    renamedTo.clear();
    EXPECT_EQ(request("renameAsset", {"/Tex", c.wanted}), resp({c.stored}));
    EXPECT_EQ(request("hasPlugin", {c.stored}), resp({"true"}));
    EXPECT_EQ(renamedTo, std::vector<std::string>{c.stored});
  }
}

// A BRDF renamed by the UI keeps its texture-frame link on a frame of its own, and a value the UI
// sets afterwards takes no missing frame in as the BRDF's texture.
TEST_F(BridgeDispatchTest, ARenamedAssetKeepsItsTextureFrameLink) {
  ASSERT_EQ(request("createPlugin", {"BRDFDiffuse", "/Layer"}), resp({"/Layer"}));
  ASSERT_EQ(request("getParam", {"/Layer", "color"}), resp({"/Layer/color"}));
  EXPECT_EQ(request("renameAsset", {"/Layer", "/Coat"}), resp({"/Coat"}));
  EXPECT_EQ(request("getParam", {"/Coat", "color"}), resp({"/Coat/color"}));
  // Sets a different parameter on purpose; the link is then read again to show that the set left
  // it alone.
  EXPECT_EQ(request("setParam", {"/Coat", "roughness", "0.5"}), resp());
  EXPECT_EQ(request("getParam", {"/Coat", "color"}), resp({"/Coat/color"}));
  EXPECT_EQ(request("hasPlugin", {"/Coat/color"}), resp({"true"}));
  // A start value that differs from the expected one, so a read that writes nothing is noticed.
  std::string texture = "unread";
  ASSERT_TRUE(scene_->getUserData("/Coat", "color_tex", texture));
  EXPECT_EQ(texture, "");
}

TEST_F(BridgeDispatchTest, NewSceneBecomesActive) {
  EXPECT_EQ(request("newScene", {"second"}), resp());
  EXPECT_EQ(request("getSceneId"), resp({"second"}));
  EXPECT_EQ(request("newScene", {"second"}), resp()) << "the result is not reported";
  // The fixture's destructor deletes just "ui", so a scene of another name has to go here.
  TarnCef::getSceneManager().deleteScene("second");
}

// ---- the bridge's own commands ----

TEST_F(BridgeDispatchTest, AnnouncementsNeedADecimalPort) {
  // Among the refused are a port followed by other text, values outside 1 to 65535, a sign, a
  // space on either side and hexadecimal. The reply quotes the text unchanged.
  for (const char* bad : {"45454;tcp://10.0.0.1:1", "0", "65536", "-1", " 1", "1 ", "", "0x10"}) {
    EXPECT_EQ(request("tarncefLaunched", {bad}),
              error({std::string("Not a port: \"") + bad + "\""}))
        << bad;
  }
  EXPECT_FALSE(TarnCef::bridgeState().launched.load());
  EXPECT_EQ(TarnCef::currentActionsClient(), nullptr);

  // A good port: the client connects (lazily) and the previews get it.
  EXPECT_EQ(request("tarncefLaunched", {"65535"}), resp());
  EXPECT_TRUE(TarnCef::bridgeState().launched.load());
  // Has to stop the test if it fails: two null clients would pass the comparison below.
  ASSERT_NE(TarnCef::currentActionsClient(), nullptr);
  EXPECT_EQ(TarnCef::PreviewManager::instance().actionsClient(), TarnCef::currentActionsClient());
}

TEST_F(BridgeDispatchTest, DistributedRenderingHosts) {
  // Static, so the folder outlives this test: the path is not set back afterwards.
  static plat::testing::ScopedTempFolder cacheFolder("dispatch-cache");
  TarnCef::uiCache().setPath(cacheFolder.file("kesto-cache.json"));
  // Enabled texts other than 0 and 1 change nothing.
  EXPECT_EQ(request("addDRHost", {"render1", "10.0.0.1", "2"}),
            error({"Failed to add host to DRManager"}));
  EXPECT_EQ(request("getAllDRHosts"), resp({"{}"}));
  Message added = request("addDRHost", {"render1", "10.0.0.1", "1"});
  ASSERT_EQ(added.name, ":resp");
  ASSERT_EQ(added.args.size(), 1u);
  const std::string id = added.args[0];
  EXPECT_EQ(request("updateDRHost", {id, "render1", "10.0.0.2", "yes"}),
            error({"Failed to update host to DRManager"}));
  EXPECT_EQ(request("updateDRHost", {id, "render1", "10.0.0.2", "0"}), resp());
  // The list shows the address and the enabled state of the accepted update. It is compared as
  // text, with the keys in alphabetical order and the state as "0", not a number.
  EXPECT_EQ(
      request("getAllDRHosts"),
      resp({"{\"" + id + "\":{\"enabled\":\"0\",\"ip\":\"10.0.0.2\",\"name\":\"render1\"}}"}));
  // 3 is refused, 2 is kept. "fast" is read as 0, and because the mode was 2 before, the last
  // getDRMode shows that it was really set.
  EXPECT_EQ(request("setDRMode", {"3"}), error({"Failed to set state"}));
  EXPECT_EQ(request("setDRMode", {"2"}), resp());
  EXPECT_EQ(request("getDRMode"), resp({"2"}));
  EXPECT_EQ(request("setDRMode", {"fast"}), resp()) << "not a number: mode 0";
  EXPECT_EQ(request("getDRMode"), resp({"0"}));
  EXPECT_EQ(request("removeDRHost", {id}), resp());
  EXPECT_EQ(request("getAllDRHosts"), resp({"{}"}));
}

TEST_F(BridgeDispatchTest, PreviewHandlersNeedSixNumbers) {
  const Message failed = error({"Failed to initialize previewHandler"});
  // One number short, then a third and a fifth text that are no numbers; each gives the same error
  // and no material renderer may come of it. The valid request at the end has a fractional fifth
  // text, 0.5.
  EXPECT_EQ(request("initMaterialPreviewHandler", {"1", "2", "3", "4", "0.5"}), failed);
  EXPECT_EQ(request("initMaterialPreviewHandler", {"1", "2", "x", "4", "0.5", "6"}), failed);
  EXPECT_EQ(request("initTexturePreviewHandler", {"1", "2", "3", "4", "half", "6"}), failed);
  EXPECT_EQ(TarnCef::PreviewManager::instance().getRenderer("material"), nullptr);
  EXPECT_EQ(request("initTexturePreviewHandler", {"1", "2", "3", "4", "0.5", "6"}), resp());
}

TEST_F(BridgeDispatchTest, ParentBrowserWindowRegistersTheHandleItsBytesName) {
  plat::WindowSpec spec;
  spec.handle = 0x12345678;
  spec.processId = 737373;
  spec.title = "assetEditor";
  plat::HWND window = plat::createWindow(spec);
  ASSERT_NE(window, nullptr);
  // The text is the handle's eight bytes in hexadecimal, lowest byte first: 78 56 34 12 and four
  // zero bytes give 0x12345678, the window made above.
  EXPECT_EQ(request("parentBrowserWindow", {"7856341200000000"}), resp());
  auto registered = TarnCef::FloatingWindowKeeper::instance().collectInZOrder(false);
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].window, window);
  EXPECT_TRUE(plat::getWindowLongPtrA(window, plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST);
  // Texts that are no handle register nothing.
  EXPECT_EQ(request("parentBrowserWindow", {"not hex"}), resp());
  // Valid hexadecimal, but ten bytes where a handle has eight. Like the text before it, it still
  // gets a success reply; only the unchanged count shows that it was ignored.
  EXPECT_EQ(request("parentBrowserWindow", {"78563412000000000000"}), resp());
  EXPECT_EQ(TarnCef::FloatingWindowKeeper::instance().collectInZOrder(false).size(), 1u);
  plat::destroyWindow(window);
}

}  // namespace
