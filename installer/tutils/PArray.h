// Growable array without a table of operations: a count, a growth step, a capacity and the storage.
// A positive step grows the capacity to multiples of the step, and at least by half of what it
// was, so that large arrays grow geometrically.
//
// Every counted slot holds a live element, value-initialised (a default-constructed record, a
// zeroed plain value) when the count first reaches it. Storage reserved beyond that is left raw, so
// that a large reservation writes no memory it does not fill. Shrinking the count keeps the
// elements beyond it until the storage is replaced; growing it again finds them as they were.
// Indexes are not checked: the caller keeps 0 <= i < count.
#pragma once

#include <climits>
#include <memory>
#include <new>
#include <utility>

template <typename T>
class PArray {
 public:
  // An empty array with the given growth step: a step of 1 or more grows to multiples of the step
  // (at least by half the capacity), 0 or less grows exactly at first and then by doubling.
  explicit PArray(int step = 100) { init(step); }

  // n copies of fill. n < 1 gives an empty array without storage.
  PArray(int n, const T& fill, int step) {
    init(step);
    if (n < 1) return;
    reallocate(step >= 1 ? n + step - n % step : n);
    for (int i = 0; i < n; ++i) new (data_ + i) T(fill);
    count_ = live_ = n;
  }

  // Copies the counted elements (texts are shared); the copy has the same step and capacity.
  PArray(const PArray& other) {
    init(other.step_);
    copyFrom(other);
  }
  PArray(PArray&& other) noexcept { takeFrom(other); }
  PArray& operator=(const PArray& other) {
    if (this != &other) {
      clear();
      step_ = other.step_;
      copyFrom(other);
    }
    return *this;
  }
  PArray& operator=(PArray&& other) noexcept {
    if (this != &other) {
      clear();
      takeFrom(other);
    }
    return *this;
  }
  ~PArray() { clear(); }

  // Count 0, the step, no storage (storage held before is freed).
  void init(int step) {
    if (data_) clear();
    count_ = 0;
    step_ = step;
    capacity_ = 0;
    live_ = 0;
    data_ = nullptr;
  }

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  int growthStep() const { return step_; }
  T& at(int i) { return data_[i]; }
  const T& at(int i) const { return data_[i]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + (count_ > 0 ? count_ : 0); }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + (count_ > 0 ? count_ : 0); }

  // Sets the count to n, growing the storage first when n exceeds the capacity (to exactly n when
  // asked, else by the growth rule). Shrinking keeps the capacity and the elements beyond the
  // count.
  void resize(int n, bool exact = false) {
    if (n > capacity_) reallocate(grownCapacity(n, exact));
    for (; live_ < n; ++live_) new (data_ + live_) T();
    count_ = n;
  }

  // Grows the storage to at least n slots at once (the counted elements move over, the new slots
  // stay raw until the count reaches them); the count stays.
  void reserve(int n) {
    if (n > capacity_) reallocate(n);
  }

  // Adds one element at the end and returns it for the caller to fill.
  T& appendSlot() {
    resize(count_ + 1, false);
    return data_[count_ - 1];
  }

  // Adds a copy of value at the end.
  void append(const T& value) {
    T copy(value);  // value may live in this array's storage, which the growth frees
    appendSlot() = std::move(copy);
  }

  // Moves value to the end: a fresh slot is made from it rather than made empty and then assigned.
  void append(T&& value) {
    T moved(std::move(value));  // value may live in this array's storage, which the growth frees
    const int n = (count_ > 0 ? count_ : 0) + 1;
    if (n > capacity_) reallocate(grownCapacity(n, false));
    if (live_ < n) {
      new (data_ + n - 1) T(std::move(moved));
      live_ = n;
    } else {
      data_[n - 1] = std::move(moved);
    }
    count_ = n;
  }

  // Makes a new element at the end from the arguments, in its slot: no empty element is made
  // first and no temporary moved in. The arguments may refer to elements of this array (the new
  // element is made before the old storage goes). Returns the new element.
  template <typename... Args>
  T& emplace(Args&&... args) {
    const int n = (count_ > 0 ? count_ : 0) + 1;
    if (n > capacity_) {
      const int capacity = grownCapacity(n, false);
      T* fresh = allocate(capacity);
      new (fresh + n - 1) T(std::forward<Args>(args)...);
      for (int i = 0; i < n - 1; ++i) new (fresh + i) T(std::move(data_[i]));
      release(data_, live_, capacity_);
      data_ = fresh;
      live_ = n;
      capacity_ = capacity;
    } else if (live_ < n) {
      new (data_ + n - 1) T(std::forward<Args>(args)...);
      live_ = n;
    } else {
      data_[n - 1] = T(std::forward<Args>(args)...);
    }
    count_ = n;
    return data_[n - 1];
  }

  // Count and capacity 0; every live slot destroyed and the storage freed.
  void clear() {
    release(data_, live_, capacity_);
    data_ = nullptr;
    count_ = 0;
    live_ = 0;
    capacity_ = 0;
  }
  // The same as clear.
  void freeStorage() { clear(); }

  // Exchanges count, step, capacity and storage with another array; no element is copied.
  void swap(PArray& other) noexcept {
    std::swap(count_, other.count_);
    std::swap(step_, other.step_);
    std::swap(capacity_, other.capacity_);
    std::swap(live_, other.live_);
    std::swap(data_, other.data_);
  }

 private:
  int grownCapacity(int n, bool exact) const {
    if (exact) return n;
    if (step_ >= 1) {
      // Multiples of the step, and at least half as much again as the capacity reached, so that
      // appending many elements copies each a bounded number of times.
      long long c = static_cast<long long>(n) + step_ - n % step_;
      const long long atLeast = capacity_ + capacity_ / 2;
      if (c < atLeast) c = atLeast % step_ == 0 ? atLeast : atLeast + step_ - atLeast % step_;
      return c > INT_MAX ? INT_MAX : static_cast<int>(c);
    }
    if (capacity_ >= 1) {
      long long c = capacity_;
      while (c < n) c *= 2;
      return static_cast<int>(c);
    }
    return n;
  }

  // Raw storage of `capacity` slots, none live.
  static T* allocate(int capacity) {
    return std::allocator<T>().allocate(static_cast<size_t>(capacity));
  }

  // Destroys the first `live` slots of storage of `capacity` slots and frees it.
  static void release(T* storage, int live, int capacity) {
    if (!storage) return;
    for (int i = 0; i < live; ++i) storage[i].~T();
    std::allocator<T>().deallocate(storage, static_cast<size_t>(capacity));
  }

  // New storage of `capacity` slots; the counted elements move over, the rest stays raw.
  void reallocate(int capacity) {
    T* fresh = allocate(capacity);
    const int moved = count_ > 0 ? count_ : 0;
    for (int i = 0; i < moved; ++i) new (fresh + i) T(std::move(data_[i]));
    release(data_, live_, capacity_);
    data_ = fresh;
    live_ = moved;
    capacity_ = capacity;
  }

  void copyFrom(const PArray& other) {
    const int n = other.count_ > 0 ? other.count_ : 0;
    if (other.capacity_ > 0) {
      data_ = allocate(other.capacity_);
      capacity_ = other.capacity_;
      for (; live_ < n; ++live_) new (data_ + live_) T(other.data_[live_]);
    }
    count_ = n;
  }

  void takeFrom(PArray& other) {
    count_ = other.count_;
    step_ = other.step_;
    capacity_ = other.capacity_;
    live_ = other.live_;
    data_ = other.data_;
    other.count_ = 0;
    other.capacity_ = 0;
    other.live_ = 0;
    other.data_ = nullptr;
  }

  int count_ = 0;
  int step_ = 100;
  int capacity_ = 0;
  int live_ = 0;  // slots [0, live_) hold elements; live_ >= count_
  T* data_ = nullptr;
};
