// Memory of the run-time arrays.
//
// A block of at least one huge page gets a mapping of its own, aligned to
// the huge-page size: fresh zero pages, of which only the pages touched take
// memory. Whether it asks for huge pages depends on how the set-up's passes
// touch it:
// - A matrix of short columns (a subsystem's n x n matrices up to about four
//   thousand nodes): the passes touch a few entries of every column, each
//   column on pages of its own, so that at least one 4 KB page in eight is
//   brought in, nearly each by a fault of its own (on a virtual machine a
//   fault costs about as much as clearing 40 KB). Such a block is marked for
//   huge pages whatever its size: one fault brings in 2 MB, and the block
//   takes at most eight times the memory of the pages touched. So is any
//   block of up to eight huge pages.
// - A larger block of long columns (a large network's matrices, of which
//   the passes touch a page here and there) is marked against huge pages,
//   also where the system gives them to every mapping, so that it takes only
//   the 4 KB pages touched.
// - The node conductance matrix and pattern of a subsystem on the sparse
//   path: a few entries in every column, read and written only there (the
//   subsystem's matrix itself is kept in the sparse structure). Up to 32 MB
//   (a matrix of about two thousand nodes) it takes huge pages as above;
//   beyond, it is marked against them, so that its memory grows with the
//   number of nodes and not with their square.
//
// Smaller blocks (the hundreds of arrays a set-up allocates, and the byte
// patterns and channel records of up to a huge page) are cut from regions of
// huge pages, one after the other: a case's arrays then share a few huge pages
// instead of bringing in each of their 4 KB pages by a fault of its own (on a
// virtual machine a fault costs about as much as writing 40 KB), and a block of
// half a huge page no longer has a whole huge page of its own to be cleared at
// its first touch. Blocks of 4 KB and more start at a cache line, one line past
// the block before them (see kStaggerFrom). A block given back is kept on the
// list of its size class (sizes rounded up to 64 bytes, then to a quarter of
// their power of two) for the next block of that class, and cleared when it is
// handed out again; fresh region memory is clear already. Regions are never
// given back to the system. In the sanitizer build these blocks come from
// calloc, so that the checker sees each one.
#include "storage/rt_array.hpp"

#include <sys/mman.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace korva {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

#if defined(MADV_HUGEPAGE)
constexpr bool own_mapping(std::size_t bytes) { return bytes >= kHugePage; }
#else
constexpr bool own_mapping(std::size_t) { return false; }
#endif

// Columns up to this length count as short (see above).
constexpr std::size_t kShortColumnBytes = 32 * 1024;

// Largest matrix of a sparse subsystem that takes huge pages.
constexpr std::size_t kSparseHugeBytes = 16 * kHugePage;

constexpr bool wants_huge_pages(std::size_t bytes, std::size_t column_bytes, bool sparse_use) {
  if (sparse_use) return bytes <= kSparseHugeBytes;
  return bytes <= 8 * kHugePage || column_bytes <= kShortColumnBytes;
}

constexpr std::size_t mapped_length(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A fresh anonymous mapping of whole huge pages at a huge-page boundary
// (one huge page more is mapped and the parts outside the boundaries given
// back), marked for huge pages or against them; null when it cannot be had.
void* own_block(std::size_t bytes, bool huge) {
  const std::size_t len = mapped_length(bytes);
  void* m = ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t first = (at + kHugePage - 1) / kHugePage * kHugePage;
  if (first > at) ::munmap(m, first - at);
  ::munmap(reinterpret_cast<void*>(first + len), at + kHugePage - first);
#if defined(MADV_HUGEPAGE)
  // Without huge pages (switched off on the system) the block works as it is.
  ::madvise(reinterpret_cast<void*>(first), len, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#else
  (void)huge;
#endif
  return reinterpret_cast<void*>(first);
}

#if defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kSmallBlocksCut = true;
#else
constexpr bool kSmallBlocksCut = false;
#endif

// Size classes of the small blocks (below kHugePage): 64 bytes, then four to
// each power of two up to 64 KB and thirty-two to each beyond. A block takes
// the whole of its class: with quarters, the branch columns of a large
// subsystem (240,032 bytes each at 30,000 branches, handed out as 256 KB)
// would leave a twelfth of the region's memory unused, enough to bring in a
// huge page more; with thirty-seconds they leave at most a thirty-third.
constexpr std::size_t kMinClass = 64;
constexpr int kFineFromTop = 16;  // blocks of more than 2^16 bytes
constexpr int kCoarseClasses = 1 + 4 * (kFineFromTop - 6);
constexpr int kClasses = kCoarseClasses + 32 * (21 - kFineFromTop);

// The power of two just below bytes (bytes > 1) as its exponent.
constexpr int top_bit(std::size_t bytes) { return std::bit_width(bytes - 1) - 1; }
constexpr std::size_t class_step(std::size_t bytes) {
  const int top = top_bit(bytes);
  return std::size_t{1} << (top >= kFineFromTop ? top - 5 : top - 2);
}
constexpr std::size_t class_bytes(std::size_t bytes) {
  if (bytes <= kMinClass) return kMinClass;
  const std::size_t step = class_step(bytes);
  return (bytes + step - 1) / step * step;
}
constexpr int class_index(std::size_t bytes) {
  if (bytes <= kMinClass) return 0;
  const int top = top_bit(bytes);
  const int q = static_cast<int>(class_bytes(bytes) / class_step(bytes));
  if (top >= kFineFromTop) return kCoarseClasses + (top - kFineFromTop) * 32 + q - 33;
  return 1 + (top - 6) * 4 + q - 5;
}
static_assert(class_bytes(65) == 80 && class_bytes(128) == 128 && class_bytes(129) == 160);
static_assert(class_index(65) == 1 && class_index(128) == 4 && class_index(129) == 5);
static_assert(class_index(65536) == kCoarseClasses - 1 && class_index(65537) == kCoarseClasses);
static_assert(class_bytes(65537) == 65536 + 2048 && class_bytes(240032) == 241664);
static_assert(class_index(kHugePage - 1) == kClasses - 1);

// The cutting state: plain values only, so that arrays given back while the
// program's static objects are destroyed still find it.
struct SmallBlocks {
  char* next = nullptr;  // the free part of the present region
  char* end = nullptr;
  void* free_list[kClasses] = {};  // blocks given back; each holds the next one in its first bytes
};
constinit SmallBlocks g_small;

// Region size: a block of the largest class leaves at most 1/32 of it unused.
constexpr std::size_t kRegionBytes = 32 * kHugePage;

// Blocks of this size and more (a branch or node column of a few hundred
// entries and up) start at a cache line, one line past the end of the block
// cut before them. Cut back to back, the blocks of one size class (say the
// 128 KB of every column of a 15,000-branch subsystem) would all start at the
// same offset modulo 64 KB, so that the entries a loop reads at one index in
// twenty such columns fall in the same sets of the caches (a set of an 8-way
// 512 KB cache repeats every 64 KB, of a 32 KB one every 4 KB) and evict each
// other within the loop. With the line between them, consecutive blocks of a
// class start one line further on each: the columns of a subsystem map their
// entries of one index to sets of their own.
constexpr std::size_t kLine = 64;
constexpr std::size_t kStaggerFrom = 4096;

// The bytes skipped before a block of len bytes cut at next: for a large
// block, up to the next cache line and one line more.
std::size_t pad_before(const char* next, std::size_t len) {
  if (len < kStaggerFrom) return 0;
  const auto at = reinterpret_cast<std::uintptr_t>(next);
  return (kLine - at % kLine) % kLine + kLine;
}

void* small_block(std::size_t bytes) {
  const int c = class_index(bytes);
  if (void* b = g_small.free_list[c]) {
    std::memcpy(&g_small.free_list[c], b, sizeof(void*));
    std::memset(b, 0, bytes);
    return b;
  }
  const std::size_t len = class_bytes(bytes);
  if (g_small.next == nullptr ||
      static_cast<std::size_t>(g_small.end - g_small.next) < pad_before(g_small.next, len) + len) {
    char* r = static_cast<char*>(own_block(kRegionBytes, true));
    if (r == nullptr) return nullptr;
    g_small.next = r;
    g_small.end = r + kRegionBytes;
  }
  char* b = g_small.next + pad_before(g_small.next, len);
  g_small.next = b + len;
  return b;
}

void give_back_small(void* block, std::size_t bytes) {
  const int c = class_index(bytes);
  std::memcpy(block, &g_small.free_list[c], sizeof(void*));
  g_small.free_list[c] = block;
}

}  // namespace

void* rt_array_obtain(std::size_t bytes, std::size_t column_bytes, bool sparse_use) {
  if (bytes > g_rtmem.MaxBlockBytes) return nullptr;
  if (own_mapping(bytes)) return own_block(bytes, wants_huge_pages(bytes, column_bytes, sparse_use));
  if (kSmallBlocksCut && bytes < kHugePage) return small_block(bytes);
  return std::calloc(bytes, 1);
}

void rt_array_give_back(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (own_mapping(bytes)) {
    ::munmap(block, mapped_length(bytes));
  } else if (kSmallBlocksCut && bytes < kHugePage) {
    give_back_small(block, bytes);
  } else {
    std::free(block);
  }
}

}  // namespace korva
