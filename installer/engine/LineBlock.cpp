/*
 * Wraps the platform's line reader so that a stream error ends a block just as a missing line
 * does.
 */
#include "engine/LineBlock.h"

#include "plat/TextRead.h"

bool readTextLine(FILE* file, std::string* line) {
  return plat::readTextLine(file, *line) && !std::ferror(file);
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
