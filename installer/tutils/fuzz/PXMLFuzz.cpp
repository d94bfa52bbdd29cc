// Fuzzer of the XML reader: any bytes parse into a document whose elements are linked in index
// order (each parent before its child), and the queries the engine makes of a script (children,
// attributes, paths, lookups by section, the walk) stay inside the document and agree with one
// another. The document is then written to memory and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SamePairs.h"
#include "tutils/PList.h"
#include "tutils/PMemStream.h"
#include "tutils/PXML.h"

namespace {

// Larger inputs only make the quadratic checks below slow, not the reader any different.
constexpr size_t kMaxInput = 16 * 1024;

void check(bool ok) {
  if (!ok) std::abort();
}

// Counts the walk's visits of each element.
class CountingXml : public PXML {
 public:
  int visit(int root, int current, void* user, PList<int>*) override {
    check(root >= 0 && root < elementCount() && current >= 0 && current < elementCount());
    auto* seen = static_cast<std::vector<int>*>(user);
    ++(*seen)[static_cast<size_t>(current)];
    return 0;
  }
};

// The path of names from the top level down to the element, and the ancestors on the way.
std::string pathOf(const PXML& x, int index, std::vector<int>& chain) {
  chain.clear();
  for (int i = index; i >= 0; i = x.elementAt(i).parent) chain.insert(chain.begin(), i);
  std::string path;
  for (int i : chain) {
    path += '/';
    path += x.elementAt(i).name;
  }
  return path;
}

// True when every element and attribute name is a non-empty run of letters, digits and "_.:-",
// which the writer puts out as it is and the reader reads back whole.
bool plainNames(const PXML& x) {
  auto plain = [](const char* name) {
    if (!name || name[0] == '\0') return false;
    for (const char* p = name; *p; ++p) {
      const char c = *p;
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == ':' || c == '-';
      if (!ok) return false;
    }
    return true;
  };
  for (int i = 0; i < x.elementCount(); ++i) {
    const PXMLElement& e = x.elementAt(i);
    if (!plain(e.name)) return false;
    for (int k = 0; k < e.attributes->count(); ++k) {
      if (!plain(e.attributes->pairs.at(k).name)) return false;
    }
  }
  return true;
}

// Same elements with the same names, parents and pairs; a leaf's text is the same (an absent text
// is written as the empty one), an element with children has none that is kept.
bool sameDocument(const PXML& a, const PXML& b) {
  if (a.elementCount() != b.elementCount()) return false;
  std::vector<bool> hasChildren(static_cast<size_t>(a.elementCount()), false);
  for (int i = 0; i < a.elementCount(); ++i) {
    if (a.elementAt(i).parent >= 0) hasChildren[static_cast<size_t>(a.elementAt(i).parent)] = true;
  }
  for (int i = 0; i < a.elementCount(); ++i) {
    const PXMLElement& e = a.elementAt(i);
    const PXMLElement& f = b.elementAt(i);
    if (std::strcmp(e.name, f.name) != 0 || e.parent != f.parent) return false;
    if (!hasChildren[static_cast<size_t>(i)]) {
      const std::string before =
          e.text ? std::string(e.text, static_cast<size_t>(e.textLength)) : "";
      const std::string after =
          f.text ? std::string(f.text, static_cast<size_t>(f.textLength)) : "";
      if (before != after) return false;
    }
    if (!samePairs(e, f)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated
  CountingXml x;
  check(x.parse(text.c_str()) == 0);
  const int count = x.elementCount();

  std::vector<int> childCount(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    const PXMLElement& e = x.elementAt(i);
    check(e.index == i && e.name != nullptr && e.attributes != nullptr);
    check(e.parent >= -1 && e.parent < i);
    if (e.text) check(std::strlen(e.text) <= static_cast<size_t>(e.textLength));
    if (e.parent >= 0) ++childCount[static_cast<size_t>(e.parent)];
    // Every pair is found by its name, and the last of a name wins.
    for (int k = 0; k < e.attributes->count(); ++k) {
      const PXMLAttribute& a = e.attributes->pairs.at(k);
      check(a.name != nullptr);
      const char* found = x.getAttribute(i, a.name);
      const PXMLAttribute* last = e.attributes->find(a.name);
      check(last != nullptr && found == last->value);
    }
  }

  std::vector<int> chain;
  for (int i = 0; i < count; ++i) {
    PList<int> children;
    check(x.getChildren(i, children) == 0);
    check(children.count() == childCount[static_cast<size_t>(i)]);
    for (int k = 0; k < children.count(); ++k) {
      const int c = children.at(k);
      check(c > i && c < count && x.elementAt(c).parent == i);
      if (k > 0) check(c > children.at(k - 1));
      const int named = x.findChild(i, x.elementAt(c).name, -1);
      check(named >= 0 && named <= c && x.elementAt(named).parent == i);
    }
    // A path from the top level goes through the first element of each name, which lies at or
    // before this element's ancestor in document order, so what it finds comes no later.
    const std::string path = pathOf(x, i, chain);
    bool plainSteps = true;  // every name one non-empty step
    for (int c : chain) {
      const char* name = x.elementAt(c).name;
      plainSteps = plainSteps && name[0] != '\0' && std::strchr(name, '/') == nullptr;
    }
    if (plainSteps) {
      const int byChild = x.findChildPath(-1, path.c_str());
      const int byPath = x.findPath(path.c_str(), -1);
      check(byChild <= i && byPath <= i);
    }
    PList<int> indices;
    for (int c : chain) indices.append(c);
    char built[256];
    const int rc = x.buildPath(indices, built, sizeof built);
    check(rc == 0 || rc == -2);
    if (rc == 0) check(std::strlen(built) < sizeof built);
  }

  // The walk from the first element reaches every element below it exactly once.
  if (count > 0) {
    std::vector<int> seen(static_cast<size_t>(count), 0);
    PList<int> visited;
    check(x.walk(0, &seen, &visited) == 0);
    check(visited.count() <= count);
    for (int i = 0; i < count; ++i) {
      bool below = false;
      for (int a = i; a >= 0; a = x.elementAt(a).parent) below = below || a == 0;
      check(seen[static_cast<size_t>(i)] == (below ? 1 : 0));
    }
  }

  // Lookups by section as the engine reads its settings.
  if (count > 0) {
    const char* first = x.elementAt(0).name;
    const char* lastName = x.elementAt(count - 1).name;
    int number = 0;
    int64_t wide = 0;
    char buffer[64];
    x.getInt(lastName, first, &number);
    x.getInt64(lastName, first, &wide);
    check(x.getText(lastName, first, buffer, sizeof buffer));
    check(buffer[sizeof buffer - 1] == '\0');
  }

  // Written out and read back: a document whose names are plain names comes back the same.
  PMemStream out(4096);
  check(x.saveStream(&out) == 0);
  PXML back;
  check(back.loadStream(&out) == 0);
  if (plainNames(x)) check(sameDocument(x, back));
  return 0;
}
