/*
 * Joins the parts as given; neither is checked or normalized.
 */
#include "pim/LibraryPath.h"

namespace pim {

std::string libraryPath(const std::string& folder, const std::string& baseName) {
  return folder + "/" + baseName + ".dll";
}

}  // namespace pim
