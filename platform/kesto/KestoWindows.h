// The stand-in UI program's windows, kept by name and made by the first action that names one.
#pragma once

#include <picojson.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kesto {

struct KestoWindow {
  uint64_t handle = 0;
  std::string state = "hidden";  // "hidden", "shown" or "shownInactive"
  std::string url;
  bool devTools = false;
  std::vector<std::pair<std::string, std::string>> messages;  // message name, data
};

class KestoWindows {
 public:
  // The window of that name, made (hidden, with the next handle) when missing.
  KestoWindow& window(const std::string& name);
  // Applies a window action; false when the action is not one of the window actions.
  bool apply(const std::string& action, const std::vector<std::string>& args);
  // Every window's state, by name.
  picojson::value state() const;

 private:
  std::map<std::string, KestoWindow> windows_;
  uint64_t nextHandle_ = 0x00010010;
};

// The handle's eight bytes in memory order (least significant first) as upper-case hexadecimal
// digit pairs: 0x12345678 gives "7856341200000000".
std::string handleBytesText(uint64_t handle);

}  // namespace kesto
