// Growable array of plain values (ints, pointers) with a table of operations. Grows by a fixed
// step, or by half the capacity once that is more, so that long lists grow geometrically; slots
// that growth adds read 0 until they are written.
#pragma once

#include <climits>
#include <cstring>
#include <type_traits>

template <typename T>
class PList {
  static_assert(std::is_trivially_copyable<T>::value, "PList holds plain values");

 public:
  // An empty list growing by `step` slots (at least 1).
  explicit PList(int step = 5) : step_(step < 1 ? 1 : step) {}
  PList(const PList&) = delete;
  PList& operator=(const PList&) = delete;

  // Frees the storage; count and capacity 0.
  virtual ~PList() {
    delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
    count_ = 0;
  }

  virtual T* data() { return data_; }
  virtual int count() { return count_; }

  int capacity() const { return capacity_; }
  // Element i, unchecked.
  T& at(int i) { return data_[i]; }

  // Stores value at the end, growing when the list is full.
  void append(const T& value) {
    T v = value;  // value may live in the storage that growth frees
    if (count_ >= capacity_) {
      const long long grown =
          static_cast<long long>(count_) + (step_ > capacity_ / 2 ? step_ : capacity_ / 2);
      const int capacity = grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
      T* fresh = new T[capacity]();
      if (count_ > 0) std::memcpy(static_cast<void*>(fresh), data_, sizeof(T) * count_);
      delete[] data_;
      data_ = fresh;
      capacity_ = capacity;
    }
    data_[count_++] = v;
  }

 private:
  T* data_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
  int step_;
};
