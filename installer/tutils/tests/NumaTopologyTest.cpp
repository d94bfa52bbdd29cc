/*
 * Checks how processor lists are parsed, how threads are spread over NUMA nodes and how the
 * default thread count is chosen. Topologies come from FakeNodes and settings from environment
 * variables, which the tests set and then reset to empty. The last test starts a separate probe
 * program, so that the pool is seen running with a setting made before its process began.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FakeNodes.h"
#include "MachineFixture.h"
#include "plat/Env.h"
#include "plat/Process.h"
#include "plat/testing/ScopedTempFolder.h"
#include "tutils/CommandPipe.h"
#include "tutils/NumaTopology.h"

using namespace TUtils;
using tutils_test::FakeNodes;
using tutils_test::testProgram;
using tutils_test::windowsPathOf;

namespace {

// Runs the pool probe with an environment variable set; returns its output line.
std::string probe(const char* name, const char* value) {
  std::optional<std::string> old = plat::getEnv(name);
  plat::setEnv(name, value);
  FILE* f = openCommandPipe(std::vector<std::string>{windowsPathOf(testProgram("PoolProbe"))}, "r");
  // The child has its environment by now, so the old value can return at once. A variable that was
  // unset comes back as an empty string.
  plat::setEnv(name, old.value_or(""));
  if (!f) return "<not started>";
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  closeCommandPipe(f);
  return std::string(buf, n);
}

}  // namespace

TEST(TUtilsNuma, ParseCpuList) {
  EXPECT_EQ(parseCpuList("0-3,8,10-11\n"), (std::vector<int>{0, 1, 2, 3, 8, 10, 11}));
  EXPECT_EQ(parseCpuList(""), std::vector<int>{});
  // The word x and the reversed range 3-1 are skipped without failing the list, and the result is
  // in ascending order.
  EXPECT_EQ(parseCpuList("5,x,3-1,2"), (std::vector<int>{2, 5}));
}

TEST(TUtilsNuma, BindingPlanFillsNodeAfterNode) {
  std::vector<NumaNode> nodes(2);
  nodes[0].cumulative = 8;
  nodes[1].cumulative = 16;
  // Cumulative is a running total of processors: threads 0-7 go to node 0 and 8-15 to node 1.
  // Threads 16-19 exceed the 16 processors and wrap round to node 0.
  std::vector<int> plan = numaBindingPlan(nodes, 16, 20);
  for (int i = 0; i < 20; ++i) {
    int want = i < 8 ? 0 : i < 16 ? 1 : 0;
    EXPECT_EQ(plan[static_cast<size_t>(i)], want) << i;
  }
  // Uneven nodes: 2 and 6 processors.
  nodes[0].cumulative = 2;
  nodes[1].cumulative = 8;
  EXPECT_EQ(numaBindingPlan(nodes, 8, 9), (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 0}));
}

TEST(TUtilsNuma, ReadsAFakeTopology) {
  FakeNodes fake({"0-3", "4-7", ""});
  std::vector<std::vector<int>> nodes;
  ASSERT_TRUE(readNumaNodes(nodes));
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0], (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(nodes[1], (std::vector<int>{4, 5, 6, 7}));
  EXPECT_TRUE(nodes[2].empty());
  EXPECT_EQ(computeDefaultThreadCount(), 8);  // the processors of the nodes

  plat::setEnv("TARN_USE_THREAD_AFFINITY", "0");
  EXPECT_FALSE(threadAffinityEnabled());
  // With affinity switched off the fake nodes no longer count, and the hardware's own number is
  // used.
  EXPECT_EQ(computeDefaultThreadCount(), static_cast<int>(std::thread::hardware_concurrency()));
  plat::setEnv("TARN_USE_THREAD_AFFINITY", "");
}

TEST(TUtilsNuma, DefaultThreadCountFromTheEnvironment) {
  const struct {
    const char* value;
    bool fromEnv;
  } cases[] = {{"3", true}, {"0", false}, {"abc", false}, {"-2", false}, {"12", true}};
  for (const auto& c : cases) {
    plat::setEnv("TARN_NUM_THREADS", c.value);
    int n = computeDefaultThreadCount();
    if (c.fromEnv) {
      EXPECT_EQ(n, std::atoi(c.value)) << c.value;
    } else {
      EXPECT_GE(n, 1) << c.value;
      // The fallback must differ from what atoi makes of the rejected text, such as 0 for abc or
      // -2 for -2.
      EXPECT_NE(n, std::atoi(c.value)) << c.value;
    }
  }
  plat::setEnv("TARN_NUM_THREADS", "");
}

TEST(TUtilsNuma, ThePoolHonoursTarnNumThreads) {
  EXPECT_EQ(probe("TARN_NUM_THREADS", "3"), "default=3 ran=3 distinct=3\n");
  EXPECT_EQ(probe("TARN_NUM_THREADS", "5"), "default=5 ran=5 distinct=5\n");
}
