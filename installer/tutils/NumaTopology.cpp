/*
 * Reads the CPUs of each NUMA node from a sysfs-style folder and derives from them a default
 * thread count and a spread of threads over nodes. readNumaNodes is the common source;
 * numaNodesForProcess narrows its lists to the CPUs the process may use and adds running totals,
 * and numaBindingPlan works from those totals alone. Environment variables can override the count
 * or switch off its use of the topology.
 */
#include "tutils/NumaTopology.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "plat/Env.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Threads.h"

namespace TUtils {

namespace {

// Guards the override folder; setter and getter both hold it, and the getter returns a copy so
// that no reference outlives the lock.
std::mutex g_rootLock;

// The folder set by setNumaSystemRoot; empty: the system's folder.
std::string& rootOverride() {
  static std::string root;
  return root;
}

const char kSystemNodeFolder[] = "/sys/devices/system/node";

// A file that cannot be opened gives empty text, which parseCpuList turns into an empty CPU list.
std::string readSmallFile(const std::string& windowsPath) {
  std::string text;
  plat::FileHandle f(plat::openFile(windowsPath, "rb"));
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, n);
  return text;
}

// A decimal number filling the whole text (surrounding white space allowed).
bool wholeNumber(const std::string& text, long* out) {
  const char* s = text.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  if (!*s) return false;
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end == s) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

}  // namespace

void setNumaSystemRoot(const std::string& hostFolder) {
  std::lock_guard<std::mutex> g(g_rootLock);
  rootOverride() = hostFolder;
}

std::string numaSystemRoot() {
  std::lock_guard<std::mutex> g(g_rootLock);
  const std::string& root = rootOverride();
  return root.empty() ? std::string(kSystemNodeFolder) : root;
}

// Expands text such as "0-3,8" into 0, 1, 2, 3, 8, sorted and without duplicates. Malformed parts
// and reversed ranges like "5-2" are skipped, and the rest still counts.
std::vector<int> parseCpuList(const std::string& text) {
  std::vector<int> cpus;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    std::string part =
        text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    pos = comma == std::string::npos ? text.size() : comma + 1;
    char* end = nullptr;
    long a = std::strtol(part.c_str(), &end, 10);
    if (end == part.c_str() || a < 0) continue;
    long b = a;
    if (*end == '-') {
      const char* second = end + 1;
      b = std::strtol(second, &end, 10);
      if (end == second || b < a) continue;
    }
    // The bound keeps a huge range from filling memory: "65530-70000" stops at 65535.
    for (long c = a; c <= b && c < 65536; ++c) cpus.push_back(static_cast<int>(c));
  }
  std::sort(cpus.begin(), cpus.end());
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

bool readNumaNodes(std::vector<std::vector<int>>& nodes) {
  nodes.clear();
  std::string folder = plat::toWindowsPath(numaSystemRoot());
  std::vector<plat::DirEntry> entries;
  if (!plat::listDirectory(folder, "node*", entries)) return false;
  std::vector<std::pair<long, std::string>> numbered;
  for (const plat::DirEntry& e : entries) {
    if (!e.isDirectory || e.name.size() < 5 || e.name.compare(0, 4, "node") != 0) continue;
    long n = 0;
    if (!wholeNumber(e.name.substr(4), &n) || n < 0) continue;
    numbered.emplace_back(n, e.name);
  }
  // Sorts by number, since by name node10 would come before node2. The result is indexed by
  // position: with only node0 and node2 present, node2 is entry 1.
  std::sort(numbered.begin(), numbered.end());
  for (const auto& nn : numbered)
    nodes.push_back(parseCpuList(readSmallFile(folder + "\\" + nn.second + "\\cpulist")));
  return !nodes.empty();
}

bool threadAffinityEnabled() {
  std::optional<std::string> v = plat::getEnv("TARN_USE_THREAD_AFFINITY");
  long n = 0;
  // Only a number equal to zero disables it; an unset variable or text that is no number leaves it
  // enabled.
  return !v || !wholeNumber(*v, &n) || n != 0;
}

int computeDefaultThreadCount() {
  std::optional<std::string> v = plat::getEnv("TARN_NUM_THREADS");
  long n = 0;
  // Zero, negative or malformed values fall through to detection, and larger ones are held to
  // 65536.
  if (v && wholeNumber(*v, &n) && n >= 1) return n > 65536 ? 65536 : static_cast<int>(n);
  if (threadAffinityEnabled()) {
    std::vector<std::vector<int>> nodes;
    if (readNumaNodes(nodes)) {
      size_t total = 0;
      for (const auto& node : nodes) total += node.size();
      if (total > 0) return static_cast<int>(total);
    }
  }
  // The library may return 0 when it cannot tell, hence the fallback to one thread.
  unsigned hc = std::thread::hardware_concurrency();
  return hc > 0 ? static_cast<int>(hc) : 1;
}

std::vector<NumaNode> numaNodesForProcess(int* withCpus, int* total) {
  std::vector<NumaNode> out;
  int nodesWithCpus = 0, cpus = 0;
  std::vector<std::vector<int>> nodes;
  if (readNumaNodes(nodes)) {
    std::vector<int> allowed = plat::processCpus();
    for (auto& list : nodes) {
      NumaNode node;
      for (int c : list)
        if (allowed.empty() || std::binary_search(allowed.begin(), allowed.end(), c))
          node.cpus.push_back(c);
      if (!node.cpus.empty()) {
        ++nodesWithCpus;
        cpus += static_cast<int>(node.cpus.size());
      }
      // Counts the CPUs up to and including this node. A node left without CPUs stays in the list,
      // repeating the previous total, so positions still match readNumaNodes.
      node.cumulative = cpus;
      out.push_back(std::move(node));
    }
  }
  if (withCpus) *withCpus = nodesWithCpus;
  if (total) *total = cpus;
  return out;
}

// Gives each thread the index of a node, filling nodes in order and starting over once total CPUs
// are used. With cumulative totals 2 and 4, total 4 and six threads, the plan is 0, 0, 1, 1, 0, 0.
// Nodes without CPUs are passed over, and -1 stands for no node.
std::vector<int> numaBindingPlan(const std::vector<NumaNode>& nodes, int total, int threadCount) {
  std::vector<int> plan;
  int c = 0;
  size_t k = 0;
  for (int i = 0; i < threadCount; ++i) {
    while (k < nodes.size() && c >= nodes[k].cumulative) ++k;
    plan.push_back(k < nodes.size() ? static_cast<int>(k) : -1);
    ++c;
    if (c >= total) {
      c = 0;
      k = 0;
    }
  }
  return plan;
}

}  // namespace TUtils
