// A hash table from 64-bit keys above 0 to non-null values, used by the
// co-simulation channel pools and the record output writer.
//
// Entries are kept in insertion order in two arrays (keys, values); a slot
// array maps a key to its entry. Slots are probed at h(k + 1), h(k + 2), ...
// with the integer mix below, so the layout is fixed for a given sequence of
// inserts. Before an insert the entry capacity is doubled until it exceeds
// count + 1, and the slot array is rebuilt with capacity / load factor slots.
#pragma once

#include <cstdint>
#include <vector>

namespace korva {

class HashTable {
 public:
  // The slot array starts with 32 slots and the entry arrays with room for 16.
  static constexpr std::int32_t kInitialCapacity = 16;
  static constexpr std::int32_t kInitialSlots = 32;

  // A load factor outside (0, 1] is taken as 0.75.
  explicit HashTable(double max_load_factor = 0.75);

  // False (nothing changed) for a key of 0 or below, a null value or a key
  // already present. Throws std::runtime_error("Hashing error") when the
  // rebuild of the slot array finds no slot for an entry.
  bool Insert(void* value, std::int64_t key);
  // The value stored under the key, or null.
  void* Find(std::int64_t key) const;
  // The value of the i-th inserted entry (0 to count - 1), or null.
  void* ValueAt(std::int32_t i) const;
  // Makes the entry capacity exceed n (doubling it) and rebuilds the slots.
  void Reserve(std::int32_t n);

  std::int32_t count() const { return count_; }
  std::int32_t capacity() const { return capacity_; }
  std::int32_t slot_count() const { return static_cast<std::int32_t>(slots_.size()); }
  double max_load_factor() const { return max_load_; }

  // The slot hash of a 64-bit value (wrapping unsigned arithmetic).
  static std::uint64_t Hash(std::uint64_t x);

 private:
  struct Slot {
    std::int64_t key = 0;  // 0: empty
    std::int32_t entry = -1;
  };

  // The slot holding the key, or (for_insert) the first empty slot on its
  // probe path; -1 when neither is met within one pass over the slots.
  std::int64_t Probe(std::int64_t key, bool for_insert) const;
  void Rehash();

  std::vector<std::int64_t> keys_;
  std::vector<void*> values_;
  std::int32_t capacity_ = kInitialCapacity;
  std::int32_t count_ = 0;
  std::vector<Slot> slots_;
  double max_load_;
};

}  // namespace korva
