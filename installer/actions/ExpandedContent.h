// Expanding the variable references inside a file's content.
#pragma once

#include <string>

class InstallExchangeInfo;

// The content taken as a text up to its first NUL, with its variable references expanded by the
// engine, whole: the expansion is made into a buffer of the size the engine reports for it, so
// nothing is cut.
std::string expandedContent(InstallExchangeInfo& engine, const char* content);
