// The list of one kind of record of a dialog (its fields, controls, buttons or triggers), and the
// store that holds the lists of the dialogs read from the script.
//
// A list's storage is either a heap block of its own or a slice of the engine's RecordStore: the
// dialogs read from the script take their lists' room from the store, each slice sized by what the
// list holds, instead of a heap block per list, and the store frees them all at once with the
// engine (which declares it before its dialogs, so that it goes after them). A list that outgrows
// its slice moves to a block of its own. A dialog read from the script therefore lives no longer
// than its engine; a copy of it owns its storage.
//
// Every counted slot holds a live record; slots beyond the count are raw. Copies are deep and own
// their storage. Indexes are not checked: the caller keeps 0 <= i < count().
#pragma once

#include <climits>
#include <cstddef>
#include <new>
#include <utility>

// Raw bytes handed out in slices aligned for any record, from blocks that double in size up to
// kLargestBlock; nothing is given back before the store goes.
class RecordStore {
 public:
  static constexpr size_t kFirstBlock = 16 * 1024;
  static constexpr size_t kLargestBlock = 1024 * 1024;

  RecordStore() = default;
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;
  ~RecordStore() {
    while (blocks_) {
      Block* next = blocks_->next;
      ::operator delete(blocks_);
      blocks_ = next;
    }
  }

  // `bytes` uninitialised bytes (at least 1) aligned for any record.
  void* allocate(size_t bytes) {
    bytes = roundUp(bytes > 0 ? bytes : 1);
    if (bytes > static_cast<size_t>(limit_ - cursor_)) {
      while (nextSize_ < bytes && nextSize_ < kLargestBlock) nextSize_ *= 2;
      const size_t size = bytes > nextSize_ ? bytes : nextSize_;
      if (nextSize_ < kLargestBlock) nextSize_ *= 2;
      Block* block = static_cast<Block*>(::operator new(kHeader + size));
      block->next = blocks_;
      blocks_ = block;
      cursor_ = reinterpret_cast<char*>(block) + kHeader;
      limit_ = cursor_ + size;
    }
    void* slice = cursor_;
    cursor_ += bytes;
    return slice;
  }

  // The bytes of n records of type T, rounded up so that the slice after them is aligned too.
  template <typename T>
  static size_t bytesFor(int n) {
    static_assert(alignof(T) <= kAlign, "records fit the store's alignment");
    return roundUp(sizeof(T) * static_cast<size_t>(n > 0 ? n : 0));
  }

 private:
  static constexpr size_t kAlign = alignof(std::max_align_t);
  struct Block {
    Block* next;
  };
  static constexpr size_t kHeader = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;
  static size_t roundUp(size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

  Block* blocks_ = nullptr;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  size_t nextSize_ = kFirstBlock;
};

template <typename T>
class RecordList {
 public:
  // Lists grow to multiples of this many records, and by at least half of what they hold.
  static constexpr int kGrowthStep = 16;

  RecordList() = default;
  RecordList(const RecordList& other) { copyFrom(other); }
  RecordList(RecordList&& other) noexcept { takeFrom(other); }
  RecordList& operator=(const RecordList& other) {
    if (this != &other) {
      clear();
      copyFrom(other);
    }
    return *this;
  }
  RecordList& operator=(RecordList&& other) noexcept {
    if (this != &other) {
      clear();
      takeFrom(other);
    }
    return *this;
  }
  ~RecordList() { clear(); }

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  T& at(int i) { return data_[i]; }
  const T& at(int i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

  // Room for at least n records in all (a block of the list's own when the storage must grow).
  void reserve(int n) {
    if (n > capacity_) moveTo(n);
  }
  // Takes a slice of a RecordStore with room for `capacity` records as its storage. Only for a
  // list without storage.
  void useSlice(void* slice, int capacity) {
    data_ = static_cast<T*>(slice);
    capacity_ = capacity;
    owned_ = false;
  }

  // Makes a new record at the end from the arguments, in its slot. The arguments may refer to
  // records of this list. Returns the new record.
  template <typename... Args>
  T& emplace(Args&&... args) {
    if (count_ < capacity_) {
      new (data_ + count_) T(std::forward<Args>(args)...);
    } else {
      // The new record is made before the old storage goes, as the arguments may live in it.
      const int capacity = grownCapacity(count_ + 1);
      T* fresh = allocate(capacity);
      new (fresh + count_) T(std::forward<Args>(args)...);
      for (int i = 0; i < count_; ++i) new (fresh + i) T(std::move(data_[i]));
      release();
      data_ = fresh;
      capacity_ = capacity;
      owned_ = true;
    }
    return data_[count_++];
  }
  void append(const T& record) { emplace(record); }
  void append(T&& record) { emplace(std::move(record)); }

  // No records and no storage.
  void clear() {
    release();
    data_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    owned_ = true;
  }

 private:
  int grownCapacity(int n) const {
    long long c = static_cast<long long>(n) + kGrowthStep - n % kGrowthStep;
    const long long atLeast = capacity_ + capacity_ / 2;
    if (c < atLeast) c = atLeast + (kGrowthStep - atLeast % kGrowthStep) % kGrowthStep;
    return c > INT_MAX ? INT_MAX : static_cast<int>(c);
  }

  static T* allocate(int capacity) {
    return static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(capacity)));
  }

  // Destroys the records and frees the storage when it is the list's own.
  void release() {
    for (int i = 0; i < count_; ++i) data_[i].~T();
    if (owned_) ::operator delete(data_);
  }

  // Storage of the list's own for `capacity` records; the records move over.
  void moveTo(int capacity) {
    T* fresh = allocate(capacity);
    for (int i = 0; i < count_; ++i) new (fresh + i) T(std::move(data_[i]));
    release();
    data_ = fresh;
    capacity_ = capacity;
    owned_ = true;
  }

  void copyFrom(const RecordList& other) {
    if (other.count_ == 0) return;
    data_ = allocate(other.count_);
    capacity_ = other.count_;
    owned_ = true;
    for (; count_ < other.count_; ++count_) new (data_ + count_) T(other.data_[count_]);
  }

  void takeFrom(RecordList& other) {
    data_ = other.data_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    owned_ = other.owned_;
    other.data_ = nullptr;
    other.count_ = 0;
    other.capacity_ = 0;
    other.owned_ = true;
  }

  T* data_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  bool owned_ = true;  // the storage is the list's own heap block (or there is none)
};
