/*
 * Cuts log lines at TABs in two ways: skipField passes a run of TABs as one separator, while
 * tabFields keeps the empty field between two.
 */
#include "actions/logs/ActionLogFields.h"

#include <cstring>

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void trimRight(std::string& text) {
  size_t end = text.size();
  while (end > 0 && isSpace(text[end - 1])) --end;
  text.resize(end);
}

void trimRight(char* text) {
  if (!text) return;
  size_t end = std::strlen(text);
  while (end > 0 && isSpace(text[end - 1])) --end;
  text[end] = '\0';
}

const char* skipField(const char* cursor) {
  while (*cursor && *cursor != '\t') ++cursor;
  while (*cursor == '\t') ++cursor;
  return cursor;
}

std::vector<std::string> tabFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    const size_t tab = text.find('\t', from);
    // "a", TAB, TAB, "b" gives "a", "" and "b"; an empty text gives one empty field, so the result
    // has a last element.
    fields.push_back(text.substr(from, tab == std::string::npos ? tab : tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}
