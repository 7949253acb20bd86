// Counts the heap allocations of the test executable (every malloc, calloc
// and realloc, and so every operator new), for tests that a code path
// allocates nothing. Under the sanitizers, which own the allocator, nothing
// is counted.
#pragma once

#include <cstdint>

namespace korva::test {

bool allocations_counted();
std::uint64_t allocation_count();

}  // namespace korva::test
