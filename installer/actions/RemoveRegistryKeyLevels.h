// Undoing a REGKEY record: deleting the key levels an installation created.
#pragma once

// Splits the key path at its separators ("\" or "/": a record may hold either) into k components;
// when k >= levels, deletes the deepest `levels` keys, deepest first, each from its parent path.
// Returns the number of deletions that succeeded; -1 for a missing argument or levels below 1.
int removeRegistryKeyLevels(const char* rootName, const char* keyPath, int levels);
