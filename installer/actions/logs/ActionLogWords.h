// The action log's vocabulary: the kind words that begin its lines and the words inside records,
// as one table. Kind words compare case-sensitively, over the word's length (a line beginning "DIR"
// is of kind DIR).
#pragma once

#include <cstring>
#include <string>

enum ActionLogWord {
  kWordFile,
  kWordDir,
  kWordShortcut,
  kWordNumVars,
  kWordModifyFile,
  kWordEnv,
  kWordIni,
  kWordFirewall,
  kWordRegKey,
  kWordRegVal,
  kWordCreate,
  kWordOver,
  kWordApp,
  kWordPort,
  kWordVar,
  kWordAddAfter,
  kWordReplace,
  kWordAdd,
  kWordNone,
  kWordExisted,
  kWordLogFormat,
  kWordLogEnd,
  kWordBackupDigest,
  kActionLogWordCount
};

// "FILE", "DIR", "SHORTCUT", "NUMVARS", "MODIFYFILE", "ENV", "INI", "FIREWALL", "REGKEY",
// "REGVAL", "CREATE", "OVER", "APP", "PORT", "VAR", "ADDAFTER", "REPLACE", "ADD", "NONE",
// "EXISTED" (a line of its own, which readers that do not know it pass over as they pass over any
// other unknown line), and the two lines that tell a whole log from one cut short, passed over the
// same way: "LOGFORMAT" TAB version (the third line, right after the two header lines) and
// "LOGEND" (the last line of a log written to its end); and "BACKUPDIGEST" TAB digest, the digest
// of the backup file's table of digests (BackupFileDigests.h), written before the end record.
extern const char* const kActionLogWords[kActionLogWordCount];

inline const char* actionLogWord(ActionLogWord word) { return kActionLogWords[word]; }

// Whether a text (a line, a field) begins with the word: kind and record words compare
// case-sensitively over the word's length.
inline bool beginsWithWord(const char* text, ActionLogWord word) {
  const char* const expected = kActionLogWords[word];
  return std::strncmp(text, expected, std::strlen(expected)) == 0;
}
inline bool beginsWithWord(const std::string& text, ActionLogWord word) {
  return beginsWithWord(text.c_str(), word);
}
