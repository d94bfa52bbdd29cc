// The process-wide table of the renderer SDK's entry points, one per deliverable. Every entry is
// null until loadSdkLibrary binds it by name; the table is filled once and never cleared (after
// the library is freed nothing calls it again). Written by the loader only, read afterwards from
// every thread without a lock.
#pragma once

#include "tarnsdk/TarnSdkEntries.h"
#include "tarnsdk/TarnSdkTypes.h"

struct TarnSdkApiTable {
#define TARN_SDK_TYPED_ENTRY(name) name##_fn* name = nullptr;
#define TARN_SDK_UNTYPED_ENTRY(name) TarnSdkUntypedEntry_fn* name = nullptr;
  TARN_SDK_ENTRIES(TARN_SDK_TYPED_ENTRY, TARN_SDK_UNTYPED_ENTRY)
#undef TARN_SDK_TYPED_ENTRY
#undef TARN_SDK_UNTYPED_ENTRY
};

static_assert(sizeof(TarnSdkApiTable) == TARN_SDK_ENTRY_COUNT * sizeof(void*),
              "one pointer per entry of the binding list");

extern TarnSdkApiTable TarnSdkApi;
