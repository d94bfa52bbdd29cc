// Small text helpers of the start-up readers: keyword prefixes, integer attributes and ";" lists.
#pragma once

#include <string>
#include <vector>

// True when text begins with prefix, ASCII case ignored (a null text or prefix gives false).
bool beginsWithIgnoreCase(const char* text, const char* prefix);

// An integer attribute of the script, read as the C library's strtol with base 10 reads it (leading
// white space and a sign, digits up to the first other character, 0 without digits), kept within
// the 32-bit range. A null text gives 0.
int readScriptInt(const char* text);

// The pieces of a ";"-separated list in order, empty pieces included; none for a null text.
std::vector<std::string> splitWordList(const char* text);
