// The string-list family of the C interface: texts in insertion order.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

#include "scene/TextSplit.h"

using TarnCef::exportCall;

namespace {

// True when the index names an item of the list.
bool inRange(TarnCefStringList list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list->items.size();
}

}  // namespace

namespace TarnCef {

void splitByDelimiters(std::string_view text, const char* delimiters, TarnCefStringList list) {
  if (!list || !delimiters) return;
  splitByDelimiters(text, delimiters, list->items);
}

}  // namespace TarnCef

extern "C" {

TarnCefStringList TarnCef_stringListNew(void) noexcept {
  return exportCall(__func__, TarnCefStringList{nullptr}, [] { return new TarnCefStringListData; });
}

TarnCefStringList TarnCef_stringListCopy(TarnCefStringList list) noexcept {
  if (!list) return nullptr;
  return exportCall(__func__, TarnCefStringList{nullptr},
                    [&] { return new TarnCefStringListData{list->items}; });
}

void TarnCef_stringListAddItem(TarnCefStringList list, const char* text) noexcept {
  if (!list || !text) return;
  exportCall(__func__, [&] { list->items.emplace_back(text); });
}

void TarnCef_stringListRemoveItem(TarnCefStringList list, int32_t index) noexcept {
  if (!list || !inRange(list, index)) return;
  list->items.erase(list->items.begin() + index);
}

const char* TarnCef_stringListGetItem(TarnCefStringList list, int32_t index) noexcept {
  if (!list || !inRange(list, index)) return nullptr;
  return list->items[static_cast<size_t>(index)].c_str();
}

size_t TarnCef_stringListSize(TarnCefStringList list) noexcept {
  return list ? list->items.size() : 0;
}

void TarnCef_stringListClear(TarnCefStringList list) noexcept {
  if (list) list->items.clear();
}

void TarnCef_stringListDelete(TarnCefStringList list) noexcept { delete list; }

}  // extern "C"
