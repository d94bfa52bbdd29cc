// recalculateVariables: after a variable changed, every other variable flagged for recalculation is
// rebuilt from its "$NAME" template.
//
// The variables are rebuilt in dependency order: a variable whose template mentions another flagged
// variable comes after it, so a chain such as BIN = $SUB\bin, SUB = $INSTALLDIR\sub sees the new
// SUB when BIN is rebuilt. The order is a stable topological one: among variables free to go next,
// and among the members of a cycle, the order of the classic pairwise-swap pass decides, so
// wherever that pass already gave a dependency order the result is exactly its order.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/Installer.h"

namespace {

// Recalculated values hold at most 1023 bytes.
constexpr int kRecalculatedMax = 1023;

// Strongly connected components of the graph "i depends on j" (Tarjan); comp[i] is i's component.
std::vector<int> components(const std::vector<unsigned char>& depends, int n, int* count) {
  std::vector<int> index(static_cast<size_t>(n), -1);
  std::vector<int> low(static_cast<size_t>(n), 0);
  std::vector<int> comp(static_cast<size_t>(n), -1);
  std::vector<char> onStack(static_cast<size_t>(n), 0);
  std::vector<int> stack;
  int next = 0;
  *count = 0;
  std::function<void(int)> visit = [&](int v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack[v] = 1;
    for (int w = 0; w < n; ++w) {
      if (!depends[static_cast<size_t>(v) * n + w]) continue;
      if (index[w] < 0) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack[w]) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] == index[v]) {
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = 0;
        comp[w] = *count;
      } while (w != v);
      ++*count;
    }
  };
  for (int v = 0; v < n; ++v) {
    if (index[v] < 0) visit(v);
  }
  return comp;
}

}  // namespace

void Installer::recalculateVariables(int changedIndex) {
  if (readingDefaults) return;

  // The flagged variables other than the changed one, in descending table order.
  std::vector<int> flagged;
  for (int i = variables.count() - 1; i >= 0; --i) {
    if (i != changedIndex && variables.at(i).recalculate) flagged.push_back(i);
  }
  const int n = static_cast<int>(flagged.size());
  if (n == 0) return;

  std::vector<unsigned char> depends;
  try {
    depends.assign(static_cast<size_t>(n) * n, 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  // i depends on j when i's template mentions "$" and j's name (a plain, case-sensitive search).
  for (int i = 0; i < n; ++i) {
    const char* templateText = variables.at(flagged[i]).templateText.c_str();
    for (int j = 0; j < n; ++j) {
      if (i == j) continue;
      std::string mention = std::string("$") + variables.at(flagged[j]).name.c_str();
      if (std::strstr(templateText, mention.c_str())) depends[static_cast<size_t>(i) * n + j] = 1;
    }
  }

  // The pairwise-swap pass: each position takes any later variable its occupant depends on.
  std::vector<int> swapOrder(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) swapOrder[k] = k;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (depends[static_cast<size_t>(swapOrder[i]) * n + swapOrder[j]]) {
        std::swap(swapOrder[i], swapOrder[j]);
      }
    }
  }
  std::vector<int> rank(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) rank[swapOrder[k]] = k;

  // Order the components: a component goes when every component it depends on went; of those free
  // to go, the one holding the lowest rank first. Members of a component go in rank order.
  int componentCount = 0;
  std::vector<int> comp = components(depends, n, &componentCount);
  std::vector<int> firstRank(static_cast<size_t>(componentCount), INT_MAX);
  for (int k = 0; k < n; ++k) firstRank[comp[k]] = std::min(firstRank[comp[k]], rank[k]);
  std::vector<char> done(static_cast<size_t>(componentCount), 0);
  std::vector<int> order;
  for (int step = 0; step < componentCount; ++step) {
    int pick = -1;
    for (int c = 0; c < componentCount; ++c) {
      if (done[c] || (pick >= 0 && firstRank[c] >= firstRank[pick])) continue;
      bool ready = true;
      for (int i = 0; i < n && ready; ++i) {
        if (comp[i] != c) continue;
        for (int j = 0; j < n; ++j) {
          if (depends[static_cast<size_t>(i) * n + j] && comp[j] != c && !done[comp[j]]) {
            ready = false;
            break;
          }
        }
      }
      if (ready) pick = c;
    }
    done[pick] = 1;
    for (int k : swapOrder) {
      if (comp[k] == pick) order.push_back(k);
    }
  }

  for (int k : order) {
    VariableRecord& record = variables.at(flagged[k]);
    if (record.templateText.empty()) {
      record.value.clear();
      continue;
    }
    // A template that names an undefined variable or does not fit leaves the old value; the pass
    // goes on with the next variable.
    std::string value;
    if (expandTemplate(record.templateText.c_str(), kRecalculatedMax, &value)) record.value = value;
  }
}
