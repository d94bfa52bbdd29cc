#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/PList.h"
#include "tutils/StringRecords.h"

using TUtils::CharString;

namespace {

// Capacities seen after each append, for the first `n` appends.
std::vector<int> capacitiesWhileAppending(int step, int n) {
  PArray<int> a(step);
  std::vector<int> seen;
  for (int i = 0; i < n; ++i) {
    a.append(i);
    if (seen.empty() || seen.back() != a.capacity()) seen.push_back(a.capacity());
  }
  return seen;
}

TEST(TUtilsPArray, GrowthRules) {
  EXPECT_EQ(capacitiesWhileAppending(100, 100), (std::vector<int>{100}));
  EXPECT_EQ(capacitiesWhileAppending(100, 101), (std::vector<int>{100, 200}));
  EXPECT_EQ(capacitiesWhileAppending(-1, 8), (std::vector<int>{1, 2, 4, 8}));
  EXPECT_EQ(capacitiesWhileAppending(0, 9), (std::vector<int>{1, 2, 4, 8, 16}));
  EXPECT_EQ(capacitiesWhileAppending(4, 9), (std::vector<int>{4, 8, 12}));
  // Past a few steps the capacity grows by half of itself (in whole steps), so that a long array
  // is copied a bounded number of times.
  EXPECT_EQ(capacitiesWhileAppending(100, 2000),
            (std::vector<int>{100, 200, 300, 500, 800, 1200, 1800, 2700}));
  EXPECT_LT(capacitiesWhileAppending(100, 1000000).size(), 30u);

  PArray<int> exact(100);
  exact.resize(7, true);
  EXPECT_EQ(exact.capacity(), 7);
  EXPECT_EQ(exact.count(), 7);

  // Doubling starts from the capacity reached.
  PArray<int> d(-1);
  d.resize(3, true);
  d.resize(4);
  EXPECT_EQ(d.capacity(), 6);
}

TEST(TUtilsPArray, ShrinkingKeepsElementsBeyondTheCount) {
  PArray<CharString> a(10);
  for (const char* t : {"a", "b", "c", "d"}) a.append(CharString(t));
  a.resize(2);
  EXPECT_EQ(a.count(), 2);
  EXPECT_EQ(a.capacity(), 10);
  a.resize(4);
  EXPECT_STREQ(a.at(3).text(), "d");

  // A growth that needs new storage carries over only the counted elements.
  a.resize(2);
  a.resize(11);
  EXPECT_EQ(a.capacity(), 20);
  EXPECT_STREQ(a.at(1).text(), "b");
  EXPECT_TRUE(a.at(2).isNull());
  EXPECT_TRUE(a.at(3).isNull());
}

TEST(TUtilsPArray, TextsAreSharedAndReleased) {
  CharString t("shared");
  PArray<CharString> a(100);
  a.append(t);
  a.append(t);
  EXPECT_EQ(t.shareCount(), 3);
  for (int i = 0; i < 150; ++i) a.append(t);  // moving to new storage only moves shares
  EXPECT_EQ(t.shareCount(), 153);
  a.clear();
  EXPECT_EQ(t.shareCount(), 1);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.data(), nullptr);

  CharString& slot = a.appendSlot();
  EXPECT_TRUE(slot.isNull());
  slot = "filled";
  EXPECT_STREQ(a.at(0).text(), "filled");
}

TEST(TUtilsPArray, AppendingAnElementOfTheSameArray) {
  PArray<CharString> a(1);
  a.append(CharString("first"));
  for (int i = 0; i < 5; ++i) a.append(a.at(0));  // each append grows the storage
  EXPECT_EQ(a.count(), 6);
  EXPECT_STREQ(a.at(5).text(), "first");
}

TEST(TUtilsPArray, AppendingAMovedValue) {
  // A moved value takes the next slot, raw or still live beyond the count, and leaves its source
  // empty; the text's share count shows that nothing was copied or lost.
  CharString shared("kept");
  PArray<CharString> a(2);
  a.append(CharString(shared));  // into raw storage
  a.append(CharString("b"));
  a.resize(1);  // slot 1 stays live
  CharString moved(shared);
  a.append(std::move(moved));  // into the live slot
  EXPECT_TRUE(moved.isNull());
  ASSERT_EQ(a.count(), 2);
  EXPECT_STREQ(a.at(1).text(), "kept");
  EXPECT_EQ(shared.shareCount(), 3);

  // Its own element, the storage growing under it.
  a.append(std::move(a.at(0)));
  ASSERT_EQ(a.count(), 3);
  EXPECT_EQ(a.capacity(), 4);
  EXPECT_TRUE(a.at(0).isNull());
  EXPECT_STREQ(a.at(2).text(), "kept");
  EXPECT_EQ(shared.shareCount(), 3);
  a.clear();
  EXPECT_EQ(shared.shareCount(), 1);
}

TEST(TUtilsPArray, FilledConstructorCopyAndSwap) {
  PArray<int> f(5, 9, 4);
  EXPECT_EQ(f.count(), 5);
  EXPECT_EQ(f.capacity(), 8);
  EXPECT_EQ(f.at(4), 9);

  PArray<int> e(0, 9, 4);
  EXPECT_EQ(e.count(), 0);
  EXPECT_EQ(e.capacity(), 0);

  PArray<int> g(3, 1, -1);
  EXPECT_EQ(g.capacity(), 3);

  PArray<StringPair> pairs(5, StringPair("", ""), -1);
  EXPECT_STREQ(pairs.at(2).first.text(), "");

  PArray<int> copy(f);
  copy.at(0) = 1;
  EXPECT_EQ(f.at(0), 9);
  EXPECT_EQ(copy.count(), 5);

  PArray<int> other(16);
  other.append(42);
  f.swap(other);
  EXPECT_EQ(f.count(), 1);
  EXPECT_EQ(f.at(0), 42);
  EXPECT_EQ(f.growthStep(), 16);
  EXPECT_EQ(other.count(), 5);
  EXPECT_EQ(other.growthStep(), 4);
}

TEST(TUtilsPList, GrowsByStepWithZeroedSlots) {
  PList<int> l(5);
  std::vector<int> capacities;
  for (int i = 1; i <= 11; ++i) {
    l.append(i);
    if (capacities.empty() || capacities.back() != l.capacity()) capacities.push_back(l.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{5, 10, 15}));
  EXPECT_EQ(l.count(), 11);
  EXPECT_EQ(l.at(10), 11);
  for (int i = 11; i < 15; ++i) EXPECT_EQ(l.data()[i], 0) << i;
  for (int i = 12; i <= 100; ++i) {
    l.append(i);
    if (capacities.back() != l.capacity()) capacities.push_back(l.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{5, 10, 15, 22, 33, 49, 73, 109}))
      << "then by half of the capacity";

  PList<int*> pointers(5);
  int x = 0;
  pointers.append(&x);
  EXPECT_EQ(pointers.data()[1], nullptr);
}

}  // namespace
