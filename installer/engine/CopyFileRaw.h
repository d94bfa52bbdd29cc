// Copying a file byte for byte in 1024-byte blocks ("rb" to "wb").
#pragma once

// 1 when both files opened, whether or not every byte was copied; 0 when the source or the
// destination cannot be opened. Kept for callers that only need the attempt; whoever relies on the
// copy uses copyFileChecked.
int copyFileRaw(const char* source, const char* destination);

// 1 only when every byte was read and written and the destination was closed without an error; 0
// otherwise (a destination that was opened may then hold part of the source). Installer::copyFile.
int copyFileChecked(const char* source, const char* destination);

// Copies the file over a destination that must never be seen half written: the copy goes to a new
// file beside it (synced) that takes its place only when whole (TUtils::FileReplacement). 1 when
// the destination holds the whole copy; 0 leaves the destination as it was.
int copyFileReplacing(const char* source, const char* destination);
