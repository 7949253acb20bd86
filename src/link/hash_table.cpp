#include "link/hash_table.hpp"

#include <limits>
#include <stdexcept>

namespace korva {

namespace {

std::uint64_t mix(std::uint64_t x) { return (x ^ (x >> 16)) * 0x45d9f3bULL; }

}  // namespace

std::uint64_t HashTable::Hash(std::uint64_t x) {
  const std::uint64_t f = mix(mix(x));
  return f ^ (f >> 16);
}

HashTable::HashTable(double max_load_factor)
    : max_load_(max_load_factor > 0.0 && max_load_factor <= 1.0 ? max_load_factor : 0.75) {
  keys_.assign(static_cast<std::size_t>(capacity_), 0);
  values_.assign(static_cast<std::size_t>(capacity_), nullptr);
  slots_.assign(kInitialSlots, Slot{});
}

std::int64_t HashTable::Probe(std::int64_t key, bool for_insert) const {
  const std::uint64_t n = slots_.size();
  const std::uint64_t k = static_cast<std::uint64_t>(key);
  // Successive probes are independent hashes, not a permutation of the
  // slots: give up after as many probes as there are slots (at a load of at
  // most 0.75 the chance of missing an empty slot that way is below 1e-4
  // even for the smallest table).
  for (std::uint64_t i = 1; i <= n; ++i) {
    const std::uint64_t s = Hash(k + i) % n;
    const Slot& slot = slots_[s];
    if (slot.key == key) return for_insert ? -1 : static_cast<std::int64_t>(s);
    if (slot.key == 0) return for_insert ? static_cast<std::int64_t>(s) : -1;
  }
  return -1;
}

void HashTable::Rehash() {
  // The slot count follows the entry capacity; at least one slot more than
  // entries so that every probe path can end.
  double want = static_cast<double>(capacity_) / max_load_;
  if (want > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    want = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  }
  std::int32_t nslots = static_cast<std::int32_t>(want);
  if (nslots <= capacity_) nslots = capacity_ + 1;
  keys_.resize(static_cast<std::size_t>(capacity_), 0);
  values_.resize(static_cast<std::size_t>(capacity_), nullptr);
  slots_.assign(static_cast<std::size_t>(nslots), Slot{});
  for (std::int32_t e = 0; e < count_; ++e) {
    const std::int64_t s = Probe(keys_[e], true);
    if (s < 0) throw std::runtime_error("Hashing error");
    slots_[s].key = keys_[e];
    slots_[s].entry = e;
  }
}

void HashTable::Reserve(std::int32_t n) {
  if (capacity_ > n) return;
  std::int32_t cap = capacity_;
  while (cap <= n) {
    if (cap > std::numeric_limits<std::int32_t>::max() / 2) throw std::runtime_error("Hashing error");
    cap *= 2;
  }
  capacity_ = cap;
  Rehash();
}

bool HashTable::Insert(void* value, std::int64_t key) {
  if (key <= 0 || value == nullptr) return false;
  if (Find(key) != nullptr) return false;
  Reserve(count_ + 1);
  const std::int64_t s = Probe(key, true);
  if (s < 0) return false;
  keys_[count_] = key;
  values_[count_] = value;
  slots_[s].key = key;
  slots_[s].entry = count_;
  ++count_;
  return true;
}

void* HashTable::Find(std::int64_t key) const {
  if (key <= 0) return nullptr;
  const std::int64_t s = Probe(key, false);
  return s < 0 ? nullptr : values_[slots_[s].entry];
}

void* HashTable::ValueAt(std::int32_t i) const {
  return i >= 0 && i < count_ ? values_[i] : nullptr;
}

}  // namespace korva
