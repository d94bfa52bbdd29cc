// Walking the TAB-separated fields of an action-log record in place.
#pragma once

// Ends the field under the cursor at its first TAB (writing a NUL there) and moves the cursor to
// the first character after the run of TABs that starts there. Without a TAB the cursor moves to
// the text's end. A null cursor or text is left alone.
void cutAtTab(char** cursor);
