// Tarn::MaterialTable: the materials of a template, numbered (MaterialTableRecord). Methods:
// initialize (count 0, inherit flag cleared), fetch(front id, back id) -> the Integer index of the
// pair, materials (an Array of count entries: a material, or [front, back] at a double-sided
// index), single_materials (Hash material => index), double_materials (Hash [front, back] =>
// index); ids become materials through materialForId. Every id kept as a key is marked for the
// garbage collector. Methods of an object without its record raise ArgumentError "invalid self".
#pragma once

#include "pim/RubyApi.h"
#include "pim/TableRecords.h"

namespace pim {

void defineMaterialTableClass(VALUE tarn);

VALUE materialTableClass();

// The record of a Tarn::MaterialTable; ArgumentError "invalid self" otherwise.
MaterialTableRecord& materialTableRecord(VALUE table);

// The Array of the materials method.
VALUE materialTableMaterials(VALUE table);

}  // namespace pim
