// Memory of the run-time arrays.
//
// A block of a middle size (a quarter of a huge page to eight huge pages:
// the dense matrices and patterns of a subsystem of a few hundred to about
// fourteen hundred nodes) gets a mapping of its own, aligned to the huge-page
// size and marked for huge pages. The passes over such a matrix touch a few
// entries of every column, each column on pages of its own, so nearly every
// 4 KB page of the block is brought in by a fault of its own; with huge
// pages one fault brings in 2 MB. The block then takes whole huge pages of
// memory once touched (at most 2 MB more than its size at the lower end).
// Larger blocks (a large network's matrices, of which a case may use little)
// and smaller ones come from calloc: a large block as fresh zero pages, of
// which only the pages touched take memory.
#include "storage/rt_array.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace korva {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

#if defined(MADV_HUGEPAGE)
constexpr bool own_mapping(std::size_t bytes) { return bytes >= kHugePage / 4 && bytes <= 8 * kHugePage; }
#else
constexpr bool own_mapping(std::size_t) { return false; }
#endif

constexpr std::size_t mapped_length(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A fresh anonymous mapping of whole huge pages at a huge-page boundary
// (one huge page more is mapped and the parts outside the boundaries given
// back); null when it cannot be had.
void* huge_page_block(std::size_t bytes) {
  const std::size_t len = mapped_length(bytes);
  void* m = ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t first = (at + kHugePage - 1) / kHugePage * kHugePage;
  if (first > at) ::munmap(m, first - at);
  ::munmap(reinterpret_cast<void*>(first + len), at + kHugePage - first);
#if defined(MADV_HUGEPAGE)
  // Without huge pages (switched off on the system) the block works as it is.
  ::madvise(reinterpret_cast<void*>(first), len, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(first);
}

}  // namespace

void* rt_array_obtain(std::size_t bytes) {
  if (bytes > g_rtmem.MaxBlockBytes) return nullptr;
  if (own_mapping(bytes)) return huge_page_block(bytes);
  return std::calloc(bytes, 1);
}

void rt_array_give_back(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (own_mapping(bytes)) {
    ::munmap(block, mapped_length(bytes));
  } else {
    std::free(block);
  }
}

}  // namespace korva
