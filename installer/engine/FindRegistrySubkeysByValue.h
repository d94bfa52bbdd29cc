// Finding the subkeys of a key whose string value of a name equals a text (the installed products
// of a publisher).
#pragma once

#include "tutils/CharString.h"
#include "tutils/PArray.h"

// For each direct subkey of root\keyPath, in enumeration order, whose REG_SZ value valueName equals
// text exactly (case-sensitive): appends the subkey's path ("keyPath\Name", below the root) to out.
// Keys are opened for reading, in the 32-bit view when view32 is set. Returns the number appended;
// 0 for a null argument or an unknown root.
int findRegistrySubkeysByValue(PArray<TUtils::CharString>& out, const char* rootName,
                               const char* keyPath, const char* valueName, const char* text,
                               bool view32);
