/*
 * Holds a JSON object in memory as the working copy of one file. get and set each take the lock,
 * load the file afresh and then read or change a member; set ends with save, which writes a
 * temporary file and puts it in the cache file's place. The lock is re-entrant because these calls
 * nest. setPath has to come first: without a path, load gives an empty object and save fails.
 */
#include "bridge/UiCache.h"

#include "scene/SceneJsonParse.h"

#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/Errors.h"
#include "plat/Process.h"
#include "scene/DebugOutput.h"
#include "plat/TextRead.h"
#include "scene/ModuleFolder.h"

#include <atomic>
#include <cstdio>

namespace TarnCef {

namespace {

// Makes the folder and its missing parents; true when it exists afterwards.
bool createDirectoryPath(std::string_view folder) {
  // Each separator, and the end of the text, closes one prefix, so parents are made before
  // children: "a/b/c" tries "a", "a/b" and "a/b/c". Starting at 1 passes over a leading slash, and
  // a prefix ending in a colon is a drive, which cannot be created.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/' || folder[i] == '\\') {
      std::string_view prefix = folder.substr(0, i);
      if (!prefix.empty() && prefix.back() != ':' && !plat::isDirectory(prefix)) {
        plat::createDirectory(prefix);
      }
    }
  }
  // The single steps are not checked; this test decides, so a folder that another process made
  // meanwhile counts as success.
  return plat::isDirectory(folder);
}

// The file as text mode reads it; empty when it cannot be read.
std::string readWholeFile(const std::string& path) {
  std::string text;
  plat::readTextFile(path, text);
  return text;
}

// A name beside the target that no other writer uses at the same time.
std::string temporaryNameBeside(const std::string& path) {
  // The process id keeps processes apart, the counter keeps calls within one process apart.
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(plat::currentProcessId()) + "-" +
         std::to_string(counter.fetch_add(1));
}

}  // namespace

bool UiCache::setPath(std::string_view path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (pathSet_ || path.empty()) return pathSet_;
  pathSet_ = true;
  path_ = std::string(path);
  createDirectoryPath(directoryOfPath(path_));
  return true;
}

std::string UiCache::path() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return path_;
}

bool UiCache::load() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::string text = path_.empty() ? std::string() : readWholeFile(path_);
  if (text.empty()) text = "{}";
  picojson::value parsed;
  std::string error = parseSceneJson(parsed, text);
  // A wrong root joins the parse errors here, so "[]" is moved aside just like broken text.
  if (error.empty() && !parsed.is<picojson::object>()) error = "not a JSON object";
  if (error.empty()) {
    document_ = std::move(parsed);
    return true;
  }
  // No stale content survives an unreadable file; once the file is out of the way, the cache
  // starts afresh.
  document_ = picojson::value();
  if (!keepUnreadableFile(error)) return false;
  document_ = picojson::value(picojson::object{});
  return true;
}

bool UiCache::keepUnreadableFile(const std::string& reason) {
  for (int n = 1; n <= kMaxKeptUnreadableFiles; ++n) {
    const std::string kept = path_ + kUnreadableSuffix + (n == 1 ? "" : "-" + std::to_string(n));
    if (plat::renameFile(path_, kept)) {
      debugOutput("The UI cache " + path_ + " could not be read (" + reason + "): kept as " + kept +
                  "; a new cache begins.");
      return true;
    }
    // Only a taken name leads to the next number; any other error ends the search.
    if (plat::lastError() != plat::ERROR_ALREADY_EXISTS) break;
  }
  debugOutput("The UI cache " + path_ + " could not be read (" + reason +
              ") and could not be moved aside; it is left as it is.");
  return false;
}

bool UiCache::save() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (path_.empty()) return false;
  std::string text = document_.serialize();
  std::string temporary = temporaryNameBeside(path_);
  plat::FileHandle file(plat::openFile(temporary, "wtx"));
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // close stands first so that it runs even after a short write. Its own result counts too,
  // because buffered bytes may reach the file only then.
  written = file.close() && written;
  if (written && plat::replaceFile(temporary, path_)) return true;
  plat::removeFile(temporary);
  return false;
}

bool UiCache::get(const std::string& key, picojson::value& value) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!load()) return false;
  const auto& object = document_.get<picojson::object>();
  auto it = object.find(key);
  if (it != object.end()) value = it->second;
  return true;
}

bool UiCache::set(const std::string& key, const picojson::value& value) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!load()) return false;
  // If save fails, this change lasts in document_ only until the next load replaces it.
  document_.get<picojson::object>()[key] = value;
  return save();
}

UiCache& uiCache() {
  // Never deleted, so code that still runs during process exit can use the cache.
  static UiCache* cache = new UiCache;
  return *cache;
}

}  // namespace TarnCef
