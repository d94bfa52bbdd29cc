/*
 * Each lookup hashes the key, picks a bucket by modulo and walks that bucket's chain. An insertion
 * does this twice, because a resize in between changes the bucket a key belongs in. Nodes are
 * relinked and not copied, both when the bucket array is replaced and when clearing hands them to
 * the free list, where later insertions look before asking the pool.
 */
#include "engine/StringHashMap.h"

#include <cstring>

#include "engine/Lookup3.h"

// Must stay in increasing order: set finds its place here by looking for the first size not below
// the current bucket count.
const int StringHashMap::kSizes[] = {
    13,      29,      59,       127,      257,      521,       1049,      2099,      4201,
    8419,    16843,   33703,    67409,    134837,   269683,    539389,    1078787,   2157587,
    4315183, 8630387, 17260781, 34521589, 69043189, 138086407, 276172823, 552345671, 1104691373};
const int StringHashMap::kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);

namespace {

bool sameKey(const char* a, const char* b) {
  // A null key equals only another null key, so null and "" are two different entries; strcmp must
  // not see a null.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

uint32_t hashKey(const char* key) { return key ? hashlittle(key, std::strlen(key), 0) : 0; }

}  // namespace

StringHashMap::StringHashMap() {
  lock_.init();
  reset();
}

// The order matters: clearBuckets still reads and relinks nodes that live in the pool, so the pool
// goes after it.
StringHashMap::~StringHashMap() {
  clearBuckets();
  pool_.clear();
  lock_.destroy();
}

// Drops the chains without releasing their nodes, so it suits only a map that holds none, as in
// the constructor.
void StringHashMap::reset() {
  entryCount_ = 0;
  buckets_.clear();
  buckets_.resize(kSizes[0], true);
  for (int i = 0; i < buckets_.count(); ++i) buckets_.at(i) = nullptr;
}

int StringHashMap::bucketOf(const char* key) const {
  return static_cast<int>(hashKey(key) % static_cast<uint32_t>(buckets_.count()));
}

StringHashMap::Node* StringHashMap::findNode(const char* key, int bucket) const {
  for (Node* node = buckets_.at(bucket); node; node = node->next) {
    if (sameKey(node->key, key)) return node;
  }
  return nullptr;
}

bool StringHashMap::find(const char* key, int* value) const {
  Node* node = findNode(key, bucketOf(key));
  if (!node) return false;
  if (value) *value = node->value;
  return true;
}

void StringHashMap::set(const char* key, int value) {
  if (Node* node = findNode(key, bucketOf(key))) {
    node->value = value;
    return;
  }

  // Resize before the key goes in, by the load of the keys already there.
  const int buckets = buckets_.count();
  // Multiplied in 64 bits, since 100 times the count overflows an int above 21,474,836 entries.
  // With 13 buckets, 9 keys give 69 and 10 keys give 76, so the eleventh key moves the map to 29.
  const int load = static_cast<int>(static_cast<int64_t>(entryCount_) * 100 / buckets);
  int sizeIndex = 0;
  while (sizeIndex < kSizeCount - 1 && kSizes[sizeIndex] < buckets) ++sizeIndex;
  if (load > 75 && sizeIndex + 1 < kSizeCount) {
    rehash(kSizes[sizeIndex + 1]);
  } else if (load < 20 && buckets > kSizes[0] && sizeIndex > 0) {
    rehash(kSizes[sizeIndex - 1]);
  }

  // Computed afresh, because a rehash has changed the bucket count.
  const int bucket = bucketOf(key);
  if (Node* node = findNode(key, bucket)) {
    node->value = value;
    return;
  }
  ++entryCount_;
  Node* node = takeNode();
  if (key) {
    const size_t length = std::strlen(key);
    node->key = new char[length + 1];
    std::memcpy(node->key, key, length + 1);
  } else {
    node->key = nullptr;
  }
  node->value = value;
  node->next = buckets_.at(bucket);
  buckets_.at(bucket) = node;
}

StringHashMap::Node* StringHashMap::takeNode() {
  if (freeList_) {
    Node* node = freeList_;
    freeList_ = node->next;
    --freeCount_;
    node->next = nullptr;
    return node;
  }
  ++pooledCount_;
  return pool_.alloc();
}

void StringHashMap::rehash(int newCount) {
  PArray<Node*> fresh(1000);
  fresh.resize(newCount, true);
  for (int i = 0; i < newCount; ++i) fresh.at(i) = nullptr;
  for (int i = 0; i < buckets_.count(); ++i) {
    Node* node = buckets_.at(i);
    buckets_.at(i) = nullptr;
    while (node) {
      Node* next = node->next;
      // Not bucketOf, which would still divide by the old array's count until the swap below.
      const int bucket = static_cast<int>(hashKey(node->key) % static_cast<uint32_t>(newCount));
      node->next = fresh.at(bucket);
      fresh.at(bucket) = node;
      node = next;
    }
  }
  buckets_.swap(fresh);
}

void StringHashMap::clearBuckets() {
  for (int i = 0; i < buckets_.count(); ++i) {
    // The chain's nodes, last first.
    PArray<Node*> chain(16);
    // Collected first, because the loop below reuses each node's next for the free list.
    for (Node* node = buckets_.at(i); node; node = node->next) chain.append(node);
    for (int j = chain.count() - 1; j >= 0; --j) {
      Node* node = chain.at(j);
      delete[] node->key;
      node->key = nullptr;
      node->next = freeList_;
      freeList_ = node;
      ++freeCount_;
    }
    buckets_.at(i) = nullptr;
  }
  buckets_.clear();
  entryCount_ = 0;
}
