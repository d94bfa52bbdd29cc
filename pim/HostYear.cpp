/*
 * Returns the year the build sets; compilation stops without it.
 */
#include "pim/HostYear.h"

#ifndef PIM_HOST_YEAR
#error "PIM_HOST_YEAR must name the SketchUp year of this module"
#endif

namespace pim {

int hostYear() { return PIM_HOST_YEAR; }

}  // namespace pim
