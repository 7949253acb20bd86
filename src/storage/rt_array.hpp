// Run-time arrays of the solver.
//
// Every solver array is allocated at run time with extents taken from the
// dimension values, has one to four dimensions with one-based indices, stores
// its first index fastest, knows whether it is allocated and is released
// explicitly. A view describes memory owned by another array (one subsystem's
// section of a per-subsystem matrix) and never releases it.
//
// Indexing is unchecked in release builds: the per-step loops index these
// arrays millions of times. Debug and sanitizer builds define
// KORVA_BOUNDS_CHECK and every index is checked against its extent.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace korva {

// Element types named by the Parts.
using int32 = std::int32_t;
using int16 = std::int16_t;
using f64 = double;
using f32 = float;
// A logical as the solver stores it: true = -1, false = 0; true when its
// lowest bit is set.
using logical = std::int32_t;
inline constexpr logical kTrue = -1;
inline constexpr logical kFalse = 0;
inline constexpr bool is_true(logical v) { return (v & 1) != 0; }
inline constexpr logical to_logical(bool b) { return b ? kTrue : kFalse; }
// A byte logical (the pattern matrices): true = all bits set, false = 0.
using blogical = std::int8_t;
inline constexpr blogical kByteTrue = -1;
inline constexpr blogical kByteFalse = 0;
// A complex value: two f64, real part first.
using c64 = std::complex<f64>;

// Bookkeeping of the memory of the run-time arrays.
struct RtMemory {
  // Largest block one array may obtain, in bytes: a larger request fails as
  // one the system cannot satisfy. No limit in a run; tests lower it to reach
  // the out-of-memory paths.
  std::size_t MaxBlockBytes = static_cast<std::size_t>(PTRDIFF_MAX);
  // Blocks given back so far. Each release stamps the array with the new
  // count, so the order in which arrays were released can be read back.
  std::uint32_t Releases = 0;
  // Every change of where an owning array's elements are or of its extents
  // (an allocation, a release of its block, a move of its block to another
  // array) adds one: a table of addresses taken from owning arrays holds as
  // long as this count is the one it was taken at. Views (set_view,
  // set_view_of) are not counted: they are set up anew as the step goes.
  std::uint64_t Changes = 0;
};
inline RtMemory g_rtmem;

// Where every run-time array obtains its memory: cleared, as fresh zero
// pages of the system for a large block (clearing it costs nothing until a
// page is first used). column_bytes is the byte length of the array's first
// dimension (the whole block for a one-dimensional array): whether a large
// block gets huge pages depends on it. Returns null when the memory cannot
// be had. sparse_use: the array is a matrix of a subsystem on the sparse
// path, of which every column holds only a few entries (see rt_memory.cpp).
// A block is given back with the byte count it was obtained with.
void* rt_array_obtain(std::size_t bytes, std::size_t column_bytes, bool sparse_use = false);
void rt_array_give_back(void* block, std::size_t bytes);

// Status values of RtArray::try_allocate.
inline constexpr int kAllocOk = 0;
inline constexpr int kAllocNoMemory = 1;        // out of memory, or a size beyond the address range
inline constexpr int kAllocAlreadyAllocated = 2;

[[noreturn]] inline void rt_array_bounds_failure(const char* what, long index, long extent) {
  std::fprintf(stderr, "run-time array: %s index %ld outside 1..%ld\n", what, index, extent);
  std::abort();
}

template <typename T>
class RtArray {
  static_assert(std::is_trivially_copyable_v<T>, "run-time arrays hold plain values");

 public:
  RtArray() = default;
  RtArray(const RtArray&) = delete;
  RtArray& operator=(const RtArray&) = delete;
  RtArray(RtArray&& o) noexcept { steal(o); }
  RtArray& operator=(RtArray&& o) noexcept {
    if (this != &o) {
      release();
      steal(o);
    }
    return *this;
  }
  ~RtArray() { release(); }

  // Allocates with the given extents (each clamped at 0). The contents are
  // cleared when `clear` is set (the memory comes cleared already). An array
  // that is allocated already is released first.
  void allocate(int32 n1, int32 n2 = 1, int32 n3 = 1, int32 n4 = 1, bool clear = false, int rank = 0) {
    release();
    ext_ = {n1 < 0 ? 0 : n1, n2 < 0 ? 0 : n2, n3 < 0 ? 0 : n3, n4 < 0 ? 0 : n4};
    rank_ = rank != 0 ? rank : (n4 != 1 ? 4 : n3 != 1 ? 3 : n2 != 1 ? 2 : 1);
    const std::size_t n = total();
    data_ = static_cast<T*>(rt_array_obtain((n == 0 ? 1 : n) * sizeof(T), static_cast<std::size_t>(ext_[0]) * sizeof(T)));
    if (data_ == nullptr) {
      std::fprintf(stderr, "Fatal: out of memory allocating a run-time array of %zu elements\n", n);
      std::exit(3);
    }
    // The memory comes cleared: a value-initialised element is all zero bits.
    if (clear && !std::is_trivially_default_constructible_v<T>) fill(T{});
    allocated_ = true;
    view_ = false;
    ++g_rtmem.Changes;
  }
  void allocate_cleared(int32 n1, int32 n2 = 1, int32 n3 = 1, int32 n4 = 1) { allocate(n1, n2, n3, n4, true); }

  // Allocates with a status instead of ending the process: kAllocOk, or
  // kAllocAlreadyAllocated (the array is left as it is), or kAllocNoMemory
  // (also when the size in bytes overflows the address range; the array then
  // stays unallocated). Negative extents count as 0. The memory comes
  // cleared (all zero bits). sparse_use as for rt_array_obtain.
  int try_allocate(int32 n1, int32 n2 = 1, int32 n3 = 1, int32 n4 = 1, int rank = 0, bool sparse_use = false) {
    if (allocated_ && !view_) return kAllocAlreadyAllocated;
    const std::array<int32, 4> e{n1 < 0 ? 0 : n1, n2 < 0 ? 0 : n2, n3 < 0 ? 0 : n3, n4 < 0 ? 0 : n4};
    std::size_t bytes = sizeof(T);
    for (int32 x : e) {
      if (x != 0 && bytes > static_cast<std::size_t>(-1) / static_cast<std::size_t>(x)) return kAllocNoMemory;
      bytes *= static_cast<std::size_t>(x);
    }
    if (bytes > static_cast<std::size_t>(PTRDIFF_MAX)) return kAllocNoMemory;
    T* p = static_cast<T*>(
        rt_array_obtain(bytes == 0 ? sizeof(T) : bytes, static_cast<std::size_t>(e[0]) * sizeof(T), sparse_use));
    if (p == nullptr) return kAllocNoMemory;
    release();
    data_ = p;
    ext_ = e;
    rank_ = rank != 0 ? rank : (n4 != 1 ? 4 : n3 != 1 ? 3 : n2 != 1 ? 2 : 1);
    allocated_ = true;
    view_ = false;
    ++g_rtmem.Changes;
    return kAllocOk;
  }

  // Makes this descriptor a view of rank 2 over memory owned elsewhere.
  void set_view(T* data, int32 n1, int32 n2) {
    release();
    data_ = data;
    ext_ = {n1, n2, 1, 1};
    rank_ = 2;
    allocated_ = data != nullptr;
    view_ = true;
  }

  // Makes this descriptor an exact copy of another one, as a view: it owns
  // nothing and never releases the memory.
  void set_view_of(RtArray& o) {
    release();
    data_ = o.data_;
    ext_ = o.ext_;
    rank_ = o.rank_;
    allocated_ = o.data_ != nullptr;
    view_ = true;
  }

  // Releases the memory (a view only forgets it).
  void release() {
    if (data_ != nullptr && !view_) {
      released_at_ = ++g_rtmem.Releases;
      ++g_rtmem.Changes;
      rt_array_give_back(static_cast<void*>(data_), block_bytes());
    }
    data_ = nullptr;
    allocated_ = false;
    view_ = false;
    ext_ = {0, 0, 0, 0};
    rank_ = 0;
  }

  bool allocated() const { return allocated_; }
  // The release count (RtMemory::Releases) at which this array last gave its
  // memory back; 0 when it never did.
  std::uint32_t released_at() const { return released_at_; }
  bool is_view() const { return view_; }
  int rank() const { return rank_; }
  int32 extent(int dim) const { return ext_[static_cast<std::size_t>(dim - 1)]; }
  std::size_t size() const { return data_ == nullptr ? 0 : total(); }
  T* data() { return data_; }
  const T* data() const { return data_; }

  void fill(const T& v) {
    const std::size_t n = size();
    for (std::size_t k = 0; k < n; ++k) data_[k] = v;
  }

  T& operator()(int32 i) { return data_[off(i, 1, 1, 1)]; }
  T& operator()(int32 i, int32 j) { return data_[off(i, j, 1, 1)]; }
  T& operator()(int32 i, int32 j, int32 k) { return data_[off(i, j, k, 1)]; }
  T& operator()(int32 i, int32 j, int32 k, int32 l) { return data_[off(i, j, k, l)]; }
  const T& operator()(int32 i) const { return data_[off(i, 1, 1, 1)]; }
  const T& operator()(int32 i, int32 j) const { return data_[off(i, j, 1, 1)]; }
  const T& operator()(int32 i, int32 j, int32 k) const { return data_[off(i, j, k, 1)]; }
  const T& operator()(int32 i, int32 j, int32 k, int32 l) const { return data_[off(i, j, k, l)]; }

  // Address of element (1, 1, k): the start of one column section.
  T* section(int32 k) { return data_ + off(1, 1, k, 1); }

 private:
  // Bytes of the block obtained for the present extents (one element when
  // there are none).
  std::size_t block_bytes() const { return (total() == 0 ? 1 : total()) * sizeof(T); }
  std::size_t total() const {
    return static_cast<std::size_t>(ext_[0]) * static_cast<std::size_t>(ext_[1]) *
           static_cast<std::size_t>(ext_[2]) * static_cast<std::size_t>(ext_[3]);
  }
  std::size_t off(int32 i, int32 j, int32 k, int32 l) const {
#if defined(KORVA_BOUNDS_CHECK)
    if (data_ == nullptr) rt_array_bounds_failure("unallocated array:", i, 0);
    if (i < 1 || i > ext_[0]) rt_array_bounds_failure("first", i, ext_[0]);
    if (j < 1 || j > ext_[1]) rt_array_bounds_failure("second", j, ext_[1]);
    if (k < 1 || k > ext_[2]) rt_array_bounds_failure("third", k, ext_[2]);
    if (l < 1 || l > ext_[3]) rt_array_bounds_failure("fourth", l, ext_[3]);
#endif
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(ext_[0]) *
               (static_cast<std::size_t>(j - 1) +
                static_cast<std::size_t>(ext_[1]) *
                    (static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(ext_[2]) * static_cast<std::size_t>(l - 1)));
  }
  void steal(RtArray& o) {
    if (o.data_ != nullptr && !o.view_) ++g_rtmem.Changes;
    data_ = o.data_;
    ext_ = o.ext_;
    rank_ = o.rank_;
    allocated_ = o.allocated_;
    view_ = o.view_;
    o.data_ = nullptr;
    o.allocated_ = false;
    o.view_ = false;
    o.ext_ = {0, 0, 0, 0};
    o.rank_ = 0;
  }

  T* data_ = nullptr;
  std::array<int32, 4> ext_{0, 0, 0, 0};
  std::int8_t rank_ = 0;
  bool allocated_ = false;
  bool view_ = false;
  std::uint32_t released_at_ = 0;
};

// Column-major access to a two-dimensional array or view for inner loops:
// element (i, j), one-based, without the general offset arithmetic and its
// checks. Valid as long as the array keeps its storage.
template <typename T>
struct ColumnMajor {
  T* first;
  std::size_t ld;
  T& operator()(int32 i, int32 j) const {
    return first[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ld];
  }
};

template <typename T>
ColumnMajor<T> column_major(RtArray<T>& a) {
  return {a.data(), static_cast<std::size_t>(a.extent(1))};
}

}  // namespace korva
