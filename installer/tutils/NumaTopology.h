// The machine's NUMA nodes as the thread pool sees them, and the pool's default thread count.
//
// Nodes are read from the system's node folder ("/sys/devices/system/node": one "node<N>" folder
// per node whose "cpulist" names its processors, such as "0-3,8-11"). Tests may point the reader
// at a folder of their own to give a topology.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TUtils {

struct NumaNode {
  uint16_t group = 0;     // processor group (always 0 here)
  std::vector<int> cpus;  // the node's processors
  int cumulative = 0;     // processors of this node and of all nodes before it
};

// Host folder the nodes are read from; an empty text restores the system's folder.
void setNumaSystemRoot(const std::string& hostFolder);
std::string numaSystemRoot();

// Processors of each node in node-number order (nodes without processors give empty lists). False
// when no node can be read.
bool readNumaNodes(std::vector<std::vector<int>>& nodes);
// Parses a processor list such as "0-3,8,10-11"; malformed parts are skipped.
std::vector<int> parseCpuList(const std::string& text);

// True unless TARN_USE_THREAD_AFFINITY is set to a decimal value of 0.
bool threadAffinityEnabled();
// TARN_NUM_THREADS when it holds a decimal number of at least 1; otherwise, with thread affinity on
// and readable nodes, the number of their processors; otherwise the number of processors online.
int computeDefaultThreadCount();

// The node table for the pool: each node's processors, reduced to those of the process when its
// affinity can be read, with cumulative counts. *withCpus receives the nodes that have processors
// and *total their processors.
std::vector<NumaNode> numaNodesForProcess(int* withCpus, int* total);
// The node each of threadCount threads is bound to: threads fill node after node in proportion to
// their processors, starting again at the first node when every processor has one.
std::vector<int> numaBindingPlan(const std::vector<NumaNode>& nodes, int total, int threadCount);

}  // namespace TUtils
