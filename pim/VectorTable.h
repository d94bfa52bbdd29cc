// Tarn::VectorTable: a Ruby object wrapping a growable array of vectors of three 32-bit floats
// (VectorTableRecord). Methods: initialize, setVector(index, x, y, z), appendVector(x, y, z),
// setCount(n) (room only), empty?, dup (a new Tarn::VectorTable, whatever the receiver's class,
// holding a copy). There is no size. Float arguments are converted by Ruby and stored as 32-bit
// floats; setVector with an index outside the entries raises IndexError. Every method of an object
// without its record raises ArgumentError "invalid self".
#pragma once

#include "pim/RubyApi.h"
#include "pim/TableRecords.h"

namespace pim {

void defineVectorTableClass(VALUE tarn);

VALUE vectorTableClass();

// The record of a Tarn::VectorTable (a kind of the class); ArgumentError "invalid self" otherwise.
VectorTableRecord& vectorTableRecord(VALUE table);

// A new Tarn::VectorTable holding a copy of the table's entries (ArgumentError "invalid self" for
// anything but a Tarn::VectorTable).
VALUE duplicateVectorTable(VALUE table);

}  // namespace pim
