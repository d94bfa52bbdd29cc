// The entries that no caller uses yet: each answers -1.
#include "SdkExports.h"

#define TARN_SDK_SKIP(name)
#define TARN_SDK_STUB(name) \
  int name() {              \
    tarnsdk::countCall();   \
    return -1;              \
  }
TARN_SDK_ENTRIES(TARN_SDK_SKIP, TARN_SDK_STUB)
