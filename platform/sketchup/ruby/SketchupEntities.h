// The Sketchup classes of the stand-in host over the model of the C API (../README.md). Each object
// wraps, as its native data, the pointer of the C API reference of the same entity; one Ruby
// object stands for each record and lives as long as the process, as its model does.
#pragma once

#include <ruby.h>

namespace sketchup {

// Defines Sketchup.open_file, Sketchup.active_model and the classes Model, Entities,
// ComponentDefinition, ComponentInstance, Face, Material, Texture and Image under Sketchup.
void defineSketchupEntities(VALUE sketchupModule);

}  // namespace sketchup
