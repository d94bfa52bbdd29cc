/*
 * Writes JSON objects to a file, one per line; message() builds the common form and passes it to
 * write().
 */
#include "KestoTranscript.h"

namespace kesto {

picojson::value textArray(const std::vector<std::string>& texts) {
  picojson::array array;
  for (const auto& text : texts) array.emplace_back(text);
  return picojson::value(array);
}

Transcript::Transcript(const std::string& path) {
  // With an empty path, or when the file cannot be opened, file_ stays empty and write() does
  // nothing.
  if (!path.empty()) file_.reset(std::fopen(path.c_str(), "ab"));
}

Transcript::~Transcript() = default;

void Transcript::write(const picojson::object& line) {
  if (!file_) return;
  std::string text = picojson::value(line).serialize() + "\n";
  std::fwrite(text.data(), 1, text.size(), file_.get());
  std::fflush(file_.get());
}

void Transcript::message(const std::string& dir, const std::string& name,
                         const std::vector<std::string>& args, picojson::object extra) {
  // These three overwrite members of the same name in extra.
  extra["dir"] = picojson::value(dir);
  extra["name"] = picojson::value(name);
  extra["args"] = textArray(args);
  write(extra);
}

}  // namespace kesto
