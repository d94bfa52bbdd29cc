// The runs that recovery set aside ("tninstall-run-XXXXXX.kept", RunJournal.h) because it could
// not make sense of them, and the saved copies of the user's files they still hold. No run takes a
// kept run over: its saved copies are given back only on the user's word (the command
// -uninstallFile=<the kept journal>, Wini::giveBackKeptRun), and every run of its product says
// what it still holds before its first change, so that an installation over a file the stopped run
// replaced does not pass unnoticed (it saves what the stopped run wrote as if it were the user's).
//
// A kept run's saved copies of the user's files are those of its copy step: its temporary backup
// file (the "BACKUP" entry's), or, once that file was moved to the product's place, the file at the
// place the last "FINAL" entry names while it is the one that entry noted (JournalCheck.h:
// finalPlaceFault). The saved files of an earlier installation the run removed ("SAVED") and the
// logs and backup files it set aside ("ASIDE") are the product's own: they stay in the kept files
// and are not given back from here. A saved copy is given back when its place holds its very
// bytes; it is not while its place holds other bytes, or nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct KeptRun {
  std::string journal;                  // the kept journal (a Windows path)
  std::string product;                  // the product its first line names ("" when damaged)
  std::vector<std::string> backups;     // its backup files of the user's saved files, readable
  std::vector<std::string> unreadable;  // those that cannot be read (their header is damaged)
  // The saved copies not given back: the file the run replaced and the backup file that holds it.
  std::vector<std::pair<std::string, std::string>> notGivenBack;

  bool holdsCopies() const { return !unreadable.empty() || !notGivenBack.empty(); }
};

// Why the path (a Windows path) is not a kept journal whose saved copies this account may give
// back ("" when it is): a kept journal in the installer's own folder of runs, which must be
// private, and a private plain file of this account, as every journal the recovery reads.
std::string keptJournalFault(const std::string& journal);

// The kept run of the journal at that path (a Windows path: a kept journal in the folder of runs,
// isSetAsideJournal), as far as its files can be read.
KeptRun keptRunAt(const std::string& journal);

// The kept runs of the product that still hold saved copies not given back, or files of them that
// cannot be read.
std::vector<KeptRun> keptRunsHoldingCopies(const std::string& product);

// The installer program a user can run again for the product (a Windows path): this program,
// unless it is the copy a relaunch made for the uninstallation (RelaunchCopies.h), which goes when
// it ends; then the program the product's registered uninstall command names, while there is one.
std::string programToRunAgain(const std::string& product);

// What a run of the product tells before its first change about its kept runs that still hold
// saved copies: one line each, naming the files, where their copies are and the command (of the
// program at `program`) that gives them back; "" when there is none.
std::string keptRunsNotice(const std::string& product, const std::string& program);
