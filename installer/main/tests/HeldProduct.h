// A product whose installation holds in its copy step until a test lets it go: its script runs
// hold_until_file (programs/HoldUntilFile.cpp) from the copy step, after its two files are in
// place.
#pragma once

#include <string>

// The product's script; holdPath is the host path hold_until_file is run with ("<holdPath>.started"
// appears when the step holds, "<holdPath>.go" lets it go on).
std::string heldProductScript(const std::string& holdPath);

// Writes the product into the folder given and packs it into an installer at setupPath.
bool packHeldProduct(const std::string& folder, const std::string& holdPath,
                     const std::string& setupPath);
