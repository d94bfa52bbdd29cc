// The year of the SketchUp host this module file is built for (2015, 2016 or 2017), fixed by the
// build (one definition per module file).
#pragma once

namespace pim {

int hostYear();

}  // namespace pim
