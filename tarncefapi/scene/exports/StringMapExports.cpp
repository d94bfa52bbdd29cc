// The string-map family of the C interface: text -> text in key order, read through one cursor.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

using TarnCef::cBool;
using TarnCef::exportCall;

extern "C" {

TarnCefStringMap TarnCef_stringMapNew(void) noexcept {
  return exportCall(__func__, TarnCefStringMap{nullptr}, [] {
    return TarnCef::enlisted(new TarnCefStringMapData, TarnCef::HandleFamily::StringMap);
  });
}

void TarnCef_stringMapStart(TarnCefStringMap map) noexcept {
  if (!TarnCef::liveHandle(map)) return;
  map->cursor = map->entries.begin();
  // The cursor lives in the map, so one handle carries one walk, and starting again rewinds it for
  // every user of that handle.
  map->started = true;
}

void TarnCef_stringMapNext(TarnCefStringMap map) noexcept {
  // Stepping is tied to a current entry, since incrementing an end iterator is undefined; extra
  // calls after the last entry do nothing.
  if (TarnCef::liveHandle(map) && map->current()) ++map->cursor;
}

TarnCefBool TarnCef_stringMapIsDone(TarnCefStringMap map) noexcept {
  // A dead handle counts as done, so a host loop that runs until done ends instead of spinning.
  return cBool(!TarnCef::liveHandle(map) || !map->current());
}

TarnCefString TarnCef_stringMapGetKey(TarnCefStringMap map, TarnCefString out) noexcept {
  if (!TarnCef::liveHandle(map) || !TarnCef::liveHandle(out)) return out;
  return exportCall(__func__, out, [&] {
    // With no current entry the old text stays in out, and out is returned either way; the return
    // value does not tell whether a key was read.
    if (const auto* entry = map->current()) out->text = entry->first;
    return out;
  });
}

TarnCefString TarnCef_stringMapGetValue(TarnCefStringMap map, TarnCefString out) noexcept {
  if (!TarnCef::liveHandle(map) || !TarnCef::liveHandle(out)) return out;
  return exportCall(__func__, out, [&] {
    // The value is copied into the host's string, so it outlives both the next step and the map.
    if (const auto* entry = map->current()) out->text = entry->second;
    return out;
  });
}

void TarnCef_stringMapDelete(TarnCefStringMap map) noexcept {
  if (TarnCef::retire(map)) delete map;
}

}  // extern "C"
