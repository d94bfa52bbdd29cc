/*
 * Pairs new[] with delete[] for counted arrays and instantiates both element types here, where the
 * template bodies are visible.
 */
#include "tutils/RefBuffer.h"

namespace TUtils {

template <typename T>
T* RefCounter<T>::alloc(int n) {
  return new T[n > 0 ? n : 0];
}

template <typename T>
void RefCounter<T>::free(T* p) {
  delete[] p;
}

template <typename T>
void RefCounter<T>::destroy() {
  delete this;
}

template <typename T>
RefCounter<T>::~RefCounter() = default;

template struct RefCounter<char>;
template struct RefCounter<unsigned char>;

}  // namespace TUtils
