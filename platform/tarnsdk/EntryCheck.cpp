// Takes the address of every entry of the binding list, so that the library does not link (it is
// linked with --no-undefined) when any of them lacks a definition.
#include "SdkExports.h"

#define TARN_SDK_ADDRESS(name) reinterpret_cast<const void*>(&name),

__attribute__((used)) extern const void* const kTarnSdkEntryAddresses[] = {
    TARN_SDK_ENTRIES(TARN_SDK_ADDRESS, TARN_SDK_ADDRESS)};

static_assert(sizeof(kTarnSdkEntryAddresses) / sizeof(kTarnSdkEntryAddresses[0]) ==
                  TARN_SDK_ENTRY_COUNT,
              "the binding list has 203 entries");
