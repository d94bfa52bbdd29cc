/*
 * Turns the steps of an installation into lines of the action log, each a kind word and its fields
 * with TABs between them. The writers of text fields pass them to checkFields first and hand the
 * line to the sink when the chain comes back empty, so a refused record leaves no partial line.
 * Records of one shape share writeKindAndRecord, writeThreeFields or writeDigestRecord; the others
 * format their own line. Nothing is remembered between calls: the order of the records is the
 * caller's to keep.
 */
#include "actions/logs/ActionLogWriter.h"

#include <cstring>
#include <initializer_list>

#include "actions/logs/ActionLogWords.h"
#include "tutils/PFileConsole.h"

namespace {

const char kTab = '\t';
const char kTag[] = "ActionLog";

// One text to check and the name the error message gives it; both pointers are borrowed for the
// call.
struct Field {
  const char* name;
  const char* text;
};

const char* orEmpty(const char* text) { return text ? text : ""; }

// The empty chain when no field holds a CR or LF; else one entry naming the first such field.
TUtils::ErrorChain checkFields(const char* kind, std::initializer_list<Field> fields) {
  for (const Field& field : fields) {
    // A null text passes, since orEmpty writes it as an empty field. A TAB passes too, which
    // records made of several joined fields rely on.
    if (field.text && std::strpbrk(field.text, "\r\n")) {
      return TUtils::ErrorChain::make(kTag, TUtils::kErrWritingFile,
                                      "The %s of a %s record holds a line break; the action log "
                                      "cannot record it",
                                      field.name, kind);
    }
  }
  return TUtils::ErrorChain();
}

// The record comes with its own fields already joined by TABs, so just the kind word goes before
// it: kind ENV with the record NONE gives ENV, TAB, NONE.
TUtils::ErrorChain writeKindAndRecord(PConsole& sink, ActionLogWord kind, const char* record) {
  TUtils::ErrorChain error = checkFields(actionLogWord(kind), {{"record", record}});
  if (error.isEmpty()) sink.logLineUncut("%s%c%s", actionLogWord(kind), kTab, orEmpty(record));
  return error;
}

// fieldName goes into the error message alone. A null text still gets its TAB, so the number of
// fields stays the same.
TUtils::ErrorChain writeThreeFields(PConsole& sink, ActionLogWord kind, ActionLogWord word,
                                    const char* fieldName, const char* text) {
  TUtils::ErrorChain error = checkFields(actionLogWord(kind), {{fieldName, text}});
  if (error.isEmpty()) {
    sink.logLineUncut("%s%c%s%c%s", actionLogWord(kind), kTab, actionLogWord(word), kTab,
                      orEmpty(text));
  }
  return error;
}

// The word TAB a digest; refused (with `missing`) when there is no digest.
TUtils::ErrorChain writeDigestRecord(PConsole& sink, ActionLogWord word, const std::string& digest,
                                     const char* missing) {
  // Tested before the sink is touched, so no digest record goes out without its digest.
  if (digest.empty()) return TUtils::ErrorChain::make(kTag, TUtils::kErrWritingFile, missing);
  sink.logLineUncut("%s%c%s", actionLogWord(word), kTab, digest.c_str());
  return TUtils::ErrorChain();
}

}  // namespace

// The flags are cleared before the open, so the very first line has no prefix; a prefix would
// stand where the reader expects the kind word.
int openActionLogSink(PFileConsole& sink, const char* path, int mode) {
  sink.prefixFlags = 0;
  return sink.open(path, mode);
}

TUtils::ErrorChain writeLogFormatRecord(PConsole& sink) {
  sink.logLineUncut("%s%c%d", actionLogWord(kWordLogFormat), kTab, kActionLogFormatVersion);
  return TUtils::ErrorChain();
}

TUtils::ErrorChain writeBackupDigestRecord(PConsole& sink, const std::string& digest) {
  return writeDigestRecord(sink, kWordBackupDigest, digest,
                           "The backup file has no table of digests to name");
}

TUtils::ErrorChain writeLogEndRecord(PConsole& sink, const std::string& digest) {
  return writeDigestRecord(sink, kWordLogEnd, digest,
                           "The action log cannot be read back for its end record");
}

TUtils::ErrorChain writeFileRecord(PConsole& sink, bool over, const char* path) {
  return writeThreeFields(sink, kWordFile, over ? kWordOver : kWordCreate, "path", path);
}

TUtils::ErrorChain writeDirRecord(PConsole& sink, int levels, const char* folder) {
  TUtils::ErrorChain error = checkFields(actionLogWord(kWordDir), {{"folder", folder}});
  if (error.isEmpty()) {
    sink.logLineUncut("%s%c%d%c%s", actionLogWord(kWordDir), kTab, levels, kTab, orEmpty(folder));
  }
  return error;
}

TUtils::ErrorChain writeExistedRecord(PConsole& sink, const char* path) {
  return writeKindAndRecord(sink, kWordExisted, path);
}

TUtils::ErrorChain writeShortcutRecord(PConsole& sink, const char* linkPath) {
  return writeThreeFields(sink, kWordShortcut, kWordCreate, "link path", linkPath);
}

TUtils::ErrorChain writeModifyFileRecord(PConsole& sink, const char* record) {
  return writeKindAndRecord(sink, kWordModifyFile, record);
}

TUtils::ErrorChain writeEnvRecord(PConsole& sink, const char* record) {
  return writeKindAndRecord(sink, kWordEnv, record);
}

TUtils::ErrorChain writeIniRecord(PConsole& sink, const char* record) {
  return writeKindAndRecord(sink, kWordIni, record);
}

// Port 8080 with protocols TCP and the name Web gives FIREWALL, PORT, 8080, TCP, Web. The name
// stands last, so a TAB inside it shifts no other field.
TUtils::ErrorChain writeFirewallPortRecord(PConsole& sink, long port, const char* protocols,
                                           const char* name) {
  TUtils::ErrorChain error =
      checkFields("FIREWALL PORT", {{"protocols", protocols}, {"rule name", name}});
  if (error.isEmpty()) {
    sink.logLineUncut("%s%c%s%c%ld%c%s%c%s", actionLogWord(kWordFirewall), kTab,
                      actionLogWord(kWordPort), kTab, port, kTab, orEmpty(protocols), kTab,
                      orEmpty(name));
  }
  return error;
}

TUtils::ErrorChain writeFirewallAppRecord(PConsole& sink, const char* programPath) {
  return writeThreeFields(sink, kWordFirewall, kWordApp, "program path", programPath);
}

TUtils::ErrorChain writeRegKeyRecord(PConsole& sink, int levels, const char* root,
                                     const char* keyPath) {
  TUtils::ErrorChain error =
      checkFields(actionLogWord(kWordRegKey), {{"root", root}, {"key path", keyPath}});
  if (error.isEmpty()) {
    sink.logLineUncut("%s%c%d%c%s%c%s", actionLogWord(kWordRegKey), kTab, levels, kTab,
                      orEmpty(root), kTab, orEmpty(keyPath));
  }
  return error;
}

TUtils::ErrorChain writeRegValRecord(PConsole& sink, const char* root, const char* keyPath,
                                     const char* valueName) {
  TUtils::ErrorChain error =
      checkFields(actionLogWord(kWordRegVal),
                  {{"root", root}, {"key path", keyPath}, {"value name", valueName}});
  if (error.isEmpty()) {
    // An empty or null value name leaves the line ending in the TAB after the key path; that is
    // the record of the key's default value.
    sink.logLineUncut("%s%c%s%c%s%c%s", actionLogWord(kWordRegVal), kTab, orEmpty(root), kTab,
                      orEmpty(keyPath), kTab, orEmpty(valueName));
  }
  return error;
}
