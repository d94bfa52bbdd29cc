#include "PowerCutReplay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace powercut {

namespace {
// The installer's folder of runs (journals, temporary logs and backups), within the machine root,
// and the first part of a journal's name.
const char kRunsFolder[] = "drive_c/ProgramData/QuillGroup/installer-runs";
const char kJournalPrefix[] = "tninstall-run-";
// The firewall's store, within the machine root.
const char kFirewallStore[] = "firewall.rules";
}  // namespace

namespace {

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (true) {
    const size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return fields;
}

std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

CrashReplay::CrashReplay(const std::vector<std::string>& traceLines, const std::string& traceFolder,
                         const std::string& runRoot, const std::string& rootBefore)
    : traceFolder_(traceFolder), rootBefore_(rootBefore) {
  std::map<std::string, Entry> names;
  for (auto it = fs::recursive_directory_iterator(rootBefore);
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_symlink()) continue;
    const std::string relative = fs::relative(it->path(), rootBefore).generic_string();
    const bool folder = it->is_directory();
    names[relative] = Entry{static_cast<int>(initialContents_.size()), folder};
    initialContents_.push_back(folder ? std::string() : "before:" + relative);
  }
  initial_.assign(names.begin(), names.end());
  int nodes = static_cast<int>(initialContents_.size());
  const std::string prefix = runRoot + "/";
  auto inRoot = [&](const std::string& host, std::string* relative) {
    // The machine root itself (the folder of the firewall's store, synced as such) is "".
    if (host == runRoot) {
      relative->clear();
      return true;
    }
    if (host.compare(0, prefix.size(), prefix) != 0) return false;
    *relative = host.substr(prefix.size());
    return true;
  };
  auto nodeAt = [&](const std::string& path, bool* made) {
    const auto found = names.find(path);
    if (found != names.end()) return found->second.node;
    *made = true;
    names[path] = Entry{nodes, false};
    return nodes++;
  };
  for (const std::string& line : traceLines) {
    const std::vector<std::string> fields = fieldsOf(line);
    if (fields.size() < 4) continue;
    Event event;
    event.n = std::atoll(fields[0].c_str());
    event.kind = fields[2];
    const bool inside = inRoot(fields[3], &event.path);
    if (event.kind == "syncfs") {
      events_.push_back(event);
      continue;
    }
    if (!inside) continue;
    bool made = false;
    if (event.kind == "create" || event.kind == "mkdir") {
      event.node = nodes++;
      names[event.path] = Entry{event.node, event.kind == "mkdir"};
    } else if (event.kind == "rename") {
      if (fields.size() < 5 || !inRoot(fields[4], &event.from)) continue;
      event.node = nodeAt(event.from, &made);
      const Entry moved = names[event.from];
      names.erase(event.from);
      names[event.path] = moved;
    } else if (event.kind == "delete" || event.kind == "rmdir") {
      const auto found = names.find(event.path);
      if (found == names.end()) continue;
      event.node = found->second.node;
      names.erase(found);
    } else if (event.kind == "fsyncdir") {
    } else {  // truncate, cut, write, fsync, synced
      event.node = nodeAt(event.path, &made);
    }
    // A file the trace first meets written was made before (a change not counted).
    if (made) {
      Event creation;
      creation.n = event.n;
      creation.kind = "create";
      creation.path = event.kind == "rename" ? event.from : event.path;
      creation.node = event.node;
      events_.push_back(creation);
    }
    events_.push_back(event);
  }
}

bool CrashReplay::isNameChange(const Event& event) const {
  return event.kind == "create" || event.kind == "mkdir" || event.kind == "rename" ||
         event.kind == "delete" || event.kind == "rmdir";
}

void CrashReplay::replay(size_t kept, long long lost,
                         std::vector<std::pair<std::string, Entry>>* result,
                         std::vector<std::string>* contents) const {
  std::map<std::string, Entry> names(initial_.begin(), initial_.end());
  *contents = initialContents_;
  for (size_t i = 0; i < kept && i < events_.size(); ++i) {
    const Event& event = events_[i];
    if (event.node >= static_cast<int>(contents->size())) contents->resize(size_t(event.node) + 1);
    const bool named = static_cast<long long>(i) != lost;
    if (event.kind == "create") {
      (*contents)[size_t(event.node)] = "empty";
      if (named) names[event.path] = Entry{event.node, false};
    } else if (event.kind == "mkdir") {
      if (named) names[event.path] = Entry{event.node, true};
    } else if (event.kind == "truncate") {
      (*contents)[size_t(event.node)] = "empty";
    } else if (event.kind == "fsync" || event.kind == "synced") {
      (*contents)[size_t(event.node)] = "blob:" + std::to_string(event.n);
    } else if (event.kind == "rename" && named) {
      const auto from = names.find(event.from);
      const bool folder = from != names.end() && from->second.folder;
      if (from != names.end() && from->second.node == event.node) names.erase(from);
      names[event.path] = Entry{event.node, folder};
    } else if ((event.kind == "delete" || event.kind == "rmdir") && named) {
      const auto found = names.find(event.path);
      if (found != names.end() && found->second.node == event.node) names.erase(found);
    }
  }
  // A name whose folder is not there is not there either.
  result->clear();
  std::set<std::string> folders;
  for (const auto& [path, entry] : names) {
    const std::string parent = parentOf(path);
    if (!parent.empty() && folders.count(parent) == 0) continue;
    if (entry.folder) folders.insert(path);
    result->emplace_back(path, entry);
  }
}

std::string CrashReplay::signatureOf(size_t kept, long long lost) const {
  std::vector<std::pair<std::string, Entry>> names;
  std::vector<std::string> contents;
  replay(kept, lost, &names, &contents);
  std::string signature;
  for (const auto& [path, entry] : names) {
    signature += path + (entry.folder ? "/" : "=" + contents[size_t(entry.node)]) + "\n";
  }
  return signature;
}

std::vector<CrashState> CrashReplay::states(LossPoints points) const {
  std::vector<CrashState> states;
  std::set<std::string> seen;
  auto describe = [&](const Event& event) {
    return event.kind + " " + event.path + (event.from.empty() ? "" : " from " + event.from);
  };
  for (size_t kept = 0; kept <= events_.size(); ++kept) {
    CrashState state{"ordered", kept, 0, kept == 0 ? "nothing" : describe(events_[kept - 1]),
                     signatureOf(kept, -1)};
    if (seen.insert(state.signature).second) states.push_back(state);
  }
  for (size_t j = 0; j < events_.size(); ++j) {
    const Event& event = events_[j];
    if (!isNameChange(event)) continue;
    std::set<std::string> folders = {parentOf(event.path)};
    if (event.kind == "rename") folders.insert(parentOf(event.from));
    // The first event after which every folder of the change is synced.
    size_t durable = events_.size();
    std::set<std::string> unsynced = folders;
    for (size_t d = j + 1; d < events_.size(); ++d) {
      if (events_[d].kind == "syncfs") unsynced.clear();
      if (events_[d].kind == "fsyncdir") unsynced.erase(events_[d].path);
      if (unsynced.empty()) {
        durable = d;
        break;
      }
    }
    // Lost at the crash points until then (kept = j + 1 would be the ordered state before it).
    for (size_t kept = j + 2; kept <= durable; ++kept) {
      if (points == LossPoints::PhaseEnds && kept != j + 2 && kept != durable &&
          !endsPhase(events_[kept - 1])) {
        continue;
      }
      CrashState state{"POSIX", kept, static_cast<long long>(j), describe(event),
                       signatureOf(kept, static_cast<long long>(j))};
      if (seen.insert(state.signature).second) states.push_back(state);
    }
  }
  return states;
}

bool CrashReplay::endsPhase(const Event& event) const {
  if (event.kind == "syncfs") return true;
  if (event.kind == "rename")
    return event.path.rfind("registry/", 0) == 0 || event.path == kFirewallStore;
  if (event.kind != "fsync") return false;
  // A journal: "tninstall-run-" and its id in the folder of runs, no "-<n>" of a run's file.
  const std::string journals = std::string(kRunsFolder) + "/" + kJournalPrefix;
  return event.path.rfind(journals, 0) == 0 &&
         event.path.find('-', journals.size()) == std::string::npos;
}

void CrashReplay::build(const CrashState& state, const std::string& root) const {
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::create_directories(root);
  std::vector<std::pair<std::string, Entry>> names;
  std::vector<std::string> contents;
  replay(state.kept, state.model == "POSIX" ? state.lost : -1, &names, &contents);
  // Made in the order the run made them (their nodes'), as the disk gives each its birth time: a
  // roll-back takes away only what was made after the stopped run's journal.
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return a.second.node < b.second.node; });
  for (const auto& [path, entry] : names) {
    const fs::path target = fs::path(root) / path;
    if (entry.folder) {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    const std::string& source = contents[size_t(entry.node)];
    if (source.rfind("before:", 0) == 0) {
      fs::copy_file(fs::path(rootBefore_) / source.substr(7), target,
                    fs::copy_options::overwrite_existing);
    } else if (source.rfind("blob:", 0) == 0 &&
               fs::exists(fs::path(traceFolder_) / source.substr(5))) {
      fs::copy_file(fs::path(traceFolder_) / source.substr(5), target,
                    fs::copy_options::overwrite_existing);
    } else {
      std::ofstream(target, std::ios::binary);
    }
  }
  // A name survives with the mode its file or folder was made with. The installer makes its folder
  // of runs and every file in it private to the account (the trace names no modes): the states
  // rebuilt here must have them so, as the disk would.
  const fs::path runs = fs::path(root) / kRunsFolder;
  if (fs::is_directory(runs)) {
    fs::permissions(runs, fs::perms::owner_all, ignored);
    for (const auto& entry : fs::directory_iterator(runs, ignored)) {
      fs::permissions(entry.path(),
                      entry.is_directory() ? fs::perms::owner_all
                                           : fs::perms::owner_read | fs::perms::owner_write,
                      ignored);
    }
  }
}

}  // namespace powercut
