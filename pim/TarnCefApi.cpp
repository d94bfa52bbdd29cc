/*
 * Fills the global table of tarncefapi function pointers from a library loaded at run time. The
 * entry list of the header is expanded into pairs of a name and a table slot, rearranged into the
 * binding order, and built once for both the binding and the order queries. Binding walks that
 * order and stops at the first missing name.
 */
#include "pim/TarnCefApi.h"

#include "plat/DynLib.h"

#include <vector>

TarnCefApiTable TarnCefApi;

namespace pim {

namespace {

// Ties an exported name to the address of its slot in TarnCefApi, so that one loop can fill slots
// of different function types.
struct Lookup {
  const char* name;
  void** entry;
};

std::vector<Lookup> makeBindingOrder() {
  std::vector<Lookup> order;
#define PIM_TARNCEF_LOOKUP(name) \
  order.push_back({#name, reinterpret_cast<void**>(&TarnCefApi.name)});
  PIM_TARNCEF_ENTRIES(PIM_TARNCEF_LOOKUP)
#undef PIM_TARNCEF_LOOKUP
  // The four parameter iterator constructors move behind the last typed-value setter; the scene
  // iterator copy is looked up a second time behind the dereference.
  const std::string moved[] = {"TarnCef_pluginBeginParams", "TarnCef_pluginEndParams",
                               "TarnCef_pluginBeginUserData", "TarnCef_pluginEndUserData"};
  std::vector<Lookup> movedLookups;
  std::vector<Lookup> result;
  // The first pass only collects the four moved entries, and the second builds the result and
  // inserts them behind their anchor.
  for (const Lookup& lookup : order) {
    bool isMoved = false;
    for (const std::string& name : moved) isMoved = isMoved || name == lookup.name;
    if (isMoved) movedLookups.push_back(lookup);
  }
  for (const Lookup& lookup : order) {
    bool isMoved = false;
    for (const std::string& name : moved) isMoved = isMoved || name == lookup.name;
    if (isMoved) continue;
    result.push_back(lookup);
    const std::string name = lookup.name;
    if (name == "TarnCef_pluginSetTypedValueTransform") {
      result.insert(result.end(), movedLookups.begin(), movedLookups.end());
    } else if (name == "TarnCef_sceneIteratorDeref") {
      result.push_back({"TarnCef_sceneIteratorCopy",
                        reinterpret_cast<void**>(&TarnCefApi.TarnCef_sceneIteratorCopy)});
    }
  }
  return result;
}

// Built on first use and deliberately kept on the heap, so no destructor runs at exit and the
// reference stays valid.
const std::vector<Lookup>& bindingOrder() {
  static const std::vector<Lookup>* order = new std::vector<Lookup>(makeBindingOrder());
  return *order;
}

}  // namespace

bool bindTarnCefApi(const std::string& libraryPath) {
  void* library = plat::loadLibrary(libraryPath);
  if (!library) return false;
  for (const Lookup& lookup : bindingOrder()) {
    // The slot is written before the test, so a missing name leaves null there. The second lookup
    // of the iterator copy just writes its slot again.
    void* address = plat::getSymbol(library, lookup.name);
    *lookup.entry = address;
    if (!address) return false;
  }
  return true;
}

size_t tarnCefBindingOrderSize() { return bindingOrder().size(); }

const char* tarnCefBindingOrderName(size_t index) { return bindingOrder().at(index).name; }

}  // namespace pim
