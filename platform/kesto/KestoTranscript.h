// The stand-in UI program's transcript: one compact JSON object per line (members in ascending
// order), flushed line by line so that it survives an abrupt end.
#pragma once

#include <picojson.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plat/FileHandle.h"

namespace kesto {

class Transcript {
 public:
  // Appends to the file (made when missing); with no path nothing is written.
  explicit Transcript(const std::string& path);
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  void write(const picojson::object& line);
  // {"dir": dir, "name": name, "args": args} plus extra members.
  void message(const std::string& dir, const std::string& name,
               const std::vector<std::string>& args, picojson::object extra = {});

 private:
  plat::FileHandle file_;
};

picojson::value textArray(const std::vector<std::string>& texts);

}  // namespace kesto
