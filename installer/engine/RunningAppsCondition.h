// The run-time condition of a "RunningApps" dialog: it holds while none of its programs runs.
//
// All RunningApps dialogs of a process share one condition (sharedRunningAppsCondition); every
// activation of such a dialog fills its list anew from the dialog's TestApp elements.
#pragma once

#include <cstdint>

#include "engine/DlgCondition.h"
#include "tutils/CharString.h"
#include "tutils/PArray.h"

class RunningAppsCondition : public DlgCondition {
 public:
  // Bits of Entry::flags.
  enum : uint8_t {
    kListed = 1,   // the name is in the front end's list
    kRunning = 2,  // the last test found the program running
  };
  struct Entry {
    TUtils::CharString name;       // executable file name
    TUtils::CharString directory;  // folder it must run from; null: any folder
    uint8_t flags = 0;

    Entry() = default;
    Entry(const char* name, const char* directory) : name(name), directory(directory) {}
  };

  RunningAppsCondition() : entries_(100) {}

  // 1 when no program of the list runs (also without an engine or a front end), else 0. When the
  // set of running programs changed since the last test, the front end's log list is redrawn with
  // the names of those running.
  int evaluate(InstallExchangeInfo* engine, InstallerUI* ui) override;

  // Empties the list (the listed bits go with the entries).
  void clear() { entries_.clear(); }
  void add(const char* name, const char* directory) { entries_.append(Entry(name, directory)); }
  const PArray<Entry>& entries() const { return entries_; }

 private:
  PArray<Entry> entries_;
};

// The holder shared by every RunningApps dialog of the process: empty at start, filled at the first
// RunningApps activation, released when the program ends.
DlgConditionRef& sharedRunningAppsCondition();
