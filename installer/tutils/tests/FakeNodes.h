// A NUMA node folder of a test's own: node0, node1, ... with the given processor lists, used by the
// thread pool while the object lives.
#pragma once

#include <string>
#include <vector>

#include "plat/testing/ScopedTempFolder.h"

namespace tutils_test {

class FakeNodes {
 public:
  explicit FakeNodes(const std::vector<std::string>& cpuLists);
  ~FakeNodes();
  FakeNodes(const FakeNodes&) = delete;
  FakeNodes& operator=(const FakeNodes&) = delete;

 private:
  plat::testing::ScopedTempFolder dir_;
};

}  // namespace tutils_test
