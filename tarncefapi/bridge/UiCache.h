// The UI cache file: small pieces of UI state kept from one run of the host to the next, one
// top-level member of a JSON object each ("drManagerState" of the distributed-rendering manager is
// the only one written today).
//
// File: UTF-8 JSON holding one object, written compact (members in ascending key order, no white
// space). A missing or empty file stands for {}. A file that does not parse (or nests arrays and
// objects more than kMaxSceneJsonNesting deep), or whose root is not an object, is unreadable: it
// is kept beside, renamed to the cache file's name followed by kUnreadableSuffix (and "-2", "-3",
// ... when that name is taken), the debugger output says so, and the cache starts afresh as {}.
// Only when it cannot be moved aside do get and set fail, leaving it untouched. The file is read
// anew by every get and set, so changes of another writer are seen. A write goes to a new file
// beside the cache file that then replaces it, so a crash never leaves a partial file.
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

  // Reads and parses the file into the document; true when the document is an object (also the
  // empty object that replaces an unreadable file once that file was moved aside).
  bool load();
  // Writes the document; true when the new file was written completely and took the cache file's
  // place. Without a path nothing can be written: false.
  bool save();

  // The member of that name into value; a missing member leaves value as it was (true). False when
  // the file is unreadable and could not be moved aside.
  bool get(const std::string& key, picojson::value& value);
  // Creates or replaces the member and writes the file; the result is the write's result. False
  // (and nothing written) when the file is unreadable and could not be moved aside.
  bool set(const std::string& key, const picojson::value& value);

  std::recursive_mutex& mutex() { return mutex_; }

 private:
  // Moves the unreadable cache file aside under the first free kept name and says so; false when
  // it cannot be moved.
  bool keepUnreadableFile(const std::string& reason);

  std::recursive_mutex mutex_;
  bool pathSet_ = false;
  std::string path_;
  picojson::value document_{picojson::object{}};
};

// The cache of this process, never destroyed.
UiCache& uiCache();

// The name of the cache file inside the host cache folder.
constexpr const char* kUiCacheFileName = "kesto-cache.json";

// What follows the cache file's name in the name of an unreadable cache file kept beside it, and
// how many such files are kept at most (the cache then stays unreadable until one goes).
constexpr const char* kUnreadableSuffix = ".unreadable";
constexpr int kMaxKeptUnreadableFiles = 100;

}  // namespace TarnCef
