// The C heap grown once at the start of a run, its free top brought in.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/heap.hpp"

namespace {

#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kPrefaulted = true;
#else
constexpr bool kPrefaulted = false;
#endif

#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
// Whether the running kernel knows the call that brings pages in ahead (an
// older one refuses it, and the heap's pages then come in one by one).
bool populate_supported() {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* m = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return false;
  const bool ok = ::madvise(m, page, MADV_POPULATE_WRITE) == 0;
  ::munmap(m, page);
  return ok;
}
#endif

// After the call the heap keeps about the margin free at its top, and
// every page of that free top is in memory already (mincore), so the blocks
// a set-up takes from it bring in no page by a fault. Blocks are still handed
// out and given back as before.
TEST(PrefaultHeap, KeepsTheMarginFreeAtTheTopAndBringsItsPagesIn) {
  constexpr std::size_t kMargin = std::size_t{512} << 10;
  korva::platform::prefault_heap(kMargin);
  std::vector<void*> blocks;
  for (std::size_t bytes : {16u, 4000u, 60000u, 100000u}) {
    void* p = std::malloc(bytes);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5a, bytes);
    blocks.push_back(p);
  }
  for (void* p : blocks) std::free(p);
  if (!kPrefaulted) GTEST_SKIP() << "the C heap is not grown ahead in this build";
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
  if (!populate_supported()) GTEST_SKIP() << "this system's kernel brings no pages in ahead";
  // The margin less the C heap's bookkeeping of its top (a few kilobytes).
  const std::size_t top = ::mallinfo2().keepcost;
  EXPECT_GE(top, kMargin - (std::size_t{16} << 10));
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  // The whole pages of the free top, below the heap's end.
  const std::uintptr_t from = (end - top + page - 1) / page * page;
  ASSERT_LT(from, end);
  std::vector<unsigned char> in((end - from) / page);
  ASSERT_EQ(::mincore(reinterpret_cast<void*>(from), end - from, in.data()), 0);
  std::size_t out = 0;
  for (unsigned char v : in) out += (v & 1) == 0;
  EXPECT_EQ(out, 0u) << "of " << in.size() << " pages";
#endif
}

// A block's pages, written at its two ends only, are all in memory after
// the call, and the block holds what it held.
TEST(BringIn, BringsEveryPageOfTheBlockInAndKeepsItsContents) {
  if (!kPrefaulted) GTEST_SKIP() << "no pages are brought in ahead in this build";
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
  if (!populate_supported()) GTEST_SKIP() << "this system's kernel brings no pages in ahead";
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t len = 40 * page;
  void* m = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(m, MAP_FAILED);
  ::madvise(m, len, MADV_NOHUGEPAGE);
  char* block = static_cast<char*>(m) + 100;  // neither end on a page boundary
  const std::size_t bytes = len - 100 - 200;
  std::memset(block, 0x3c, 16);
  std::memset(block + bytes - 16, 0x3d, 16);
  auto resident = [&] {
    std::vector<unsigned char> in(len / page);
    EXPECT_EQ(::mincore(m, len, in.data()), 0);
    std::size_t n = 0;
    for (unsigned char v : in) n += v & 1;
    return n;
  };
  EXPECT_EQ(resident(), 2u);
  korva::platform::bring_in(block, bytes);
  EXPECT_EQ(resident(), len / page);
  std::size_t wrong = 0;
  for (std::size_t k = 0; k < bytes; ++k) {
    const char want = k < 16 ? 0x3c : k >= bytes - 16 ? 0x3d : 0;
    wrong += block[k] != want;
  }
  EXPECT_EQ(wrong, 0u);
  ::munmap(m, len);
#endif
}

}  // namespace
