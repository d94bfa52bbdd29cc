// Reading and editing INI files as plain text, line by line.
//
// A line whose first byte is ';' is a comment. A line whose first byte is '[' and that holds a ']'
// is a section header naming the text up to the first ']'; a '[' line without ']' is neither header
// nor key. Any other line holding '=' is a key line: the key is everything before the first '=',
// the value everything after it; nothing is trimmed. Key lines before the first header belong to
// the section with the empty name. Other lines are carried along unchanged.
//
// Letter case: the reader and the writer match section and key names ignoring ASCII case, as the
// Windows profile functions do; where a name occurs more than once, the first line counts.
#pragma once

#include <string>

namespace TUtils {

// Reads from the INI file at a UTF-8 Windows path into a buffer of `size` bytes:
// - section and key given: the key's value, or `defaultValue` when the key is missing (and a
// default
//   is given); the result is its length + 1.
// - section given, key null: the section's key names, each followed by a NUL;
// - section null: all section names, each followed by a NUL.
// Lists end with one more NUL, which the result does not count. Copies are cut so that the buffer
// never overflows. 0 when nothing was found (the buffer then holds the empty text), and 0 with the
// buffer untouched when the file cannot be read.
int readIniValue(const char* path, const char* section, const char* key, const char* defaultValue,
                 char* buffer, int size);

// Edits the INI file at a UTF-8 Windows path (created when missing):
// - key null: removes every header of the section and every key line in it;
// - key and value: sets the key, replacing its first line in the section or adding a line after the
//   section's last key line (a missing section gets its header at the end of the file);
// - key, value and beforeKey: removes the key's lines in the section and adds one line before the
//   line of beforeKey (where a new key goes when beforeKey is not in the section);
// - key alone: removes the key's first line in the section;
// - key and beforeKey without value: removes every line of the key in the section.
// The file is rewritten whole with CR LF line ends through a new file that replaces it in one step
// (keeping its permission bits). True when it was written; false when the path is null, the
// existing file cannot be read, or the new file cannot be written or put in place. After a failure
// the file is unchanged, and the system's reason is the thread's last error (plat::lastError).
// Whether the section holds the key, with its whole value (as stored: nothing trimmed) in *value
// (may be null; emptied first). False also when the file cannot be read.
bool findIniValue(const char* path, const char* section, const char* key, std::string* value);

// Reads a key as the Windows function GetPrivateProfileString does, into a growing text: the value
// without the blanks around it and without one pair of double or single quotes enclosing it. True
// when the key is present (also with an empty value); otherwise *value is the default (null: "")
// without its trailing blanks.
bool getPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                             std::string* value, const char* path);

bool writeIniValue(const char* path, const char* section, const char* key, const char* value,
                   const char* beforeKey);

}  // namespace TUtils
