// The variables block of the action log as the engine's readers and its rewriter see it: a count
// line, "NUMVARS" TAB n, followed by n lines "VAR" TAB name TAB value.
#pragma once

#include <string>

// The tags of the block's lines.
constexpr char kVariablesCountTag[] = "NUMVARS";
constexpr char kVariableLineTag[] = "VAR";

// The count of a "NUMVARS" line: the tag, white space and an integer (decimal, octal with a leading
// 0, hexadecimal with 0x); false when the line does not read so.
bool parseVariablesCount(const std::string& line, int* count);
