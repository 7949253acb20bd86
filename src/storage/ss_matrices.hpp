// Per-subsystem matrices: the node conductance matrix GM, its structural
// pattern SparsityMatrix, the triangularised matrix TriangMatrix and its
// pattern after fill-in FillPattern, in one of two layouts:
//   USE_SUBSYSDIM off: four three-dimensional arrays, subsystem last,
//     GM, SparsityMatrix (ND1, ND1, ND2), TriangMatrix, FillPattern
//     (MnaDim, MnaDim, ND2);
//   USE_SUBSYSDIM on: one record per subsystem in SubsysRecords, each with
//     its own square matrices of order SubsysDim(ss) (the triangular pair of
//     the order given to ALLOC_TRIANG).
// A subsystem whose order may be solved sparse keeps GM and its pattern
// instead in a NodeMatrixStore, column by column, with no square array.
// Code outside the storage subsystem reaches a subsystem's matrix only
// through a view (SSV_GM, SSV_SPARS, SSV_TRIANG, SSV_FILL) and indexes the
// view (i, j).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

// GM and its structural pattern of a subsystem that may be solved sparse,
// column by column: a column keeps the rows ever written or marked, rows
// ascending, each with its conductance and its mark. A row not kept reads
// as 0 and unmarked, as in the square layout. MarkChanges counts the marks
// set or cleared: an unchanged count means an unchanged pattern.
struct NodeMatrixStore {
  struct Entry {
    int32 row;
    blogical mark;
    f64 value;
  };
  int32 order = 0;
  std::vector<std::vector<Entry>> cols;  // column c at cols[c - 1]
  std::uint64_t MarkChanges = 0;

  // Order n, every value 0, the diagonal marked (as ALLOCATION leaves GM).
  void reset(int32 n);
  const std::vector<Entry>& column(int32 c) const { return cols[static_cast<std::size_t>(c - 1)]; }
  // Entry (r, c), or null when it is not kept.
  const Entry* find(int32 r, int32 c) const {
    check(r, c);
    const std::vector<Entry>& col = cols[static_cast<std::size_t>(c - 1)];
    std::size_t lo = 0, hi = col.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (col[mid].row < r)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < col.size() && col[lo].row == r ? &col[lo] : nullptr;
  }
  // Entry (r, c), kept from now on (value 0, unmarked when new). The
  // entries of other columns stay where they are.
  Entry& entry(int32 r, int32 c);
  void mark(int32 r, int32 c, blogical v);

 private:
  void check([[maybe_unused]] int32 r, [[maybe_unused]] int32 c) const {
#if defined(KORVA_BOUNDS_CHECK)
    if (r < 1 || r > order) rt_array_bounds_failure("node matrix row", r, order);
    if (c < 1 || c > order) rt_array_bounds_failure("node matrix column", c, order);
#endif
  }
};

// What the two views below share: the square array of a subsystem without a
// store, or the store of a subsystem that may be solved sparse.
template <class T>
class StoreOrSquareView {
 public:
  bool allocated() const { return store_ != nullptr || dense_.allocated(); }
  int32 extent(int dim) const { return store_ != nullptr ? store_->order : dense_.extent(dim); }
  NodeMatrixStore* store() const { return store_; }
  RtArray<T>& dense() { return dense_; }
  const RtArray<T>& dense() const { return dense_; }
  // Makes this a view of the square array dense, or of store.
  void bind(RtArray<T>* dense, NodeMatrixStore* store) {
    store_ = store;
    if (dense != nullptr)
      dense_.set_view_of(*dense);
    else if (dense_.allocated())
      dense_.release();
  }
  void bind_store(NodeMatrixStore* store) { store_ = store; }

 protected:
  RtArray<T> dense_;
  NodeMatrixStore* store_ = nullptr;
};

// A view of a subsystem's GM.
class GmView : public StoreOrSquareView<f64> {
 public:
  f64& operator()(int32 i, int32 j) { return store_ != nullptr ? store_->entry(i, j).value : dense_(i, j); }
  // The value of (i, j) (0 where nothing was written), nothing kept.
  f64 at(int32 i, int32 j) const {
    if (store_ == nullptr) return dense_(i, j);
    const NodeMatrixStore::Entry* e = store_->find(i, j);
    return e != nullptr ? e->value : 0.0;
  }
};

// A view of a subsystem's structural pattern, in the same two forms.
class SpView : public StoreOrSquareView<blogical> {
 public:
  blogical operator()(int32 i, int32 j) const {
    if (store_ == nullptr) return dense_(i, j);
    const NodeMatrixStore::Entry* e = store_->find(i, j);
    return e != nullptr ? e->mark : kByteFalse;
  }
  void set(int32 i, int32 j, blogical v = kByteTrue) {
    if (store_ != nullptr)
      store_->mark(i, j, v);
    else
      dense_(i, j) = v;
  }
};

// Calls f(r, g) for every marked entry (r, c) of column c with lo <= r <= hi,
// rows ascending, g its conductance.
template <class F>
void for_marked(const SpView& s, const GmView& g, int32 c, int32 lo, int32 hi, F&& f) {
  if (lo > hi) return;
  if (const NodeMatrixStore* st = s.store()) {
    for (const NodeMatrixStore::Entry& e : st->column(c))
      if (e.row >= lo && e.row <= hi && e.mark != 0) f(e.row, e.value);
    return;
  }
  for (int32 r = lo; r <= hi; ++r)
    if (s(r, c) != 0) f(r, g.at(r, c));
}

// The matrices of one subsystem (layout with USE_SUBSYSDIM on). A new record
// holds four unallocated arrays; one of an order that may be solved sparse
// keeps GM and its pattern in its store instead of the first two. The triangular pair of a subsystem that may
// be solved sparse is allocated at its first view: a subsystem on the sparse
// path without ideal branches or sources keeps its matrix in the sparse
// structure and never takes one.
struct SubsysRecord {
  RtArray<f64> TriangMatrix;         // triangularised matrix, reciprocal pivots on the diagonal
  RtArray<f64> GM;                   // node conductance matrix
  RtArray<blogical> SparsityMatrix;  // structural non-zero pattern of GM
  std::unique_ptr<NodeMatrixStore> Store;  // GM and its pattern instead, for a sparse order
  RtArray<blogical> FillPattern;     // pattern of non-zeros after fill-in
  int32 TriangOrder = -1;            // order given to ALLOC_TRIANG (-1: none yet)
};

// The run-time array of subsystem records: one-based, knows whether it is
// allocated.
class SubsysRecordArray {
 public:
  // Allocates n records (0 when negative) in their initial state; returns 0,
  // or kAllocNoMemory / kAllocAlreadyAllocated.
  int try_allocate(int32 n);
  // Releases the records (their matrices with them).
  void release() {
    recs_.reset();
    n_ = 0;
    allocated_ = false;
  }
  bool allocated() const { return allocated_; }
  int32 extent() const { return n_; }
  SubsysRecord& operator()(int32 ss) {
#if defined(KORVA_BOUNDS_CHECK)
    if (ss < 1 || ss > n_) rt_array_bounds_failure("subsystem record", ss, n_);
#endif
    return recs_[static_cast<std::size_t>(ss - 1)];
  }

 private:
  std::unique_ptr<SubsysRecord[]> recs_;
  int32 n_ = 0;
  bool allocated_ = false;
};

struct SubsysMatrices {
  // Layout with USE_SUBSYSDIM off.
  RtArray<f64> GM;                   // node conductance matrices (ND1, ND1, ND2)
  RtArray<blogical> SparsityMatrix;  // patterns of GM (ND1, ND1, ND2)
  RtArray<f64> TriangMatrix;         // triangularised matrices (MnaDim, MnaDim, ND2)
  RtArray<blogical> FillPattern;     // patterns after fill-in (MnaDim, MnaDim, ND2)
  int32 TriangOrder = -1;            // MnaDim given to ALLOC_TRIANG (-1: none yet)
  std::vector<NodeMatrixStore> Stores;  // GM and the patterns instead, for a sparse order (ND2)
  // Layout with USE_SUBSYSDIM on.
  RtArray<int32> SubsysDim;        // order of each subsystem's matrices, SUBSYSDIM: section (ND2)
  SubsysRecordArray SubsysRecords;  // one record per subsystem (ND2)
  // Views of SparsityMatrix taken per subsystem (index ss): whoever changes
  // a pattern takes a view first, so an unchanged count means an unchanged
  // pattern (the sparse rebuild then skips its pass over the pattern).
  std::vector<std::uint64_t> SparsityViews;
};
inline SubsysMatrices g_ssmat;

inline std::uint64_t sparsity_views(int32 ss) {
  const auto k = static_cast<std::size_t>(ss);
  return k < g_ssmat.SparsityViews.size() ? g_ssmat.SparsityViews[k] : 0;
}

// Allocates SubsysDim with max(n, 0) elements, all 0; status 0 or the
// allocation status (nothing printed).
void ALLOC_SSDIM(int32 n, int32& status);
// Allocates (when not yet allocated) and initialises GM (all 0.0) and
// SparsityMatrix (true on the diagonal only) of subsystems 1..n, or their
// stores for an order that may be solved sparse. An
// allocation failure reports and ends the run through the abort reporter.
void ALLOCATION(int32 n, const RtArray<int32>& order, int32& status);
// The same for TriangMatrix and FillPattern (all 0.0 / false); reads MnaDim
// (g_mna) with USE_SUBSYSDIM off. Matrices of an order that may be solved
// sparse (sparse_order) are allocated at their first view instead.
void ALLOC_TRIANG(int32 n, const RtArray<int32>& order, int32& status);
// Views of subsystem ss's matrices: rank 2, never owning memory.
void SSV_GM(int32 ss, GmView& view);
void SSV_SPARS(int32 ss, SpView& view);
void SSV_TRIANG(int32 ss, RtArray<f64>& view);
void SSV_FILL(int32 ss, RtArray<blogical>& view);
// A view of subsystem ss's structural pattern for reading only: not counted
// among the views of SSV_SPARS (those of whoever may change the pattern).
void read_sparsity_view(int32 ss, SpView& view);
// A count that changes whenever subsystem ss's pattern may have changed: the
// store's mark changes, or the views of SSV_SPARS of a square pattern.
std::uint64_t pattern_changes(int32 ss);
// Whether a subsystem whose matrices have the given order may be solved
// sparse (the parameters allow it from that order on): its node conductance
// matrix and pattern are then kept in a NodeMatrixStore.
bool sparse_order(int32 order);
// Address of subsystem ss's record with USE_SUBSYSDIM on, otherwise null.
SubsysRecord* GET_SSREC(int32 ss);
// Releases SubsysDim and the matrices of the active layout; status 0, or
// non-zero when a release found its array unallocated.
void FREE_SSARRAYS(int32& status);

}  // namespace korva
