// Tarn::IntTable: a Ruby object wrapping a growable array of signed 32-bit integers
// (IntTableRecord). Methods: initialize, setInt(index, value), appendInt(value), setCount(n) (room
// only), size, empty?. Integer arguments are converted by Ruby and cut to 32 bits; setInt with an
// index outside the entries raises IndexError. Every method of an object without its record raises
// ArgumentError "invalid self".
#pragma once

#include "pim/RubyApi.h"
#include "pim/TableRecords.h"

namespace pim {

// Defines the class under Tarn (module setup, Ruby thread).
void defineIntTableClass(VALUE tarn);

// The class (after defineIntTableClass).
VALUE intTableClass();

// The record of a Tarn::IntTable (a kind of the class); ArgumentError "invalid self" otherwise.
IntTableRecord& intTableRecord(VALUE table);

}  // namespace pim
