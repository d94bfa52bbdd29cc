// Tarn.parse_model and Tarn.parse_definition: the geometry of a SketchUp model into
// Tarn::BaseMeshTemplate objects, one per component definition and one ("Model") for the model's
// own entities.
//
// Faces are read through the C API on worker threads (ModelWorkers.h), except for the definitions
// that hold, directly or through nested instances, an instance of a component that cuts openings
// (the cutting hosts), and for the model's own entities when such an instance lies directly in the
// model: these are read through SketchUp's Ruby API on the calling (Ruby) thread, while the workers
// run. The calling thread never leaves a call while a worker runs; a Ruby error of its own reading
// is raised after every worker has finished.
#pragma once

#include "pim/RubyApi.h"

#include <cstddef>

namespace pim {

// Tarn.parse_model(model): Hash of definition entity id => template, and "Model" => the template of
// the model's own entities. StandardError "Expected Sketchup::Model" for anything but exactly a
// Sketchup::Model.
VALUE tarnParseModel(VALUE self, VALUE model);

// Tarn.parse_definition(entity): the template of a Sketchup::ComponentDefinition or of a
// Sketchup::Model's own entities (nil when the collection cannot be had); ArgumentError
// "Expected Sketchup::ComponentDefinition or Sketchup::Model" for anything else.
VALUE tarnParseDefinition(VALUE self, VALUE entity);

// Tarn.parse_model with a given number of workers (at least 1); throws as the module's helpers do
// (RubyBoundary.h).
VALUE parseModelWithWorkers(VALUE model, size_t workers);

// One template of a Sketchup::ComponentDefinition or of a Sketchup::Model's own entities, built on
// the calling (Ruby) thread through SketchUp's Ruby API or the C API; nil when the collection
// cannot be had. ArgumentError "Expected Sketchup::ComponentDefinition or Sketchup::Model" for
// anything else.
VALUE buildTemplate(VALUE entity, bool throughRuby);

}  // namespace pim
