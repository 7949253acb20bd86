#include "platform/heap.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KORVA_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KORVA_OWN_ALLOCATOR 1
#endif
#endif

namespace korva::platform {

void prefault_heap(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(KORVA_OWN_ALLOCATOR)
  if (bytes == 0 || bytes > (std::size_t{1} << 30)) return;
  // Every later extension of the heap's top also takes this margin, and a
  // top given back keeps it.
  if (::mallopt(M_TOP_PAD, static_cast<int>(bytes)) == 0) return;
  // Blocks below the size that gets a mapping of its own, until the top
  // has moved: the extension brings the margin with it.
  char* const before = static_cast<char*>(::sbrk(0));
  constexpr int kMaxHeld = 16;
  void* held[kMaxHeld];
  int n = 0;
  while (n < kMaxHeld && static_cast<char*>(::sbrk(0)) == before) {
    held[n] = std::malloc(32 * 1024);
    if (held[n] == nullptr) break;
    ++n;
  }
  for (int k = 0; k < n; ++k) std::free(held[k]);
  char* const end = static_cast<char*>(::sbrk(0));
  if (end == before) return;
  // The free top of the heap: its pages not yet written are brought in now.
  const std::size_t top = ::mallinfo2().keepcost;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0 || top == 0 || top > reinterpret_cast<std::uintptr_t>(end)) return;
  auto from = reinterpret_cast<std::uintptr_t>(end) - top;
  from -= from % static_cast<std::uintptr_t>(page);
  // Without the call (an older system) the pages come in one by one as before.
  (void)::madvise(reinterpret_cast<void*>(from), reinterpret_cast<std::uintptr_t>(end) - from, MADV_POPULATE_WRITE);
#else
  (void)bytes;
#endif
}

void bring_in(void* p, std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(KORVA_OWN_ALLOCATOR)
  const long page = ::sysconf(_SC_PAGESIZE);
  if (p == nullptr || bytes == 0 || page <= 0) return;
  // The whole pages that hold the block: they lie in the heap's mapping.
  const auto pg = static_cast<std::uintptr_t>(page);
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(p) / pg * pg;
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes + pg - 1) / pg * pg;
  (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace korva::platform
