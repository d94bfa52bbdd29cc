// Reading a payload back through the installer's own reader (Installer::loadPayload and
// Installer::payloadEntryData), as the installer reads it at start-up.
#pragma once

#include <cstdint>
#include <string>

// Loads the payload of the file from the offset and prints one line for the payload ("payload:
// solid|legacy, N entries") and, with extract, one per entry in cabinet order: the MD5 of the
// extracted bytes in hexadecimal, two blanks, the length, two blanks, the alias; an entry whose
// digest differs from its stored one, or that cannot be extracted, is named on standard error. The
// process exit code: 0, the loader's negative code, or 1 when an entry failed.
int listPayload(const std::string& path, int64_t offset, bool extract);
