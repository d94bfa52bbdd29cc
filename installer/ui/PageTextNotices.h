// What a page shows of a dialog text (a licence, notes) that its reader cannot read whole: the part
// that could be read, then a line saying that the rest cannot be shown; or, for a text that cannot
// be read at all (missing from the payload, refused by its reader), a line saying so. A text is
// never left out without a word, so that nobody is asked to accept a licence they were not shown.
#pragma once

// After the part of a text that could be read.
extern const char kTextRestNotShown[];
// In place of a text that cannot be read at all.
extern const char kTextNotShown[];
