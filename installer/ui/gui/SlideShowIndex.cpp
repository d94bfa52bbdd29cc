/*
 * Draws random picture indexes, keeping the last one between calls.
 */
#include "ui/gui/SlideShowIndex.h"

#include <ctime>

#include "plat/CrtRand.h"

namespace {

bool g_seeded = false;
int g_previous = -1;

int draw(int count) { return plat::crtRand() % count; }

}  // namespace

int nextSlideShowIndex(int count) {
  if (!g_seeded) {
    plat::crtSrand(static_cast<unsigned>(std::time(nullptr)));
    g_seeded = true;
  }
  int index = draw(count);
  // With a count of 1 each draw gives 0, so without this test the loop would not end from the
  // second call on.
  if (g_previous != -1 && count > 1) {
    while (index == g_previous) index = draw(count);
  }
  g_previous = index;
  return index;
}

void resetSlideShowIndex() { g_previous = -1; }
