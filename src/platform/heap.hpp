// The C heap made ready for a run's set-up.
#pragma once

#include <cstddef>

namespace korva::platform {

// Grows the C heap once by `bytes` kept free at its top and brings the pages
// of that free top in with one call. A set-up allocates several hundred
// kilobytes of small blocks from the C heap (the output files' write
// buffers, records, messages); otherwise each new heap page is brought in by
// a fault of its own at its first write, on a virtual machine about ten
// times what a page costs in one call. Does nothing where the C run-time or
// the system has no such means (and in the sanitizer builds, whose
// allocator is their own).
void prefault_heap(std::size_t bytes);

// Brings in the pages of [p, p + bytes), a block of the C heap about to be
// written over, with one call instead of a fault for each page. The
// contents stay as they are. Does nothing where the system has no such
// call (and in the sanitizer builds).
void bring_in(void* p, std::size_t bytes);

}  // namespace korva::platform
