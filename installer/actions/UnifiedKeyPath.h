// Registry key paths of action-log records, which may be written with "/" or "\".
#pragma once

#include <string>

// The path with every "/" turned into "\", doubled separators and separators at either end removed.
std::string unifiedKeyPath(const char* keyPath);
