// Walking the TAB-separated fields of an action-log line read back.
#pragma once

#include <string>
#include <vector>

// Removes trailing white space (every character the C library's isspace accepts in the "C"
// locale: blank, TAB, LF, VT, FF, CR) in place; the line end goes with it.
void trimRight(std::string& text);
void trimRight(char* text);

// The position after the first TAB of the text and after every TAB that directly follows it; the
// text's end when it holds no TAB.
const char* skipField(const char* cursor);

// The fields of a record's rest: the text up to each TAB (one field per TAB, empty ones kept).
std::vector<std::string> tabFields(const std::string& text);
