// A hash map from texts to 32-bit integers: the custom colour groups of the colour theme.
//
// Chains of nodes in a bucket array whose size is always a prime of a fixed table (13, 29, 59,
// ...): before a new key goes in, the map moves to the next prime when it holds more than 75 keys
// per 100 buckets, and back to the previous one below 20 (never below 13). Keys are hashed with
// lookup3's hashlittle and compared byte for byte. Nodes come from a pool and are recycled through
// a free list.
#pragma once

#include <cstdint>

#include "tutils/CriticalSection.h"
#include "tutils/PArray.h"
#include "tutils/SequencePool.h"

class StringHashMap {
 public:
  // The bucket counts a map can have, in increasing order.
  static const int kSizes[];
  static const int kSizeCount;
  // Nodes are taken from the pool in blocks of this many.
  static constexpr int kPoolBlock = 1000;

  // An empty map with 13 buckets.
  StringHashMap();
  StringHashMap(const StringHashMap&) = delete;
  StringHashMap& operator=(const StringHashMap&) = delete;
  // Frees keys, nodes, buckets, pool and lock.
  ~StringHashMap();

  // Inserts the key with the value, or overwrites the value of a key already there.
  void set(const char* key, int value);
  // True, with the value in *value (when given), when the key is in the map.
  bool find(const char* key, int* value) const;

  int count() const { return entryCount_; }
  int bucketCount() const { return buckets_.count(); }
  // The bucket a key belongs in: hashlittle(key, its length, 0) modulo the bucket count.
  int bucketOf(const char* key) const;
  // Nodes ever taken from the pool, and nodes waiting on the free list.
  int pooledNodes() const { return pooledCount_; }
  int freeNodes() const { return freeCount_; }

 private:
  struct Node {
    char* key = nullptr;  // heap copy, NUL-terminated; null for the null key
    int value = 0;
    Node* next = nullptr;
  };

  // Entry count 0 and 13 empty buckets.
  void reset();
  // Moves every node to a new bucket array of exactly newCount buckets, chain by chain, each node
  // to the head of its new chain.
  void rehash(int newCount);
  // Frees the keys (last node of a chain first), puts the nodes on the free list and frees the
  // bucket array.
  void clearBuckets();
  Node* findNode(const char* key, int bucket) const;
  Node* takeNode();

  int pooledCount_ = 0;
  int freeCount_ = 0;
  SequencePool<Node> pool_{kPoolBlock};
  Node* freeList_ = nullptr;
  TUtils::CriticalSection lock_;  // exists for callers that share a map; the map never takes it
  PArray<Node*> buckets_{1000};
  int entryCount_ = 0;
};
