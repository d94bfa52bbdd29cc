// The installer's rights probe: may this process write into the Program Files folder?
#pragma once

// Reads the Program Files folder from HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows\CurrentVersion" "ProgramFilesDir" and creates, closes and deletes the
// file "test$$$1234ajgtr.tmp" there. False when the key or value cannot be read or the file cannot
// be created.
bool canWriteProgramFiles();
