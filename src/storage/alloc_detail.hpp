// Internal helpers of the storage allocators.
#pragma once

#include <cstddef>

#include "storage/rt_array.hpp"

namespace korva::storage_detail {

// Ends the process with a message on the error stream: an allocation failed
// or met an array that is still allocated.
[[noreturn]] void fatal_allocation(const char* name, int rank, const int32* ext, std::size_t elem, int status);

// Allocates one array of a group: fatal when it is allocated already or the
// memory cannot be had.
template <typename T>
void alloc_array(RtArray<T>& a, const char* name, int rank, int32 n1, int32 n2 = 1, int32 n3 = 1, int32 n4 = 1) {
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
