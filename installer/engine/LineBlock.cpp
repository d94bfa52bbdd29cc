#include "engine/LineBlock.h"

bool readTextLine(FILE* file, std::string* line) {
  line->clear();
  char buffer[1024];
  bool any = false;
  while (std::fgets(buffer, sizeof buffer, file)) {
    any = true;
    line->append(buffer);
    if (!line->empty() && line->back() == '\n') {
      line->pop_back();
      return true;
    }
  }
  return any && !std::ferror(file);
}

bool LineBlock::read(FILE* file, int count) {
  lines.clear();
  if (count < 0) return false;
  std::string line;
  for (int i = 0; i < count; ++i) {
    if (!readTextLine(file, &line)) return false;
    lines.push_back(line);
  }
  return true;
}
