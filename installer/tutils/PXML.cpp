/*
 * Searches, edits and walks a document held as an element array, with two structures beside it: a
 * chain of children for each parent and a map from parent and name to children. appendElement
 * fills a record and linkChild then enters it in both, the map once it exists. Elements are
 * appended with rising indices, so chains and map lists are in ascending order, which the searches
 * depend on. Path functions take one step at a time through nextChildNamed; walk follows the
 * chains.
 */
#include "tutils/PXML.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Moves `p` to the next non-empty step of a "/"-separated path; false when none is left.
bool nextStep(const char*& p, const char*& step, int& length) {
  while (*p == '/') ++p;
  // Slashes at either end and doubled ones give no step: "//a/b/" yields a, then b, then false.
  if (*p == '\0') return false;
  step = p;
  while (*p != '\0' && *p != '/') ++p;
  // The step points into the path and is not terminated, so it must be used with this length.
  length = static_cast<int>(p - step);
  return true;
}

}  // namespace

PXML::PXML() : elements_(-1) {}

PXML::~PXML() { elements_.clear(); }

int PXML::visit(int, int, void*, PList<int>*) { return 0; }

PXMLAttributes* PXML::newAttributes() {
  // The list is built in the pool's storage, so it must not be released with delete.
  return new (pool_.allocate(sizeof(PXMLAttributes), alignof(PXMLAttributes)))
      PXMLAttributes(pool_);
}

int PXML::appendElement(const char* name, int nameLength, int parent) {
  int index = elements_.count();
  PXMLElement& e = elements_.appendSlot();
  e.pool_ = &pool_;
  e.setName(name, nameLength);
  e.attributes = newAttributes();
  e.index = index;
  e.parent = parent;
  // Linking comes last because it reads the parent and the name from the record.
  linkChild(index);
  return index;
}

void PXML::linkChild(int index) {
  while (links_.size() <= static_cast<size_t>(index)) links_.emplace_back();
  const int parent = elements_.at(index).parent;
  if (parent < -1 || parent >= index) return;  // a parent that does not exist has no chain
  // These references point into links_, which therefore has to grow before they are taken.
  // Children 1 and 4 of element 0 give first 1, last 4 and a next of 4 in the entry of 1.
  int& first = parent < 0 ? topFirst_ : links_[static_cast<size_t>(parent)].first;
  int& last = parent < 0 ? topLast_ : links_[static_cast<size_t>(parent)].last;
  if (last < 0) {
    first = index;
  } else {
    links_[static_cast<size_t>(last)].next = index;
  }
  last = index;
  // Before the map is made nothing is entered; the first look-up by name then takes in the whole
  // array.
  if (childrenByNameMade_) addChildName(index);
}

void PXML::addChildName(int index) const {
  const PXMLElement& e = elements_.at(index);
  // The same parent test as in linkChild, so that the map lists no child that the chains leave
  // out.
  if (!e.name || e.parent < -1 || e.parent >= index) return;
  childrenByName_[ChildName{e.parent, e.name}].push_back(index);
}

int PXML::nextChildNamed(int parent, const char* name, size_t length, int after) const {
  if (!childrenByNameMade_) {
    childrenByNameMade_ = true;
    for (int i = 0; i < elements_.count(); ++i) addChildName(i);
  }
  const auto found = childrenByName_.find(ChildName{parent, std::string(name, length)});
  if (found == childrenByName_.end()) return -1;
  const std::vector<int>& children = found->second;
  // The binary search needs the ascending order: in 2, 5, 9 an `after` of 5 gives 9, and -1 gives
  // 2.
  const auto next = std::upper_bound(children.begin(), children.end(), after);
  return next == children.end() ? -1 : *next;
}

int PXML::firstChildAfter(int parent, int after) const {
  if (parent < -1 || parent >= elements_.count()) return -1;
  int child;
  // When `after` is itself a child of this parent, its link is the answer; otherwise the chain is
  // passed over from its start.
  if (after >= 0 && after < elements_.count() && elements_.at(after).parent == parent) {
    child = nextSibling(after);  // the chain is in index order
  } else {
    child = parent < 0 ? topFirst_ : links_[static_cast<size_t>(parent)].first;
    while (child >= 0 && child <= after) child = nextSibling(child);
  }
  return child;
}

int PXML::findNext(const char* name, int after) const {
  if (!name) return -1;
  for (int i = after < 0 ? 0 : after + 1; i < elements_.count(); ++i) {
    if (std::strcmp(elements_.at(i).name, name) == 0) return i;
  }
  return -1;
}

int PXML::findChild(int parent, const char* name, int after) const {
  if (!name) return -1;
  return nextChildNamed(parent, name, std::strlen(name), after);
}

int PXML::findPath(const char* path, int after, PList<int>* visited) const {
  if (!path || after >= elements_.count()) return -1;
  if (after < -1) after = -1;
  // Take a as element 0 with two children b, 1 and 2. Path "a/b" after -1 gives 1. After 1 the
  // level starts at element 0: step a finds nothing there and leaves the level, then step b finds
  // 2.
  int level = after >= 0 ? elements_.at(after).parent : -1;
  int result = -1;
  const char* step;
  int length;
  while (nextStep(path, step, length)) {
    result = nextChildNamed(level, step, static_cast<size_t>(length), after);
    if (result >= 0) {
      level = result;
      if (visited) visited->append(result);
    }
  }
  return result;
}

int PXML::findChildPath(int parent, const char* path) const {
  if (!path) return -1;
  int current = parent;
  int result = -1;
  const char* step;
  int length;
  while (nextStep(path, step, length)) {
    // Each step settles on the first match and does not go back: when the first a has no b, "a/b"
    // fails even if a later a has one.
    result = nextChildNamed(current, step, static_cast<size_t>(length), -1);
    if (result < 0) return -1;
    current = result;
  }
  return result;
}

int PXML::getChildren(int parent, PList<int>& children) const {
  for (int i = firstChildAfter(parent, -1); i >= 0; i = nextSibling(i)) children.append(i);
  return 0;
}

const char* PXML::attributeValue(const PXMLAttributes* attributes, const char* name) {
  if (!attributes) return nullptr;
  const PXMLAttribute* a = attributes->find(name);
  return a ? a->value : nullptr;
}

const char* PXML::getAttribute(int index, const char* name) const {
  if (index < 0 || index >= elements_.count()) return nullptr;
  return attributeValue(elements_.at(index).attributes, name);
}

int PXML::setAttribute(int index, const char* name, const char* value) {
  if (index < 0 || index >= elements_.count()) return -1;
  PXMLAttributes* list = elements_.at(index).attributes;
  if (!list || !name) return 0;
  if (PXMLAttribute* a = list->find(name)) {
    a->value = list->pool->store(value);  // the old bytes stay in the pool
  } else {
    list->append(name, value);
  }
  return 0;
}

int PXML::setPathText(int start, const char* path, const char* text, bool alwaysNew) {
  if (!path) return -1;
  // Count the steps first, so that the last one is known when it is reached.
  int steps = 0;
  const char* step;
  int length;
  for (const char* p = path; nextStep(p, step, length);) ++steps;
  int parent = start;
  int result = -1;
  int n = 0;
  for (const char* p = path; nextStep(p, step, length);) {
    bool last = ++n == steps;
    int found = nextChildNamed(parent, step, static_cast<size_t>(length), -1);
    // A missing step is created, and so is the last one under alwaysNew. With a/b present, "a/b"
    // then keeps a and adds a second b to it.
    if (found < 0 || (last && alwaysNew)) {
      found = appendElement(step, length, parent);
      if (last) {
        // The record is fetched by index after the append, which may have moved the array.
        elements_.at(found).setText(text);
      } else {
        elements_.at(found).setText("", 0);
      }
    } else if (last) {
      elements_.at(found).setText(text);
    }
    parent = found;
    result = found;
  }
  return result;
}

namespace {

// The first element named `name`, searched from index 0.
int firstNamed(const PArray<PXMLElement>& elements, const char* name) {
  if (!name) return -1;
  for (int i = 0; i < elements.count(); ++i) {
    if (std::strcmp(elements.at(i).name, name) == 0) return i;
  }
  return -1;
}

}  // namespace

bool PXML::getInt(const char* name, const char* section, int* value) const {
  if (firstNamed(elements_, section) < 0) return false;
  int i = firstNamed(elements_, name);
  if (i < 0) return false;
  const char* text = elements_.at(i).text;
  if (value) *value = text ? std::atoi(text) : 0;
  return true;
}

bool PXML::getInt64(const char* name, const char* section, int64_t* value) const {
  int v = 0;
  if (!getInt(name, section, &v)) return false;
  if (value) *value = v;
  return true;
}

bool PXML::getText(const char* name, const char* section, char* buffer, int size) const {
  if (firstNamed(elements_, section) < 0) return false;
  int i = firstNamed(elements_, name);
  if (i < 0) return false;
  if (buffer && size > 0) {
    // The zero fill also supplies the terminator: "hello" in a buffer of 4 becomes "hel" and a
    // NUL.
    std::memset(buffer, 0, static_cast<size_t>(size));
    const char* text = elements_.at(i).text;
    if (text) {
      int n = elements_.at(i).textLength;
      if (n > size - 1) n = size - 1;
      std::memcpy(buffer, text, static_cast<size_t>(n));
    }
  }
  return true;
}

int PXML::buildPath(PList<int>& indices, char* buffer, int size) const {
  if (!buffer || size < 1) return -2;
  buffer[0] = '\0';
  int counted = 0;  // each name counts its length + 1
  int written = 0;
  for (int k = 0; k < indices.count(); ++k) {
    int i = indices.at(k);
    // An index out of range counts as an empty name, but keeps its slash.
    const char* name = (i >= 0 && i < elements_.count()) ? elements_.at(i).name : "";
    int c = static_cast<int>(std::strlen(name));
    // The test keeps spare room: "ab/cd" takes 6 bytes with its NUL, yet passes from a size of 8.
    // On failure the buffer holds the names joined so far, terminated.
    if (counted + c + 2 >= size) return -2;
    if (k > 0) buffer[written++] = '/';
    std::memcpy(buffer + written, name, static_cast<size_t>(c));
    written += c;
    buffer[written] = '\0';
    counted += c + 1;
  }
  return 0;
}

int PXML::walk(int start, void* user, PList<int>* visited) {
  if (start < 0 || start >= elements_.count()) return 0;
  return walkFrom(start, start, user, visited);
}

int PXML::walkFrom(int root, int current, void* user, PList<int>* visited) {
  // Depth first in index order without recursion, so that no document is too deep to walk: each
  // element on the way down keeps the child it entered last, and the next is that child's next
  // sibling.
  struct Open {
    int index;
    int lastChild;  // the child entered last; -1 before the first
  };
  // The stack holds indices, not references to records, because visit may add elements and so move
  // the array.
  std::vector<Open> open;
  auto enter = [&](int i) -> int {
    if (visited) visited->append(i);
    int r = visit(root, i, user, visited);
    // An element is put on the stack after its visit, so its children are looked up when visit has
    // already run.
    if (r == 0) open.push_back({i, -1});
    return r;
  };
  int r = enter(current);
  while (r == 0 && !open.empty()) {
    Open& top = open.back();
    // Children that visit appends join the end of the chain, so they are reached too.
    int i = top.lastChild < 0 ? firstChildAfter(top.index, -1) : nextSibling(top.lastChild);
    // A finished subtree gives way to its parent, whose lastChild tells where to go on. If 0 has
    // children 1 and 3, and 1 has child 2, the order is 0, 1, 2, 3.
    if (i < 0) {
      open.pop_back();
      continue;
    }
    // Stored before enter, whose push may move the stack and leave `top` dangling.
    top.lastChild = i;
    r = enter(i);
  }
  return r;
}
