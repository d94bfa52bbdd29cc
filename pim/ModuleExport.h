// Marks the classes whose members the module file exports (pim.map names them); everything else
// of the module stays hidden.
#pragma once

#define PIM_EXPORTED __attribute__((visibility("default")))
