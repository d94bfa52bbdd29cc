// The host searches a scene's files (and changes its search folders) while the UI's thread packs
// the same scene: the search folders, the cache of answers and the plugins' values are shared, and
// each side takes the scene's lock for them.
#include "scene/Scene.h"

#include "AssetTestFiles.h"
#include "SceneTestHelpers.h"

#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace TarnCef {
namespace {

TEST(SceneFileSearchConcurrency, SearchingWhileAnotherThreadPacks) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder folder{"scene-search-pack"};
  for (const char* sub : {"tex", "search", "out"})
    std::filesystem::create_directory(folder.file(sub));
  SceneRef scene(new Scene("shared"));
  for (int i = 0; i < 8; ++i) {
    const std::string name = "t" + std::to_string(i) + ".png";
    testing::writeBytes(folder.file((i % 2 ? "tex/" : "search/") + name), name);
    Plugin* bitmap = scene->newPlugin("TexBitmap", "/bitmap" + std::to_string(i), "texture", false);
    testing::putParam(*bitmap, "file", i % 2 ? folder.file("tex/" + name) : "C:/gone/" + name);
  }
  scene->addSearchPath(folder.file("search"));
  testing::writeBytes(folder.file("scene.skp"), "scene");

  constexpr int kPacks = 4;
  std::atomic<bool> packing{true};
  std::atomic<int> packed{0};
  std::thread packer([&] {
    for (int i = 0; i < kPacks; ++i) {
      if (scene->packScene("7z", folder.file("out/pack" + std::to_string(i)),
                           folder.file("scene.skp"), nullptr))
        ++packed;
    }
    packing = false;
  });
  int rounds = 0;
  while (packing) {
    std::string out;
    scene->findFile("C:/gone/t" + std::to_string(rounds % 8) + ".png", out, 1);
    if (rounds % 5 == 0) {
      scene->clearSearchPaths();
      scene->addSearchPath(folder.file("search"));
    }
    std::vector<std::string> files;
    scene->collectExistingFiles(files, std::nullopt);
    ++rounds;
  }
  packer.join();
  EXPECT_EQ(packed, kPacks);
  EXPECT_GT(rounds, 0);
  // Every archive holds the scene file and the bitmaps found directly or in the search folder.
  for (int i = 0; i < kPacks; ++i) {
    const auto listing = plat::testing::runHostTool(
        {"unzip", "-Z1", folder.file("out/pack" + std::to_string(i) + ".zip")});
    EXPECT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_NE(listing.out.find("scene.skp"), std::string::npos);
    EXPECT_NE(listing.out.find("t1.png"), std::string::npos);
  }
}

}  // namespace
}  // namespace TarnCef
