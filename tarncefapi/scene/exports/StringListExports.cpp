// The string-list family of the C interface: texts in insertion order.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

#include "scene/TextSplit.h"

using TarnCef::exportCall;

namespace {

// True when the index names an item of the list.
bool inRange(TarnCefStringList list, int32_t index) {
  // The sign is tested first, so the cast sees only values it keeps unchanged. For a list of 3
  // items, 0 to 2 pass while -1 and 3 fail; in an empty list no index passes.
  return index >= 0 && static_cast<size_t>(index) < list->items.size();
}

}  // namespace

namespace TarnCef {

// Handle form of the split: the type of list->items picks the vector overload that does the work.
// No exportCall wraps it, so an exception reaches the C++ caller.
void splitByDelimiters(std::string_view text, const char* delimiters, TarnCefStringList list) {
  if (!TarnCef::liveHandle(list) || !delimiters) return;
  splitByDelimiters(text, delimiters, list->items);
}

}  // namespace TarnCef

extern "C" {

TarnCefStringList TarnCef_stringListNew(void) noexcept {
  return exportCall(__func__, TarnCefStringList{nullptr}, [] {
    return TarnCef::enlisted(new TarnCefStringListData, TarnCef::HandleFamily::StringList);
  });
}

TarnCefStringList TarnCef_stringListCopy(TarnCefStringList list) noexcept {
  if (!TarnCef::liveHandle(list)) return nullptr;
  return exportCall(__func__, TarnCefStringList{nullptr}, [&] {
    // The new handle owns its own copy of the texts, so later edits to either list leave the other
    // alone, and each needs its own delete.
    return TarnCef::enlisted(new TarnCefStringListData{list->items},
                             TarnCef::HandleFamily::StringList);
  });
}

void TarnCef_stringListAddItem(TarnCefStringList list, const char* text) noexcept {
  if (!TarnCef::liveHandle(list) || !text) return;
  exportCall(__func__, [&] { list->items.emplace_back(text); });
}

void TarnCef_stringListRemoveItem(TarnCefStringList list, int32_t index) noexcept {
  if (!TarnCef::liveHandle(list) || !inRange(list, index)) return;
  // Later items move down by one: removing index 1 of a, b, c leaves c at index 1. A host that
  // removes while looping should therefore run from the last index down.
  list->items.erase(list->items.begin() + index);
}

const char* TarnCef_stringListGetItem(TarnCefStringList list, int32_t index) noexcept {
  if (!TarnCef::liveHandle(list) || !inRange(list, index)) return nullptr;
  // The pointer is borrowed from the list's own string; adding, removing, clearing or deleting may
  // leave it dangling, so the host must copy a text it wants to keep.
  return list->items[static_cast<size_t>(index)].c_str();
}

size_t TarnCef_stringListSize(TarnCefStringList list) noexcept {
  return TarnCef::liveHandle(list) ? list->items.size() : 0;
}

void TarnCef_stringListClear(TarnCefStringList list) noexcept {
  if (TarnCef::liveHandle(list)) list->items.clear();
}

void TarnCef_stringListDelete(TarnCefStringList list) noexcept {
  if (TarnCef::retire(list)) delete list;
}

}  // extern "C"
