// Reference-counted arrays of bytes: a RefBuffer is one share of an array whose RefCounter counts
// the shares. Counts are plain integers; the shares of one array belong to one thread at a time.
#pragma once

namespace TUtils {

// Allocator and share count of one array.
template <typename T>
struct RefCounter {
  int refCount = 1;

  RefCounter() = default;
  RefCounter(const RefCounter&) = delete;
  RefCounter& operator=(const RefCounter&) = delete;

  // A new array of n elements (contents not initialised).
  virtual T* alloc(int n);
  // Deletes an array made by alloc.
  virtual void free(T* p);
  // Deletes the counter itself.
  virtual void destroy();

 protected:
  virtual ~RefCounter();
};

// The counters exist for char and unsigned char arrays (defined in RefBuffer.cpp).
extern template struct RefCounter<char>;
extern template struct RefCounter<unsigned char>;

// One share of a counted array: data, its counter (null when empty) and its size in elements.
// A RefBuffer releases its share when it is destroyed; copying one adds a share.
template <typename T>
struct RefBuffer {
  T* data = nullptr;
  RefCounter<T>* counter = nullptr;
  int size = 0;

  RefBuffer() = default;
  RefBuffer(const RefBuffer& other) { assign(other); }
  RefBuffer& operator=(const RefBuffer& other) {
    if (this != &other) assign(other);
    return *this;
  }
  ~RefBuffer() { release(); }

  // A new array of n elements with a counter of 1. A share held before is released first.
  T* allocate(int n) {
    release();
    size = n;
    counter = new RefCounter<T>();
    data = counter->alloc(n);
    return data;
  }

  // Drops this share: the array and its counter are freed with the last share. Afterwards the
  // record is empty in every case.
  void release() {
    if (counter) {
      if (--counter->refCount <= 0) {
        counter->free(data);
        counter->destroy();
      }
    }
    data = nullptr;
    counter = nullptr;
    size = 0;
  }

  // Releases this share and takes a share of the other's array.
  void assign(const RefBuffer& other) {
    if (this == &other) return;
    // Take the new share before dropping the old one, in case both refer to one array.
    RefCounter<T>* c = other.counter;
    T* d = other.data;
    int n = other.size;
    if (c) ++c->refCount;
    release();
    data = d;
    counter = c;
    size = n;
  }
};

}  // namespace TUtils

using TUtils::RefBuffer;
