/*
 * Exercises a pool that hands out elements one by one from blocks of a fixed size: how blocks and
 * bytes are counted, in what order iteration returns the elements, and what clearing does. A
 * static counter of live objects shows when a block's constructors and destructors run, also for
 * elements not yet handed out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tutils/SequencePool.h"

namespace {

struct Counted {
  static int live;
  int value = 0;
  Counted() { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

}  // namespace

TEST(TUtilsSequencePool, BlocksGrowByTheBlockSizeAndElementsAreContiguous) {
  SequencePool<int> pool(10);
  EXPECT_EQ(pool.count(), 0);
  EXPECT_EQ(pool.byteTotal(), 0);
  int* first = pool.alloc();
  EXPECT_EQ(pool.blockCount(), 1);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(pool.alloc(), first + i);
  EXPECT_EQ(pool.blockCount(), 1);
  pool.alloc();  // the 11th
  EXPECT_EQ(pool.blockCount(), 2);
  for (int i = 12; i <= 21; ++i) pool.alloc();
  EXPECT_EQ(pool.blockCount(), 3);
  EXPECT_EQ(pool.count(), 21);
  // Whole blocks are counted: 21 elements at 10 per block give three blocks, each with ten slots
  // and its header, though the third has handed out one.
  EXPECT_EQ(pool.byteTotal(), 3 * (10 * static_cast<int64_t>(sizeof(int)) +
                                   static_cast<int64_t>(sizeof(_SequenceBlock<int>))));
}

TEST(TUtilsSequencePool, IterationFollowsAllocationOrder) {
  SequencePool<int> pool(10);
  for (int i = 0; i < 15; ++i) *pool.alloc() = i;
  pool.startIteration();
  std::vector<int> seen;
  while (int* p = pool.nextElement()) seen.push_back(*p);
  ASSERT_EQ(seen.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
  EXPECT_EQ(pool.nextElement(), nullptr);
}

TEST(TUtilsSequencePool, ClearDestroysElementsAndStartsAfresh) {
  {
    SequencePool<Counted> pool(4);
    pool.alloc()->value = 1;
    EXPECT_EQ(Counted::live, 4);  // a block constructs all its elements
    // Three of these use up the first block and the fourth opens a second, so 8 objects live with
    // 5 handed out.
    for (int i = 0; i < 4; ++i) pool.alloc();
    EXPECT_EQ(Counted::live, 8);
    pool.clear();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.byteTotal(), 0);
    EXPECT_EQ(pool.alloc()->value, 0);
    EXPECT_EQ(pool.blockCount(), 1);
  }
  EXPECT_EQ(Counted::live, 0);
}
