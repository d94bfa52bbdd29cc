// Whether another living run of the installer works on a product: two runs that change one
// product at once (an installation committing while an uninstallation copies the log it is about
// to replay) leave it half of each. A run looks once its own journal is made, so that of two runs
// starting together at least one sees the other.
#pragma once

#include <string>

// True when a living process holds a journal of the product's runs (RunJournal.h) other than the
// one at ownJournalPath (a Windows path; may be empty) and other than the relaunch whose id is
// parentRelaunchId (the run that started this one; may be empty).
bool livingRunOf(const std::string& product, const std::string& ownJournalPath,
                 const std::string& parentRelaunchId);

// The reason a run refused by another living run of the product gives: "ERROR: Another run of the
// installer for <product> is in progress; try again once it has ended".
std::string anotherRunReason(const std::string& product);

// The id of the relaunch whose action-log copy is at logPath (RelaunchCopies.h); empty when the
// path is no such copy.
std::string relaunchIdOf(const std::string& logPath);
