/*
 * Writes folders node0, node1 and so on, each with a cpulist file, into a temporary folder and
 * makes that folder the NUMA system root.
 */
#include "FakeNodes.h"

#include <sys/stat.h>

#include <fstream>

#include "tutils/NumaTopology.h"

namespace tutils_test {

FakeNodes::FakeNodes(const std::vector<std::string>& cpuLists) : dir_("tutils-numa") {
  for (size_t i = 0; i < cpuLists.size(); ++i) {
    std::string node = dir_.file("node" + std::to_string(i));
    ::mkdir(node.c_str(), 0755);
    std::ofstream(node + "/cpulist") << cpuLists[i] << "\n";
  }
  ::mkdir(dir_.file("power").c_str(), 0755);  // not a node
  TUtils::setNumaSystemRoot(dir_.path());
}

// Runs before dir_ is destroyed, so the root no longer names the folder when the member goes away.
FakeNodes::~FakeNodes() { TUtils::setNumaSystemRoot(""); }

}  // namespace tutils_test
