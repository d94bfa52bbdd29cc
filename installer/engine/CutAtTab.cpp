/*
 * Splits writable text in place, one field a call, treating adjacent TABs as one separator.
 */
#include "engine/CutAtTab.h"

#include <cstring>

void cutAtTab(char** cursor) {
  if (!cursor || !*cursor) return;
  char* tab = std::strchr(*cursor, '\t');
  if (!tab) {
    *cursor += std::strlen(*cursor);
    return;
  }
  char* next = tab;
  while (*next == '\t') ++next;
  *tab = '\0';
  *cursor = next;
}
