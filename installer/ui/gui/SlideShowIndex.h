// The picture a slide show shows: rand() modulo the count, never the previous picture again when
// there is a choice.
//
// The C runtime's generator is seeded once per process with the current time. One process-wide
// previous index (-1 at first) is shared by every slide show: when a new index equals it and the
// count is above 1, indexes are drawn again until they differ.
#pragma once

// The next index for a slide show of count pictures (count ≥ 1).
int nextSlideShowIndex(int count);
// Forgets the previous index (tests).
void resetSlideShowIndex();
