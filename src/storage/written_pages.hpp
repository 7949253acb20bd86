// Which pages of a block of run-time array memory may hold data.
//
// Run-time arrays take their memory from calloc: private anonymous memory,
// and a large block comes as fresh pages of the system. A page the process
// has never written has no page frame (neither present nor swapped out) and
// reads as zero. A pass over a large matrix of which a case uses little (the
// dense layout of a subsystem on the sparse path, a network much smaller
// than its dimensions) skips such pages instead of bringing each one in: a
// page costs a fault and a cleared frame the first time it is touched, even
// by a read.
//
// The page map of the process tells which pages have a frame. Where it
// cannot be read, or the block is small, every page counts as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/cpu.hpp"

namespace korva {

class WrittenPages {
 public:
  // Looks up the pages of [first, first + bytes).
  WrittenPages(const void* first, std::size_t bytes);

  // Calls f(k0, k1) for each run [k0, k1) of elements of a[0..n) that lies
  // on pages that may hold data, in increasing order; the elements between
  // the runs read as zero. a[0..n) lies within the block looked up.
  template <typename T, typename F>
  void for_each_run(const T* a, std::size_t n, F&& f) const {
    const auto at = reinterpret_cast<std::uintptr_t>(a);
    if (all_ || n == 0 || kPage % sizeof(T) != 0 || at % sizeof(T) != 0) {
      if (n != 0) f(std::size_t{0}, n);
      return;
    }
    std::size_t k = 0;
    while (k < n) {
      const std::uintptr_t addr = at + k * sizeof(T);
      const std::size_t page = (addr - base_) / kPage;
      const std::uintptr_t page_end = base_ + (page + 1) * kPage;
      // Elements up to the end of this page (an element never straddles a
      // page: the memory is aligned to the element size).
      std::size_t end = k + (page_end - addr + sizeof(T) - 1) / sizeof(T);
      if (end > n) end = n;
      if (written_[page] != 0) {
        // Join the following written pages into one run.
        std::size_t run_end = end;
        std::size_t p = page + 1;
        while (run_end < n && p < written_.size() && written_[p] != 0) {
          run_end += kPage / sizeof(T);
          ++p;
        }
        if (run_end > n) run_end = n;
        f(k, run_end);
        k = run_end;
      } else {
        k = end;
      }
    }
  }

  // Number of pages looked up that may hold data (all of them when the page
  // map was not read).
  std::size_t written_count() const;
  bool all() const { return all_; }

  static constexpr std::size_t kPage = 4096;
  // Blocks below this size count as written without a look-up.
  static constexpr std::size_t kLookupFrom = std::size_t{1} << 20;

 private:
  std::uintptr_t base_ = 0;            // first page
  std::size_t pages_ = 0;              // pages of the block
  std::vector<std::uint8_t> written_;  // per page: 1 when it may hold data
  bool all_ = true;
};

// add_nonzeros in AVX2 words (written_pages.cpp).
void add_nonzeros_avx2(double& sum, const double* a, std::size_t k0, std::size_t k1);

// Adds a[k0..k1) to sum in order, leaving out zeros: adding a zero of
// either sign leaves a sum as it is (but for the sign of a zero sum, which a
// sum starting at +0 never takes from its zeros), so the result is that of
// adding every element. A column of a large network is nearly all zeros:
// they are passed 32 at a time, then eight at a time, with no chain of
// additions through them.
inline void add_nonzeros(double& sum, const double* a, std::size_t k0, std::size_t k1) {
  if (kAvx2) {
    add_nonzeros_avx2(sum, a, k0, k1);
    return;
  }
  using Bits2 = std::uint64_t __attribute__((vector_size(16)));
  // The bits of a[k..k + 8) ORed together, two elements to a lane.
  auto bits8 = [a](std::size_t k) {
    Bits2 b[4];
    std::memcpy(b, a + k, sizeof b);
    return (b[0] | b[1]) | (b[2] | b[3]);
  };
  // True when the ORed bits are those of zeros of either sign.
  auto zeros = [](Bits2 bits) {
    bits <<= 1;  // without the signs
    return (bits[0] | bits[1]) == 0;
  };
  std::size_t k = k0;
  while (k < k1) {
    if (k + 32 <= k1 && zeros((bits8(k) | bits8(k + 8)) | (bits8(k + 16) | bits8(k + 24)))) {
      k += 32;
      continue;
    }
    const std::size_t stop = k + 32 <= k1 ? k + 32 : k1;
    for (; k + 8 <= stop; k += 8) {
      if (zeros(bits8(k))) continue;
      for (std::size_t i = 0; i < 8; ++i) sum += a[k + i];
    }
    for (; k < stop; ++k) sum += a[k];
  }
}

}  // namespace korva
