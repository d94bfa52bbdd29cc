// The library's own bound on what a legacy material's conversion may make it allocate, against a
// converter that announces whatever length its input names (programs/LyingConverter.cpp, beside
// this program under the converter's name).
#include "scene/ModuleFolder.h"
#include "scene/Scene.h"
#include "scene/TNmatConverter.h"

#include "AssetTestFiles.h"
#include "SceneTestHelpers.h"

#include "plat/DynLib.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace TarnCef {
namespace {

// Twenty bytes, as a user's damaged file might be: the announcing header and a little data.
std::string lyingFile(uint32_t length) {
  std::string bytes = "LIAR";
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((length >> (8 * i)) & 0xFF);
  return bytes + std::string(12, 'x');
}

TEST(SceneLegacyConverterBoundTest, NoBufferIsMadeForATextBeyondTheBound) {
  plat::testing::ScopedTempFolder folder{"scene-liar"};
  void* library = plat::loadLibrary(moduleFolder() + "/tnmatconvertdll.dll");
  ASSERT_NE(library, nullptr) << plat::libraryErrorText();
  using Fills = int (*)();
  const auto fills = reinterpret_cast<Fills>(plat::getSymbol(library, "lyingConverterFills"));
  ASSERT_NE(fills, nullptr) << "the lying converter lies beside the program";
  loadTNmatConverter();

  const auto bound = static_cast<uint32_t>(kMaxLegacyMaterialXmlBytes);
  const struct {
    const char* name;
    uint32_t announced;
    bool filled;
  } cases[] = {
      {"a small text", 100, true},
      {"a text at the bound", bound, true},
      {"one byte beyond the bound", bound + 1, false},
      {"the largest length the export can announce", 0x7fffffff, false},
  };
  SceneRef scene(new Scene("liar"));
  for (const auto& c : cases) {
    testing::writeBytes(folder.file("damaged.tnmat"), lyingFile(c.announced));
    const int before = fills();
    std::string mainName;
    EXPECT_FALSE(scene->loadXmlFile(folder.file("damaged.tnmat"), mainName, false)) << c.name;
    EXPECT_EQ(fills() - before, c.filled ? 1 : 0) << c.name;
    EXPECT_TRUE(testing::pluginNames(*scene).empty()) << c.name;
  }
  unloadTNmatConverter();
  plat::freeLibrary(library);
}

}  // namespace
}  // namespace TarnCef
