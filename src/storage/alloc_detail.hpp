// Internal helpers of the storage allocators.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/rt_array.hpp"

namespace korva::storage_detail {

// Ends the process with a message on the error stream: an allocation failed
// or met an array that is still allocated.
[[noreturn]] void fatal_allocation(const char* name, int rank, const int32* ext, std::size_t elem, int status);

// While a size plan runs, the group allocators only add up the bytes their
// arrays would take (64 bits, held at the largest value) and allocate nothing.
struct AllocPlan {
  bool active = false;
  std::uint64_t bytes = 0;
};
inline AllocPlan g_alloc_plan;

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Bytes of an array of the given extents (each clamped at 0), held at the
// largest value.
inline std::uint64_t array_bytes(std::size_t elem, int32 n1, int32 n2, int32 n3, int32 n4) {
  std::uint64_t bytes = elem;
  for (int32 x : {n1, n2, n3, n4}) {
    const std::uint64_t e = x < 0 ? 0 : static_cast<std::uint64_t>(x);
    if (e != 0 && bytes > UINT64_MAX / e) return UINT64_MAX;
    bytes *= e;
  }
  return bytes;
}

// Allocates one array of a group: fatal when it is allocated already or the
// memory cannot be had.
template <typename T>
void alloc_array(RtArray<T>& a, const char* name, int rank, int32 n1, int32 n2 = 1, int32 n3 = 1, int32 n4 = 1) {
  if (g_alloc_plan.active) {
    g_alloc_plan.bytes = saturating_add(g_alloc_plan.bytes, array_bytes(sizeof(T), n1, n2, n3, n4));
    return;
  }
  const int st = a.allocated() ? kAllocAlreadyAllocated : a.try_allocate(n1, n2, n3, n4, rank);
  if (st != kAllocOk) {
    const int32 ext[4] = {n1, n2, n3, n4};
    fatal_allocation(name, rank, ext, sizeof(T), st);
  }
}

// Releases an array when it is allocated.
template <typename T>
void release_if_allocated(RtArray<T>& a) {
  if (a.allocated()) a.release();
}

int32 nd(int n);
int32 twice(int32 x);
int32 xpl_line_sum();

}  // namespace korva::storage_detail
