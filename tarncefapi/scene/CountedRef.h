// Counted references to plugin records and containers. The count lives in the object itself
// (addRef/release, changed atomically); releasing the last reference destroys the object.
#pragma once

#include <utility>

namespace TarnCef {

template <class T>
class CountedRef {
 public:
  CountedRef() = default;
  CountedRef(T* object)
      : object_(object)  // NOLINT: implicit, like a pointer
  {
    if (object_) object_->addRef();
  }
  CountedRef(const CountedRef& other) : CountedRef(other.object_) {}
  CountedRef(CountedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
  CountedRef(const CountedRef<U>& other) : CountedRef(other.get()) {}
  ~CountedRef() { reset(); }

  // The new object gains its reference before the old one loses its own, so assigning the
  // object a slot already holds is safe.
  CountedRef& operator=(T* object) {
    if (object) object->addRef();
    T* old = std::exchange(object_, object);
    if (old) old->release();
    return *this;
  }
  CountedRef& operator=(const CountedRef& other) { return *this = other.object_; }
  CountedRef& operator=(CountedRef&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
      if (old) old->release();
    }
    return *this;
  }

  void reset() {
    T* old = std::exchange(object_, nullptr);
    if (old) old->release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  friend bool operator==(const CountedRef& a, const CountedRef& b) {
    return a.object_ == b.object_;
  }
  friend bool operator!=(const CountedRef& a, const CountedRef& b) {
    return a.object_ != b.object_;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace TarnCef
