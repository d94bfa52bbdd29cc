// Which stopped run, set aside because it could not be recovered, a file belongs to: so that a
// command given one of that run's files can tell the user what became of the run, rather than
// only that no registration names the file.
#pragma once

#include <string>

struct SetAsideRun {
  std::string journal;  // the set-aside journal's Windows path; "" when the file is no such run's
  std::string log;      // the run's action log where it is now ("" when none is there)
};

// The set-aside journal ("tninstall-run-XXXXXX.kept", RunJournal.h) whose run the file at path (a
// Windows path) belongs to: a file of the run in the folder of runs (named after its id), or a file
// an entry of the journal names (the log and backup file at their places); with the run's action
// log (at the place its "FINAL" entry names, else its temporary one), when it is there. The journal
// is only read here: nothing is done from it, and one larger than a journal can grow is not read.
SetAsideRun setAsideRunOf(const std::string& path);
