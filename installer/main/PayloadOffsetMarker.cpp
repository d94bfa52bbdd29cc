#include "PayloadOffsetMarker.h"

// Volatile, so that no read of it is folded into the constant it starts as; used and of external
// linkage, so that neither the compiler nor the linker drops it; initialised, so that it lies in
// the program's data where the packing tool patches it.
extern "C" {
__attribute__((used)) volatile unsigned char tarnPayloadOffsetMarker[20] = {
    0, 0, 0, 0, 'A', 'R', 'Y', 'I', 'M', 'A', 'G', 'E', 'O', 'F', 'F', 'S', 'E', 'T', '_', '\0'};
}

uint32_t payloadOffsetFromMarker() {
  return static_cast<uint32_t>(tarnPayloadOffsetMarker[0]) |
         static_cast<uint32_t>(tarnPayloadOffsetMarker[1]) << 8 |
         static_cast<uint32_t>(tarnPayloadOffsetMarker[2]) << 16 |
         static_cast<uint32_t>(tarnPayloadOffsetMarker[3]) << 24;
}
