/*
 * Keeps the state of named windows as actions change it, and gives it back as JSON. Lookups go
 * through window(), which makes a missing window, so merely naming one in an action adds it to
 * state().
 */
#include "KestoWindows.h"

namespace kesto {

KestoWindow& KestoWindows::window(const std::string& name) {
  auto it = windows_.find(name);
  if (it == windows_.end()) {
    it = windows_.emplace(name, KestoWindow{}).first;
    // Handles follow the order of first mention: 0x10010, then 0x10020.
    it->second.handle = nextHandle_;
    nextHandle_ += 0x10;
  }
  return it->second;
}

bool KestoWindows::apply(const std::string& action, const std::vector<std::string>& args) {
  // A missing argument reads as empty text, so windowShow without arguments works on the window
  // named "".
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
  if (action == "windowShow") {
    window(arg(0)).state = "shown";
  } else if (action == "windowShowInactive") {
    window(arg(0)).state = "shownInactive";
  } else if (action == "windowHide") {
    window(arg(0)).state = "hidden";
  } else if (action == "windowLoadURL") {
    window(arg(0)).url = arg(1);
  } else if (action == "showDevTools") {
    window(arg(0)).devTools = true;
  } else if (action == "windowSendMessage") {
    window(arg(0)).messages.emplace_back(arg(1), arg(2));
  } else {
    // No window has been looked up here, so an unknown action adds none.
    return false;
  }
  return true;
}

picojson::value KestoWindows::state() const {
  picojson::object all;
  for (const auto& [name, w] : windows_) {
    picojson::object one;
    one["handle"] = picojson::value(handleBytesText(w.handle));
    one["state"] = picojson::value(w.state);
    one["url"] = picojson::value(w.url);
    one["devTools"] = picojson::value(w.devTools);
    picojson::array messages;
    for (const auto& [message, data] : w.messages) {
      messages.emplace_back(picojson::array{picojson::value(message), picojson::value(data)});
    }
    one["messages"] = picojson::value(messages);
    all[name] = picojson::value(one);
  }
  return picojson::value(all);
}

std::string handleBytesText(uint64_t handle) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 8; ++i) {
    // Shifts the lowest byte out first, so the first handle, 0x10010, gives "1000010000000000".
    unsigned byte = (handle >> (8 * i)) & 0xFF;
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

}  // namespace kesto
