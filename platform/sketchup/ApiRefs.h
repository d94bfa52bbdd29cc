// How the stand-in's C API turns references into model records and back.
#pragma once

#include "SketchUpAPI.h"
#include "SketchupModel.h"

namespace sketchup {

template <typename T, typename Ref>
T* recordOf(Ref ref) {
  return static_cast<T*>(ref.ptr);
}

template <typename Ref, typename T>
Ref refOf(T* record) {
  Ref ref;
  ref.ptr = record;
  return ref;
}

// Copies up to capacity items of a list into out; count receives the number copied.
template <typename Ref, typename List, typename Get>
SUResult copyRefs(const List& list, size_t capacity, Ref out[], size_t* count, Get get) {
  if (!count || (capacity > 0 && !out)) return SU_ERROR_NULL_POINTER_OUTPUT;
  size_t n = 0;
  for (const auto& item : list) {
    if (n == capacity) break;
    out[n++] = refOf<Ref>(get(item));
  }
  *count = n;
  return SU_ERROR_NONE;
}

}  // namespace sketchup
