// Expansion of key paths with wildcards into the keys that exist: the work list of the wildcard
// readers.
#pragma once

#include "engine/RegistryEntry.h"
#include "plat/Registry.h"
#include "tutils/PArray.h"

// Expands the work list until no entry holds the wildcard at or after its `extra` position. Each
// pass expands the entries the list held when it began: an expanded entry's results go to the end
// and the list's last entry takes its place. With a single wildcard the keys come out as: the last
// subkey the registry enumerated, then the others in enumeration order. Returns the list.
PArray<RegistryEntry>& expandRegistryWildcards(plat::HKEY root, PArray<RegistryEntry>& list,
                                               char wildcard, bool view32);

// Appends the expansions of one entry to the list. An entry without a wildcard (from `extra` on) is
// appended again with `extra` at the end of its path. Otherwise the wildcard stands for the names
// of the subkeys of the key before its path segment that begin with the text of the segment before
// the wildcard (case-sensitive); the text after the wildcard follows each name. A wildcard in the
// first segment matches subkeys of the root itself. A parent key that does not open gives nothing.
void expandRegistryEntry(plat::HKEY root, const RegistryEntry& entry, PArray<RegistryEntry>& list,
                         char wildcard, bool view32);
