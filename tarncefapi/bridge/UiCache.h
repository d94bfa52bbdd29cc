// The UI cache file: small pieces of UI state kept from one run of the host to the next, one
// top-level member of a JSON object each ("drManagerState" of the distributed-rendering manager is
// the only one written today).
//
// File: UTF-8 JSON holding one object, written compact (members in ascending key order, no white
// space). A missing or empty file stands for {}. A file that does not parse (or nests arrays and
// objects more than kMaxJsonNesting deep), or whose root is not an object, is unreadable: get and
// set then fail and leave it untouched. The file is read anew by every get and set, so changes of
// another writer are seen. A write goes to a new file beside the cache file that then replaces it,
// so a crash never leaves a partial file.
//
// Thread rules: every operation takes mutex(), a re-entrant lock that users combining several
// operations (the distributed-rendering manager) hold across them.
#pragma once

#include <picojson.h>

#include <mutex>
#include <string>
#include <string_view>

namespace TarnCef {

class UiCache {
 public:
  // The first non-empty path is kept (later ones are ignored) and its folder is made with its
  // missing parents (a failure shows later, when the file cannot be written). Returns whether a
  // path is set after the call.
  bool setPath(std::string_view path);
  std::string path();

  // Reads and parses the file into the document; true when the document is an object.
  bool load();
  // Writes the document; true when the new file was written completely and took the cache file's
  // place. Without a path nothing can be written: false.
  bool save();

  // The member of that name into value; a missing member leaves value as it was (true). False when
  // the file is unreadable.
  bool get(const std::string& key, picojson::value& value);
  // Creates or replaces the member and writes the file; the result is the write's result. False
  // (and nothing written) when the file is unreadable.
  bool set(const std::string& key, const picojson::value& value);

  std::recursive_mutex& mutex() { return mutex_; }

 private:
  std::recursive_mutex mutex_;
  bool pathSet_ = false;
  std::string path_;
  picojson::value document_{picojson::object{}};
};

// The cache of this process, never destroyed.
UiCache& uiCache();

// The name of the cache file inside the host cache folder.
constexpr const char* kUiCacheFileName = "kesto-cache.json";

}  // namespace TarnCef
