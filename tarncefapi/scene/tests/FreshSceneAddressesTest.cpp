// Blocks for the scenes hosts are given pointers to: a freed block's addresses are never handed
// out again, and only such blocks are taken back.
#include "scene/FreshSceneAddresses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace TarnCef {
namespace {

TEST(SceneFreshAddresses, AFreedBlocksAddressesAreNeverGivenAgain) {
  std::set<char*> seen;
  for (int i = 0; i < 200; ++i) {
    // The same size taken right after the free: an allocator that reuses places would give the
    // freed block back here.
    char* block = static_cast<char*>(takeFreshSceneBlock(700));
    ASSERT_NE(block, nullptr);
    for (char* earlier : seen) ASSERT_FALSE(block < earlier + 700 && earlier < block + 700);
    seen.insert(block);
    std::memset(block, 0x5a, 700);
    ASSERT_TRUE(releaseFreshSceneBlock(block));
    EXPECT_FALSE(releaseFreshSceneBlock(block)) << "freed twice";
  }
  const std::vector<char> heap(16);
  EXPECT_FALSE(releaseFreshSceneBlock(const_cast<char*>(heap.data()))) << "not one of its blocks";
  EXPECT_FALSE(releaseFreshSceneBlock(nullptr));
}

TEST(SceneFreshAddresses, BlocksAreZeroedAndHoldWhatTheyAskFor) {
  for (size_t size : {size_t(1), size_t(4096), size_t(4097), size_t(3) << 20}) {
    auto* block = static_cast<unsigned char*>(takeFreshSceneBlock(size));
    EXPECT_EQ(block[0], 0) << size;
    EXPECT_EQ(block[size - 1], 0) << size;
    block[size - 1] = 1;
    EXPECT_TRUE(releaseFreshSceneBlock(block)) << size;
  }
}

}  // namespace
}  // namespace TarnCef
