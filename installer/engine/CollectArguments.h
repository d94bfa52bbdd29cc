// The program's arguments as the parameter list reads them.
#pragma once

#include "tutils/CharString.h"
#include "tutils/PArray.h"

// Appends each of count arguments (UTF-8) to the list; a null argument array adds nothing.
void collectArguments(PArray<TUtils::CharString>& list, char** arguments, int count);
