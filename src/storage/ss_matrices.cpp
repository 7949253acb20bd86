// Per-subsystem matrices in both layouts, their views, allocation with the
// failure path, and release.
#include "network/sparse_lu.hpp"
#include "storage/ss_matrices.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "storage/dimensions.hpp"
#include "storage/parameters.hpp"
#include "storage/solve_arrays.hpp"
#include "storage/written_pages.hpp"

namespace korva {

int SubsysRecordArray::try_allocate(int32 n) {
  if (allocated_) return kAllocAlreadyAllocated;
  const std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(SubsysRecord)) return kAllocNoMemory;
  // The block limit of the run-time arrays holds for the records too.
  if ((count == 0 ? 1 : count) * sizeof(SubsysRecord) > g_rtmem.MaxBlockBytes) return kAllocNoMemory;
  recs_.reset(new (std::nothrow) SubsysRecord[count == 0 ? 1 : count]);
  if (!recs_) return kAllocNoMemory;
  n_ = static_cast<int32>(count);
  allocated_ = true;
  return kAllocOk;
}

void NodeMatrixStore::reset(int32 n) {
  order = n < 0 ? 0 : n;
  cols.clear();
  cols.shrink_to_fit();
  cols.resize(static_cast<std::size_t>(order));
  for (int32 i = 1; i <= order; ++i) cols[static_cast<std::size_t>(i - 1)].push_back(Entry{i, kByteTrue, 0.0});
  MarkChanges += 1;
}

NodeMatrixStore::Entry& NodeMatrixStore::entry(int32 r, int32 c) {
  check(r, c);
  std::vector<Entry>& col = cols[static_cast<std::size_t>(c - 1)];
  auto at = std::lower_bound(col.begin(), col.end(), r, [](const Entry& e, int32 row) { return e.row < row; });
  if (at == col.end() || at->row != r) at = col.insert(at, Entry{r, kByteFalse, 0.0});
  return *at;
}

void NodeMatrixStore::mark(int32 r, int32 c, blogical v) {
  if (v == 0) {
    const Entry* e = find(r, c);
    if (e == nullptr || e->mark == 0) return;
  }
  Entry& e = entry(r, c);
  if (e.mark != v) {
    if ((e.mark != 0) != (v != 0)) MarkChanges += 1;
    e.mark = v;
  }
}

namespace {

// The failure path of ALLOCATION and ALLOC_TRIANG: two error lines, then the
// abort reporter, which ends the run.
[[noreturn]] void allocation_failure(std::string_view first, std::string_view last) {
  COMP_MESSAGE(0, 0, 2, 2, first);
  COMP_MESSAGE(0, 0, 2, -1, last);
  ABNORMAL_END("ALLOCATION  ", 0);
}

[[noreturn]] void out_of_memory() {
  allocation_failure("Memory requirement too high, Errors in allocation. ",
                     "Try optimize memory allocation in Project Settings or use 64-bit build of library.");
}

// A later run asks for a larger matrix than the first run allocated.
[[noreturn]] void grown_order(int32 ss, int32 order, int32 allocated) {
  allocation_failure("Subsystem matrix order exceeds the size allocated in the first run. ",
                     "Subsystem " + std::to_string(ss) + " needs order " + std::to_string(order) +
                         ", allocated " + std::to_string(allocated) + ".");
}

int32 order_of(const RtArray<int32>& order, int32 ss) { return std::max(order(ss), 0); }

// Allocates the triangular pair of a record, of the order given to
// ALLOC_TRIANG.
void alloc_triang_pair(SubsysRecord& r) {
  const int32 d = std::max(r.TriangOrder, 0);
  if (r.TriangMatrix.try_allocate(d, d, 1, 1, 2) != 0) out_of_memory();
  if (r.FillPattern.try_allocate(d, d, 1, 1, 2) != 0) out_of_memory();
}

// The triangular pair of a record that ALLOC_TRIANG left for its first view.
SubsysRecord& with_triang_pair(int32 ss) {
  SubsysRecord& r = g_ssmat.SubsysRecords(ss);
  if (!r.TriangMatrix.allocated() && r.TriangOrder >= 0) alloc_triang_pair(r);
  return r;
}

// The same in the three-dimensional layout.
void alloc_triang_planes(SubsysMatrices& m) {
  const int32 d = std::max(m.TriangOrder, 0);
  if (m.TriangMatrix.try_allocate(d, d, g_dims.ND[2], 1, 3) != 0) out_of_memory();
  if (m.FillPattern.try_allocate(d, d, g_dims.ND[2], 1, 3) != 0) out_of_memory();
}

SubsysMatrices& with_triang_planes() {
  SubsysMatrices& m = g_ssmat;
  if (!m.TriangMatrix.allocated() && m.TriangOrder >= 0) alloc_triang_planes(m);
  return m;
}

// Clears an array for a later run: only the pages ever written can hold
// anything but zeros, so a large matrix that the earlier run used sparsely
// is not brought in whole.
template <typename T>
void clear_written(RtArray<T>& a) {
  T* first = a.data();
  const WrittenPages written(first, a.size() * sizeof(T));
  written.for_each_run(first, a.size(), [first](std::size_t k0, std::size_t k1) {
    for (std::size_t k = k0; k < k1; ++k) first[k] = T{};
  });
}

int release_with_status(auto& a) {
  if (!a.allocated()) return 1;
  a.release();
  return 0;
}

// Releases each of the four matrices that is allocated (a run that ended
// before its triangularisation has GM and its pattern but no TriangMatrix);
// gives the status of the first that was not. deferred: the triangular pair
// was left for its first view and never taken (nothing is missing).
int release_each(auto& triang, auto& gm, auto& sparsity, auto& fill, bool deferred) {
  int first = 0;
  for (int st : {deferred ? 0 : release_with_status(triang), release_with_status(gm), release_with_status(sparsity),
                 deferred ? 0 : release_with_status(fill)})
    if (first == 0) first = st;
  return first;
}

// The same for a subsystem whose GM and pattern are a store.
int release_pair(auto& triang, auto& fill, bool deferred) {
  if (deferred) return 0;
  const int a = release_with_status(triang);
  const int b = release_with_status(fill);
  return a != 0 ? a : b;
}

bool deferred_pair(const auto& holder) { return holder.TriangOrder >= 0 && !holder.TriangMatrix.allocated(); }

}  // namespace

void ALLOC_SSDIM(int32 n, int32& status) {
  RtArray<int32>& a = g_ssmat.SubsysDim;
  status = a.try_allocate(std::max(n, 0));
  if (status != 0) return;
  a.fill(0);
}

void ALLOCATION(int32 n, const RtArray<int32>& order, int32& status) {
  status = 0;
  SubsysMatrices& m = g_ssmat;
  if (g_params.USE_SUBSYSDIM) {
    bool fresh = false;
    if (!m.SubsysRecords.allocated()) {
      status = m.SubsysRecords.try_allocate(std::max(n, 0));
      if (status != 0) out_of_memory();
      fresh = true;
    }
    if (fresh) {
      for (int32 ss = 1; ss <= n; ++ss) {
        const int32 d = order_of(order, ss);
        SubsysRecord& r = m.SubsysRecords(ss);
        if (sparse_order(d)) {
          r.Store.reset(new (std::nothrow) NodeMatrixStore);
          if (!r.Store) out_of_memory();
          continue;
        }
        status = r.GM.try_allocate(d, d, 1, 1, 2);
        if (status != 0) out_of_memory();
        status = r.SparsityMatrix.try_allocate(d, d, 1, 1, 2);
        if (status != 0) out_of_memory();
      }
    }
    for (int32 ss = 1; ss <= n; ++ss) {
      if (ss > m.SubsysRecords.extent()) grown_order(ss, order_of(order, ss), 0);
      SubsysRecord& r = m.SubsysRecords(ss);
      const int32 d = order_of(order, ss);
      if (r.Store) {
        // A later run keeps the order of the first.
        if (!fresh && d > r.Store->order) grown_order(ss, d, r.Store->order);
        r.Store->reset(fresh ? d : r.Store->order);
        continue;
      }
      if (d > r.GM.extent(1)) grown_order(ss, d, r.GM.extent(1));
      // Fresh matrices come cleared; a later run clears what the last left.
      if (!fresh) {
        clear_written(r.GM);
        clear_written(r.SparsityMatrix);
      }
      for (int32 i = 1; i <= d; ++i) r.SparsityMatrix(i, i) = kByteTrue;
    }
    return;
  }
  const int32 n1 = g_dims.ND[1];
  const int32 n2 = g_dims.ND[2];
  if (!m.Stores.empty() || (!m.GM.allocated() && sparse_order(n1))) {
    // Stores of a sparse order: a later run clears them to the order of the first.
    const int32 d = m.Stores.empty() ? n1 : m.Stores.front().order;
    try {
      if (m.Stores.empty()) m.Stores.resize(static_cast<std::size_t>(std::max(n2, 0)));
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
    for (NodeMatrixStore& st : m.Stores) st.reset(d);
    return;
  }
  if (!m.GM.allocated()) {
    status = m.GM.try_allocate(n1, n1, n2, 1, 3);
    if (status != 0) out_of_memory();
    status = m.SparsityMatrix.try_allocate(n1, n1, n2, 1, 3);
    if (status != 0) out_of_memory();
  } else {
    clear_written(m.GM);
    clear_written(m.SparsityMatrix);
  }
  const int32 e1 = m.SparsityMatrix.extent(1);
  const int32 e3 = m.SparsityMatrix.extent(3);
  for (int32 ss = 1; ss <= e3; ++ss)
    for (int32 i = 1; i <= e1; ++i) m.SparsityMatrix(i, i, ss) = kByteTrue;
}

void ALLOC_TRIANG(int32 n, const RtArray<int32>& order, int32& status) {
  status = 0;
  SubsysMatrices& m = g_ssmat;
  if (g_params.USE_SUBSYSDIM) {
    if (!m.SubsysRecords.allocated() || m.SubsysRecords.extent() < n) {
      status = 1;
      allocation_failure("Subsystem matrices are not allocated (no SUBSYSDIM: section read). ",
                         "The triangular matrices cannot be allocated.");
    }
    for (int32 ss = 1; ss <= n; ++ss) {
      SubsysRecord& r = m.SubsysRecords(ss);
      r.TriangOrder = order_of(order, ss);
      // A subsystem that may be solved sparse takes its pair at its first view.
      if (!sparse_order(r.TriangOrder)) alloc_triang_pair(r);
    }
    // Every matrix was allocated just now and comes cleared.
    return;
  }
  if (!m.TriangMatrix.allocated()) {
    m.TriangOrder = g_mna.MnaDim;
    // Subsystems that may be solved sparse take the planes at their first view.
    if (!sparse_order(g_dims.ND[1])) alloc_triang_planes(m);
  } else {
    clear_written(m.TriangMatrix);
    clear_written(m.FillPattern);
  }
}

namespace {

template <typename T>
void plane_view(RtArray<T>& a, int32 ss, RtArray<T>& view) {
  const int32 n1 = a.extent(1);
  const int32 n2 = a.extent(2);
#if defined(KORVA_BOUNDS_CHECK)
  if (!a.allocated()) rt_array_bounds_failure("view of an unallocated matrix:", ss, 0);
  if (ss < 1 || ss > a.extent(3)) rt_array_bounds_failure("subsystem", ss, a.extent(3));
#endif
  view.set_view(a.data() + static_cast<std::size_t>(ss - 1) * static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2),
                n1, n2);
}

}  // namespace

namespace {

// The store of subsystem ss, or null when its GM is a square array.
NodeMatrixStore* store_of(int32 ss) {
  SubsysMatrices& m = g_ssmat;
  if (g_params.USE_SUBSYSDIM) return m.SubsysRecords(ss).Store.get();
  if (m.Stores.empty()) return nullptr;
#if defined(KORVA_BOUNDS_CHECK)
  if (ss < 1 || static_cast<std::size_t>(ss) > m.Stores.size())
    rt_array_bounds_failure("subsystem", ss, static_cast<long>(m.Stores.size()));
#endif
  return &m.Stores[static_cast<std::size_t>(ss - 1)];
}

}  // namespace

void SSV_GM(int32 ss, GmView& view) {
  SubsysMatrices& m = g_ssmat;
  if (g_params.USE_SUBSYSDIM) {
    SubsysRecord& r = m.SubsysRecords(ss);
    view.bind(r.Store ? nullptr : &r.GM, r.Store.get());
  } else if (!m.Stores.empty()) {
    view.bind(nullptr, store_of(ss));
  } else {
    plane_view(m.GM, ss, view.dense());
    view.bind_store(nullptr);
  }
}

void read_sparsity_view(int32 ss, SpView& view) {
  SubsysMatrices& m = g_ssmat;
  if (g_params.USE_SUBSYSDIM) {
    SubsysRecord& r = m.SubsysRecords(ss);
    view.bind(r.Store ? nullptr : &r.SparsityMatrix, r.Store.get());
  } else if (!m.Stores.empty()) {
    view.bind(nullptr, store_of(ss));
  } else {
    plane_view(m.SparsityMatrix, ss, view.dense());
    view.bind_store(nullptr);
  }
}

void SSV_SPARS(int32 ss, SpView& view) {
  const auto k = static_cast<std::size_t>(ss < 0 ? 0 : ss);
  if (k >= g_ssmat.SparsityViews.size()) g_ssmat.SparsityViews.resize(k + 1, 0);
  g_ssmat.SparsityViews[k] += 1;
  read_sparsity_view(ss, view);
}

std::uint64_t pattern_changes(int32 ss) {
  if (g_params.USE_SUBSYSDIM ? g_ssmat.SubsysRecords.allocated() && ss >= 1 && ss <= g_ssmat.SubsysRecords.extent()
                             : !g_ssmat.Stores.empty())
    if (const NodeMatrixStore* st = store_of(ss)) return st->MarkChanges;
  return sparsity_views(ss);
}

void SSV_TRIANG(int32 ss, RtArray<f64>& view) {
  if (g_params.USE_SUBSYSDIM) {
    view.set_view_of(with_triang_pair(ss).TriangMatrix);
  } else {
    plane_view(with_triang_planes().TriangMatrix, ss, view);
  }
}

void SSV_FILL(int32 ss, RtArray<blogical>& view) {
  if (g_params.USE_SUBSYSDIM) {
    view.set_view_of(with_triang_pair(ss).FillPattern);
  } else {
    plane_view(with_triang_planes().FillPattern, ss, view);
  }
}

bool sparse_order(int32 order) { return g_params.USE_SPARSE && order > g_params.SPARSE_LIMIT; }

SubsysRecord* GET_SSREC(int32 ss) {
  if (!g_params.USE_SUBSYSDIM || !g_ssmat.SubsysRecords.allocated()) return nullptr;
  return &g_ssmat.SubsysRecords(ss);
}

void FREE_SSARRAYS(int32& status) {
  SubsysMatrices& m = g_ssmat;
  // The sparse factorisations are derived from these matrices and go with them.
  sparse_free();
  status = release_with_status(m.SubsysDim);
  if (g_params.USE_SUBSYSDIM) {
    if (!m.SubsysRecords.allocated()) return;
    for (int32 ss = 1; ss <= m.SubsysRecords.extent(); ++ss) {
      SubsysRecord& r = m.SubsysRecords(ss);
      if (r.Store) {
        r.Store.reset();
        status = release_pair(r.TriangMatrix, r.FillPattern, deferred_pair(r));
        continue;
      }
      status = release_each(r.TriangMatrix, r.GM, r.SparsityMatrix, r.FillPattern, deferred_pair(r));
    }
    m.SubsysRecords.release();
    status = 0;
    return;
  }
  if (!m.Stores.empty()) {
    m.Stores.clear();
    m.Stores.shrink_to_fit();
    const int st = release_pair(m.TriangMatrix, m.FillPattern, deferred_pair(m));
    m.TriangOrder = -1;
    if (st != 0) status = st;
    return;
  }
  const int st = release_each(m.TriangMatrix, m.GM, m.SparsityMatrix, m.FillPattern, deferred_pair(m));
  m.TriangOrder = -1;
  if (st != 0) status = st;
}

}  // namespace korva
