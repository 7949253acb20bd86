#include "storage/written_pages.hpp"

#include <fcntl.h>
#include <immintrin.h>
#include <unistd.h>

namespace korva {

namespace {

// Reads the page-map entry of the page holding addr; 0 when it cannot be read.
std::uint64_t page_entry(int fd, const void* addr) {
  std::uint64_t e = 0;
  const auto page = reinterpret_cast<std::uintptr_t>(addr) / WrittenPages::kPage;
  if (::pread(fd, &e, sizeof e, static_cast<off_t>(page * sizeof e)) != static_cast<ssize_t>(sizeof e)) return 0;
  return e;
}

// True when the page map of this system tells written pages apart: a page
// just written must show as present. Some systems give a page map that reads
// as all zero; trusting it would take written data for zero.
bool page_map_trusted(int fd) {
  static const bool trusted = [fd] {
    volatile char probe[2 * WrittenPages::kPage];
    for (std::size_t k = 0; k < sizeof probe; k += 64) probe[k] = 1;
    const std::uint64_t e = page_entry(fd, const_cast<const char*>(&probe[WrittenPages::kPage]));
    return (e >> 63) != 0;
  }();
  return trusted;
}

}  // namespace

WrittenPages::WrittenPages(const void* first, std::size_t bytes) {
  if (first == nullptr || bytes == 0) return;
  const auto at = reinterpret_cast<std::uintptr_t>(first);
  base_ = at - at % kPage;
  const std::size_t pages = (at + bytes - base_ + kPage - 1) / kPage;
  pages_ = pages;
  if (bytes < kLookupFrom) return;
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (page_size != static_cast<long>(kPage)) return;
  std::vector<std::uint64_t> entries;
  try {
    entries.resize(pages);
    written_.assign(pages, 1);
  } catch (...) {
    written_.clear();
    return;
  }
  const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (!page_map_trusted(fd)) {
    ::close(fd);
    return;
  }
  // One 64-bit entry per page, at the page number times 8.
  const std::size_t want = pages * sizeof(std::uint64_t);
  auto* dst = reinterpret_cast<char*>(entries.data());
  std::size_t got = 0;
  while (got < want) {
    const ssize_t r = ::pread(fd, dst + got, want - got,
                              static_cast<off_t>((base_ / kPage) * sizeof(std::uint64_t) + got));
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  if (got != want) return;
  // Bit 63: a frame is present; bit 62: swapped out. A page with neither has
  // never been written.
  for (std::size_t k = 0; k < pages; ++k) written_[k] = (entries[k] >> 62) != 0 ? 1 : 0;
  all_ = false;
}

namespace {

// The bits of a[k..k + 8) ORed together, four elements to a word.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i bits8(const double* a, std::size_t k) {
  return _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k + 4)));
}

// True when the ORed bits are those of zeros of either sign.
[[gnu::target("avx2"), gnu::always_inline]] inline bool zeros(__m256i bits) {
  bits = _mm256_slli_epi64(bits, 1);  // without the signs
  return _mm256_testz_si256(bits, bits) != 0;
}

}  // namespace

// As add_nonzeros: zeros passed 64 at a time, then eight at a time; the
// elements of every eight that holds a non-zero added one by one in order.
[[gnu::target("avx2")]] void add_nonzeros_avx2(double& sum, const double* a, std::size_t k0, std::size_t k1) {
  double s = sum;
  std::size_t k = k0;
  while (k < k1) {
    if (k + 64 <= k1) {
      // One OR a word straight from memory (left to itself the compiler
      // loads half the words into registers first).
      __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
      for (std::size_t i = 4; i < 64; i += 4)
        asm("vpor %1, %0, %0" : "+x"(x) : "m"(*reinterpret_cast<const __m256i_u*>(a + k + i)));
      if (zeros(x)) {
        k += 64;
        continue;
      }
    }
    const std::size_t stop = k + 64 <= k1 ? k + 64 : k1;
    for (; k + 8 <= stop; k += 8) {
      if (zeros(bits8(a, k))) continue;
      for (std::size_t i = 0; i < 8; ++i) s += a[k + i];
    }
    for (; k < stop; ++k) s += a[k];
  }
  sum = s;
}

std::size_t WrittenPages::written_count() const {
  if (all_) return pages_;
  std::size_t n = 0;
  for (std::uint8_t w : written_) n += w;
  return n;
}

}  // namespace korva
