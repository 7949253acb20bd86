#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

struct Size {
  std::size_t bytes;
  bool huge_aligned;  // a block of its own at a huge-page boundary
};

// Blocks of every size come cleared and take writes over their whole extent;
// given back and obtained again they are cleared again. The blocks of a
// huge page and more start at a huge-page boundary. (A block given back the
// wrong way, to free or to the system, fails in the sanitizer build.)
TEST(RtMemory, BlocksComeClearedAndGoBackAtEverySize) {
  for (const Size s : {Size{1, false}, Size{kHugePage / 4, false}, Size{kHugePage - 1, false}, Size{kHugePage, true},
                       Size{3 * kHugePage / 2 + 5, true}, Size{8 * kHugePage, true}, Size{8 * kHugePage + 1, true}}) {
    SCOPED_TRACE(s.bytes);
    for (int round = 0; round < 2; ++round) {
      RtArray<blogical> a;
      ASSERT_EQ(a.try_allocate(static_cast<int32>(s.bytes)), kAllocOk);
      const blogical* d = a.data();
      std::size_t nonzero = 0;
      for (std::size_t k = 0; k < s.bytes; ++k) nonzero += d[k] != 0;
      EXPECT_EQ(nonzero, 0u);
      if (s.huge_aligned) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d) % kHugePage, 0u);
      }
      a.fill(kByteTrue);
      EXPECT_EQ(a(static_cast<int32>(s.bytes)), kByteTrue);
      a.release();
    }
    // The other way of allocating, with an element wider than a byte.
    RtArray<f64> w;
    w.allocate(static_cast<int32>(s.bytes / sizeof(f64) + 1));
    EXPECT_EQ(w(static_cast<int32>(w.size())), 0.0);
    w.fill(1.5);
  }
}

// Small blocks (up to just below a huge page: the byte patterns of a
// thousand-node matrix) share regions and are handed out again by size
// class: blocks alive together never overlap, and a block handed out again
// comes cleared over the whole of its new size, also when that is larger
// than the size it was given back with (65 and 80, 129 and 160, 3900 and
// 4096, 70,000 and 71,680, 1,000,000 and 1,015,808 bytes share a class).
TEST(RtMemory, SmallBlocksNeverOverlapAndComeClearedAgain) {
  const int32 sizes[] = {1, 8, 64, 65, 80, 81, 100, 128, 129, 4000, 4096, 70000, static_cast<int32>(kHugePage / 4 - 1),
                         1000000, static_cast<int32>(kHugePage - 1)};
  for (int round = 0; round < 2; ++round) {
    std::vector<RtArray<blogical>> live(std::size(sizes));
    for (std::size_t k = 0; k < live.size(); ++k) {
      ASSERT_EQ(live[k].try_allocate(sizes[k]), kAllocOk);
      live[k].fill(static_cast<blogical>(k + 1));
    }
    for (std::size_t k = 0; k < live.size(); ++k) {
      std::size_t other = 0;
      for (int32 i = 1; i <= sizes[k]; ++i) other += live[k](i) != static_cast<blogical>(k + 1);
      EXPECT_EQ(other, 0u) << sizes[k];
    }
  }
  for (const auto& [given_back, asked] :
       {std::pair{65, 80}, std::pair{129, 160}, std::pair{3900, 4096}, std::pair{70000, 71680},
        std::pair{1000000, 1015808}}) {
    RtArray<blogical> a;
    ASSERT_EQ(a.try_allocate(given_back), kAllocOk);
    a.fill(kByteTrue);
    a.release();
    ASSERT_EQ(a.try_allocate(asked), kAllocOk);
    std::size_t nonzero = 0;
    for (int32 i = 1; i <= asked; ++i) nonzero += a(i) != 0;
    EXPECT_EQ(nonzero, 0u) << asked;
  }
}

// The columns of one large subsystem (here 15,004 branch entries, 120 KB
// each, as many as its step's loops read side by side) do not overlap, and
// where the blocks are cut from shared regions each starts at a cache line
// and no two start in the same set of an 8-way 512 KB cache (64 KB apart
// from set to same set), nor in the same set of a 32 KB 8-way one (4 KB):
// cut back to back in their size class they would all start at one offset
// modulo 64 KB, and the entries a loop reads at one index would evict each
// other. Blocks of a small class stay at the alignment of the system's
// allocator.
TEST(RtMemory, LargeColumnsStartAtLinesOfTheirOwnModulo64K) {
  constexpr int32 kEntries = 15004;
  constexpr std::size_t kColumns = 24;
  std::vector<RtArray<f64>> cols(kColumns);
  for (std::size_t k = 0; k < kColumns; ++k) {
    cols[k].allocate(kEntries);
    cols[k].fill(static_cast<f64>(k + 1));
  }
  std::vector<std::uintptr_t> sets_l2, sets_l1;
  for (std::size_t k = 0; k < kColumns; ++k) {
    std::size_t other = 0;
    for (int32 i = 1; i <= kEntries; ++i) other += cols[k](i) != static_cast<f64>(k + 1);
    EXPECT_EQ(other, 0u) << k;
    const auto at = reinterpret_cast<std::uintptr_t>(cols[k].data());
    EXPECT_EQ(at % alignof(std::max_align_t), 0u);
    sets_l2.push_back(at % 65536 / 64);
    sets_l1.push_back(at % 4096 / 64);
  }
  RtArray<f64> small;
  small.allocate(10);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small.data()) % alignof(std::max_align_t), 0u);
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer build takes every block from calloc, so that the checker
  // sees each one; only the cut blocks are placed.
  for (std::size_t k = 0; k < kColumns; ++k) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cols[k].data()) % 64, 0u) << k;
    for (std::size_t j = 0; j < k; ++j) {
      EXPECT_NE(sets_l2[j], sets_l2[k]) << j << " and " << k;
      EXPECT_NE(sets_l1[j], sets_l1[k]) << j << " and " << k;
    }
  }
#endif
}

// A block of more than 64 KB takes at most a thirty-second of its size
// more than it asks for (plus the line that staggers it): the branch
// columns of a 30,000-branch subsystem, 240,032 bytes each, cut one after
// the other lie at most 241,664 + 128 bytes apart, where whole quarters of
// a power of two (256 KB each) left a twelfth of them unused, enough to
// bring in a huge page more for a large network.
TEST(RtMemory, LargeBlocksWasteAtMostAThirtySecond) {
#if !defined(__SANITIZE_ADDRESS__)
  for (const int32 entries : {8193, 15004, 30004, 60000, 131071}) {
    SCOPED_TRACE(entries);
    const std::size_t bytes = static_cast<std::size_t>(entries) * sizeof(f64);
    std::vector<RtArray<f64>> cols(5);
    for (RtArray<f64>& c : cols) c.allocate(entries);
    int checked = 0;
    for (std::size_t k = 1; k < cols.size(); ++k) {
      const auto a = reinterpret_cast<std::uintptr_t>(cols[k - 1].data());
      const auto b = reinterpret_cast<std::uintptr_t>(cols[k].data());
      // Fresh region memory lies after the block before; a block handed out
      // again from its class's list may lie anywhere.
      if (b <= a || b - a > 2 * bytes) continue;
      EXPECT_GE(b - a, bytes);
      EXPECT_LE(b - a, bytes + bytes / 32 + 128);
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
#endif
}

// The flags of the mapping that holds p, as the system lists them for the
// process ("hg": marked for huge pages, "nh": marked against them); empty
// when the list cannot be read.
std::string mapping_flags(const void* p) {
  std::ifstream maps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    std::uintptr_t lo = 0, hi = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> lo >> dash >> hi && dash == '-' && line.find(':') > line.find(' ')) {
      inside = lo <= at && at < hi;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + ' ';
    }
  }
  return {};
}

// 4 KB pages of [p, p + bytes) that hold memory.
std::size_t resident_pages(const void* p, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((bytes + page - 1) / page);
  if (::mincore(const_cast<void*>(p), bytes, in.data()) != 0) return 0;
  std::size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

// Large matrices whose columns are short are marked for huge pages whatever
// their size (a pass touching a few entries of every column touches one 4 KB
// page in eight or more); larger blocks of longer columns, one-dimensional
// ones included, are marked against them, and a pass over one such matrix
// takes no more than the 4 KB pages it touches, whatever the system's
// setting.
TEST(RtMemory, LargeBlocksAskForHugePagesOnlyWhenTheirColumnsAreShort) {
  if (mapping_flags(&kHugePage).empty()) GTEST_SKIP() << "the process's mappings cannot be read";
  struct Block {
    int32 rows, cols;
    bool huge;
  };
  for (const Block b : {Block{2001, 2001, true}, Block{4096, 600, true}, Block{4097, 600, false},
                        Block{static_cast<int32>(8 * kHugePage / sizeof(f64)) + 1, 1, false}}) {
    SCOPED_TRACE(std::to_string(b.rows) + " x " + std::to_string(b.cols));
    RtArray<f64> m;
    ASSERT_EQ(m.try_allocate(b.rows, b.cols), kAllocOk);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m.data()) % kHugePage, 0u);
    const std::string flags = mapping_flags(m.data());
    EXPECT_EQ(flags.find(" hg ") != std::string::npos, b.huge) << flags;
    EXPECT_EQ(flags.find(" nh ") != std::string::npos, !b.huge) << flags;
    if (!b.huge) {
      for (int32 j = 1; j <= b.cols; ++j) m(j < b.rows ? j : 1, j) = 1.0;
      EXPECT_LE(resident_pages(m.data(), m.size() * sizeof(f64)), static_cast<std::size_t>(2 * b.cols));
    }
  }
}

}  // namespace
}  // namespace korva
