#include "engine/ReadWholeLine.h"

bool readWholeLine(FILE* file, std::string* line) {
  line->clear();
  bool any = false;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    any = true;
    if (c == '\n') return true;
    line->push_back(static_cast<char>(c));
  }
  return any;
}
