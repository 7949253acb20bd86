#include <gtest/gtest.h>

#include <string>

#include "run/run_abort.hpp"
#include "storage/written_pages.hpp"
#include "test_fixture.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

using Matrices = StorageTest;

void dims_for_matrices(int32 nodes, int32 subsystems) {
  g_dims.NDUSED[1] = nodes;
  g_dims.NDUSED[2] = subsystems;
  ND_MINIMA();
}

RtArray<int32>& subsys_dim(std::initializer_list<int32> orders) {
  int32 st = 1;
  ALLOC_SSDIM(static_cast<int32>(orders.size()), st);
  EXPECT_EQ(st, 0);
  int32 ss = 1;
  for (int32 o : orders) g_ssmat.SubsysDim(ss++) = o;
  return g_ssmat.SubsysDim;
}

TEST_F(Matrices, ThreeDimensionalLayoutStartsZeroWithDiagonalPattern) {
  dims_for_matrices(3, 2);
  RtArray<int32>& order = subsys_dim({3, 3});
  int32 st = 1;
  ALLOCATION(2, order, st);
  ASSERT_EQ(st, 0);
  const RtArray<f64>& gm = g_ssmat.GM;
  ASSERT_EQ(gm.rank(), 3);
  for (int32 s = 1; s <= 2; ++s)
    for (int32 j = 1; j <= 3; ++j)
      for (int32 i = 1; i <= 3; ++i) {
        EXPECT_EQ(gm(i, j, s), 0.0);
        EXPECT_EQ(g_ssmat.SparsityMatrix(i, j, s), i == j ? kByteTrue : kByteFalse) << i << j << s;
      }
}

TEST_F(Matrices, SecondAllocationRestoresTheStateWithoutAllocating) {
  dims_for_matrices(3, 2);
  RtArray<int32>& order = subsys_dim({3, 3});
  int32 st = 0;
  ALLOCATION(2, order, st);
  g_ssmat.GM(1, 2, 2) = 5.0;
  g_ssmat.SparsityMatrix(1, 2, 2) = kByteTrue;
  const f64* data = g_ssmat.GM.data();
  ALLOCATION(2, order, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(g_ssmat.GM.data(), data);
  EXPECT_EQ(g_ssmat.GM(1, 2, 2), 0.0);
  EXPECT_EQ(g_ssmat.SparsityMatrix(1, 2, 2), kByteFalse);
  EXPECT_EQ(g_ssmat.SparsityMatrix(2, 2, 2), kByteTrue);
}

TEST_F(Matrices, ViewOfAPlaneAddressesThatSubsystem) {
  dims_for_matrices(3, 2);
  RtArray<int32>& order = subsys_dim({3, 3});
  int32 st = 0;
  ALLOCATION(2, order, st);
  for (int32 s = 1; s <= 2; ++s)
    for (int32 j = 1; j <= 3; ++j)
      for (int32 i = 1; i <= 3; ++i) g_ssmat.GM(i, j, s) = 100.0 * s + 10.0 * i + j;
  GmView v;
  SSV_GM(2, v);
  EXPECT_EQ(v.store(), nullptr);
  EXPECT_TRUE(v.dense().is_view());
  EXPECT_EQ(v.dense().rank(), 2);
  EXPECT_EQ(v.extent(1), 3);
  EXPECT_EQ(v.extent(2), 3);
  for (int32 j = 1; j <= 3; ++j)
    for (int32 i = 1; i <= 3; ++i) EXPECT_EQ(v(i, j), g_ssmat.GM(i, j, 2));
  v(3, 1) = -1.0;
  EXPECT_EQ(g_ssmat.GM(3, 1, 2), -1.0);
  // A view owns nothing: forgetting it leaves the matrix allocated.
  v.dense().release();
  EXPECT_TRUE(g_ssmat.GM.allocated());
  EXPECT_EQ(g_ssmat.GM(3, 1, 2), -1.0);

  SpView p;
  SSV_SPARS(1, p);
  EXPECT_EQ(p(2, 2), kByteTrue);
  EXPECT_EQ(p(1, 2), kByteFalse);
  EXPECT_EQ(GET_SSREC(1), nullptr);
}

TEST_F(Matrices, TriangularPairThreeDimensionalUsesTheIdealBranchOrder) {
  dims_for_matrices(3, 2);
  RtArray<int32>& order = subsys_dim({3, 3});
  g_mna.MnaDim = 5;
  int32 st = 1;
  ALLOC_TRIANG(2, order, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(g_ssmat.TriangMatrix.extent(1), 5);
  EXPECT_EQ(g_ssmat.FillPattern.extent(2), 5);
  EXPECT_EQ(g_ssmat.FillPattern.extent(3), 2);
  RtArray<blogical> f;
  SSV_FILL(2, f);
  EXPECT_EQ(f(5, 5), kByteFalse);  // no diagonal in the fill pattern
  RtArray<f64> t;
  SSV_TRIANG(2, t);
  t(4, 5) = 2.5;
  EXPECT_EQ(g_ssmat.TriangMatrix(4, 5, 2), 2.5);
}

// The dense matrices of a large subsystem come cleared without a pass over
// them: a case that uses few of their entries (the sparse path) brings in
// only the pages it uses, in both layouts. (Order 6000: every matrix is at
// least 32 MB and so comes as fresh pages of the system.)
TEST_F(Matrices, LargeMatricesStartClearedWithoutBeingTouched) {
  for (const bool records : {false, true}) {
    SCOPED_TRACE(records ? "record layout" : "three-dimensional layout");
    release_everything();
    g_params.USE_SUBSYSDIM = records;
    dims_for_matrices(6000, 1);
    RtArray<int32>& order = subsys_dim({6000});
    g_mna.MnaDim = 6000;
    int32 st = 1;
    ALLOCATION(1, order, st);
    ASSERT_EQ(st, 0);
    ALLOC_TRIANG(1, order, st);
    ASSERT_EQ(st, 0);
    RtArray<f64> tr;
    RtArray<blogical> fill;
    GmView gmv;
    SSV_GM(1, gmv);
    RtArray<f64>& gm = gmv.dense();
    SSV_TRIANG(1, tr);
    SSV_FILL(1, fill);
    ASSERT_EQ(gm.size(), 6000u * 6000u);
    const WrittenPages wg(gm.data(), gm.size() * sizeof(f64));
    const WrittenPages wt(tr.data(), tr.size() * sizeof(f64));
    const WrittenPages wf(fill.data(), fill.size());
    if (!wg.all()) {
      EXPECT_LE(wg.written_count(), 1u);
      EXPECT_LE(wt.written_count(), 1u);
      EXPECT_LE(wf.written_count(), 1u);
    }
    EXPECT_EQ(gm(5999, 6000), 0.0);
    EXPECT_EQ(tr(6000, 3), 0.0);
    EXPECT_EQ(fill(5, 5), kByteFalse);
    if (records) continue;  // the record layout allocates once per process
    // A later run clears what the earlier one wrote, and only that.
    gm(5999, 6000) = 4.0;
    gm(1, 1) = 1.0;
    tr(6000, 3) = 5.0;
    fill(5, 5) = kByteTrue;
    ALLOCATION(1, order, st);
    ALLOC_TRIANG(1, order, st);
    EXPECT_EQ(gm(5999, 6000), 0.0);
    EXPECT_EQ(gm(1, 1), 0.0);
    EXPECT_EQ(tr(6000, 3), 0.0);
    EXPECT_EQ(fill(5, 5), kByteFalse);
    const WrittenPages again(gm.data(), gm.size() * sizeof(f64));
    if (!again.all()) {
      EXPECT_LE(again.written_count(), 3u);
    }
  }
}

// Matrices of an order that may be solved sparse take their triangular pair
// at its first view (a sparse subsystem without ideal branches or sources
// never takes one): then of the order given and cleared; a pair never taken
// is nothing missing at the release. An order below the sparse limit takes
// its pair at once. Both layouts.
TEST_F(Matrices, TriangularPairOfASparseOrderWaitsForItsFirstView) {
  struct Row {
    bool records;
    int32 limit;  // SPARSE_LIMIT: order 3 may be solved sparse when above it
    bool view;    // the test takes a view of subsystem 1's pair
  };
  for (const Row& row : {Row{false, 2, true}, Row{false, 2, false}, Row{false, 3, false}, Row{true, 2, true},
                         Row{true, 2, false}, Row{true, 3, false}}) {
    SCOPED_TRACE(std::string(row.records ? "records" : "three-dimensional") + ", limit " +
                 std::to_string(row.limit) + (row.view ? ", viewed" : ""));
    release_everything();
    g_params.USE_SUBSYSDIM = row.records;
    g_params.USE_SPARSE = true;
    g_params.SPARSE_LIMIT = row.limit;
    dims_for_matrices(3, 2);
    RtArray<int32>& order = subsys_dim({3, 3});
    g_mna.MnaDim = 3;
    int32 st = 1;
    ALLOCATION(2, order, st);
    ALLOC_TRIANG(2, order, st);
    EXPECT_EQ(st, 0);
    auto pair_of = [&](int32 ss) -> RtArray<f64>& {
      return row.records ? GET_SSREC(ss)->TriangMatrix : g_ssmat.TriangMatrix;
    };
    const bool deferred = row.limit < 3;
    EXPECT_EQ(pair_of(1).allocated(), !deferred);
    if (row.view) {
      RtArray<f64> t;
      RtArray<blogical> f;
      SSV_TRIANG(1, t);
      SSV_FILL(1, f);
      EXPECT_TRUE(pair_of(1).allocated());
      ASSERT_EQ(t.extent(1), 3);
      EXPECT_EQ(t.extent(2), 3);
      EXPECT_EQ(f.extent(1), 3);
      EXPECT_EQ(t(3, 2), 0.0);
      EXPECT_EQ(f(3, 3), kByteFalse);
      t(3, 2) = 1.5;
      SSV_TRIANG(1, t);  // the same matrix at the next view
      EXPECT_EQ(t(3, 2), 1.5);
      // The records' other subsystem still waits for its own view.
      if (row.records) {
        EXPECT_FALSE(pair_of(2).allocated());
      }
    }
    FREE_SSARRAYS(st);
    EXPECT_EQ(st, 0);
  }
}

// A subsystem of an order that may be solved sparse keeps GM and its
// pattern in a store, with no square array: the diagonal marked, every value
// 0; a write keeps its entry, a read keeps nothing; a mark set or cleared
// moves the count of pattern changes, a mark set again does not; a later run
// clears the store to its first order. A smaller order keeps square arrays.
// Both layouts.
TEST_F(Matrices, ASparseOrderKeepsGmAndItsPatternInAStore) {
  for (const bool records : {false, true}) {
    SCOPED_TRACE(records ? "record layout" : "three-dimensional layout");
    release_everything();
    g_params.USE_SUBSYSDIM = records;
    g_params.USE_SPARSE = true;
    g_params.SPARSE_LIMIT = 3;
    dims_for_matrices(5, 2);
    RtArray<int32>& order = subsys_dim({5, records ? 3 : 5});
    int32 st = 1;
    ALLOCATION(2, order, st);
    ASSERT_EQ(st, 0);
    EXPECT_FALSE(g_ssmat.GM.allocated());
    EXPECT_FALSE(g_ssmat.SparsityMatrix.allocated());
    GmView gm;
    SpView sp;
    SSV_GM(1, gm);
    SSV_SPARS(1, sp);
    ASSERT_NE(gm.store(), nullptr);
    EXPECT_EQ(sp.store(), gm.store());
    EXPECT_FALSE(gm.dense().allocated());
    EXPECT_EQ(gm.extent(1), 5);
    for (int32 j = 1; j <= 5; ++j)
      for (int32 i = 1; i <= 5; ++i) {
        EXPECT_EQ(gm.at(i, j), 0.0);
        EXPECT_EQ(sp(i, j), i == j ? kByteTrue : kByteFalse);
      }
    const std::uint64_t c0 = pattern_changes(1);
    gm(4, 2) += 1.5;
    gm(2, 4) = gm(4, 2);
    EXPECT_EQ(gm.at(2, 4), 1.5);
    EXPECT_EQ(gm.at(5, 1), 0.0);
    EXPECT_EQ(gm.store()->column(1).size(), 1u);  // the read kept nothing
    EXPECT_EQ(pattern_changes(1), c0);
    sp.set(4, 2);
    EXPECT_EQ(sp(4, 2), kByteTrue);
    const std::uint64_t c1 = pattern_changes(1);
    EXPECT_NE(c1, c0);
    sp.set(4, 2);
    sp.set(5, 5);
    sp.set(1, 3, kByteFalse);  // never marked
    EXPECT_EQ(pattern_changes(1), c1);
    sp.set(4, 2, kByteFalse);
    EXPECT_EQ(sp(4, 2), kByteFalse);
    EXPECT_NE(pattern_changes(1), c1);
    // The column keeps its rows ascending.
    gm(1, 2) = 2.0;
    gm(5, 2) = 3.0;
    std::vector<int32> rows;
    for (const NodeMatrixStore::Entry& e : gm.store()->column(2)) rows.push_back(e.row);
    EXPECT_EQ(rows, (std::vector<int32>{1, 2, 4, 5}));
    // Subsystem 2 of the record layout has a smaller order: square arrays.
    SSV_GM(2, gm);
    EXPECT_EQ(gm.store() == nullptr, records);
    if (!records) {
      // A later run: the store cleared, the diagonal marked again.
      SSV_GM(1, gm);
      ALLOCATION(2, order, st);
      EXPECT_EQ(gm.at(2, 4), 0.0);
      EXPECT_EQ(sp(2, 2), kByteTrue);
      EXPECT_EQ(sp(4, 2), kByteFalse);
    }
    FREE_SSARRAYS(st);
    EXPECT_TRUE(g_ssmat.Stores.empty());
  }
}

// A later run clears what the earlier one left in the triangular pair.
TEST_F(Matrices, SecondTriangularAllocationClearsThePair) {
  dims_for_matrices(3, 2);
  RtArray<int32>& order = subsys_dim({3, 3});
  g_mna.MnaDim = 4;
  int32 st = 1;
  ALLOC_TRIANG(2, order, st);
  g_ssmat.TriangMatrix(4, 1, 2) = 2.5;
  g_ssmat.FillPattern(3, 3, 1) = kByteTrue;
  const f64* data = g_ssmat.TriangMatrix.data();
  ALLOC_TRIANG(2, order, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(g_ssmat.TriangMatrix.data(), data);
  EXPECT_EQ(g_ssmat.TriangMatrix(4, 1, 2), 0.0);
  EXPECT_EQ(g_ssmat.FillPattern(3, 3, 1), kByteFalse);
}

TEST_F(Matrices, RecordLayoutSizesEachSubsystemByItsOrder) {
  g_params.USE_SUBSYSDIM = true;
  dims_for_matrices(4, 3);
  RtArray<int32>& order = subsys_dim({4, 0, 2});
  int32 st = 1;
  ALLOCATION(3, order, st);
  ASSERT_EQ(st, 0);
  ASSERT_TRUE(g_ssmat.SubsysRecords.allocated());
  EXPECT_FALSE(g_ssmat.GM.allocated());
  GmView v;
  SSV_GM(1, v);
  EXPECT_EQ(v.extent(1), 4);
  EXPECT_EQ(v.extent(2), 4);
  EXPECT_TRUE(v.dense().is_view());
  SSV_GM(2, v);
  EXPECT_EQ(v.extent(1), 0);
  EXPECT_EQ(v.extent(2), 0);
  EXPECT_EQ(v.dense().size(), 0u);
  SpView p;
  SSV_SPARS(3, p);
  EXPECT_EQ(p(1, 1), kByteTrue);
  EXPECT_EQ(p(2, 1), kByteFalse);
  EXPECT_EQ(p(2, 2), kByteTrue);
  SSV_GM(3, v);
  v(2, 1) = 7.0;
  EXPECT_EQ(g_ssmat.SubsysRecords(3).GM(2, 1), 7.0);
  EXPECT_EQ(GET_SSREC(3), &g_ssmat.SubsysRecords(3));

  // Triangular pair of the orders the caller passes.
  RtArray<int32> mna;
  mna.try_allocate(3);
  mna(1) = 6;
  mna(2) = 1;
  mna(3) = 2;
  ALLOC_TRIANG(3, mna, st);
  EXPECT_EQ(st, 0);
  RtArray<f64> t;
  SSV_TRIANG(1, t);
  EXPECT_EQ(t.extent(1), 6);
  RtArray<blogical> f;
  SSV_FILL(2, f);
  EXPECT_EQ(f.extent(2), 1);
  EXPECT_EQ(f(1, 1), kByteFalse);
}

// A run without triangularisation: the missing matrix is reported, and
// every matrix that is allocated is released all the same.
TEST_F(Matrices, FreeWithoutTriangularMatrixReportsAndReleasesTheOthers) {
  dims_for_matrices(3, 2);
  RtArray<int32>& order = subsys_dim({3, 3});
  int32 st = 0;
  ALLOCATION(2, order, st);
  FREE_SSARRAYS(st);
  EXPECT_NE(st, 0);
  EXPECT_FALSE(g_ssmat.SubsysDim.allocated());
  EXPECT_FALSE(g_ssmat.GM.allocated());
  EXPECT_FALSE(g_ssmat.SparsityMatrix.allocated());

  // With the triangular matrices too: everything goes, nothing to report.
  subsys_dim({3, 3});
  ALLOCATION(2, order, st);
  g_mna.MnaDim = 3;
  ALLOC_TRIANG(2, order, st);
  FREE_SSARRAYS(st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(g_ssmat.GM.allocated());
  EXPECT_FALSE(g_ssmat.TriangMatrix.allocated());
  EXPECT_FALSE(g_ssmat.FillPattern.allocated());
}

TEST_F(Matrices, FreeRecordLayoutReleasesEverything) {
  g_params.USE_SUBSYSDIM = true;
  dims_for_matrices(3, 2);
  RtArray<int32>& order = subsys_dim({3, 2});
  int32 st = 0;
  ALLOCATION(2, order, st);
  ALLOC_TRIANG(2, order, st);
  FREE_SSARRAYS(st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(g_ssmat.SubsysRecords.allocated());
  EXPECT_FALSE(g_ssmat.SubsysDim.allocated());
}

// Runs f, expecting the allocation failure path; returns the console output.
template <typename F>
std::string expect_allocation_abort(F f) {
  std::string out;
  textio::set_console_capture(&out);
  g_rtmem.MaxBlockBytes = 64;  // a larger block cannot be had
  bool aborted = false;
  try {
    f();
  } catch (const RunAbort&) {
    aborted = true;
  }
  g_rtmem.MaxBlockBytes = RtMemory{}.MaxBlockBytes;
  textio::set_console_capture(nullptr);
  EXPECT_TRUE(aborted);
  return out;
}

void expect_failure_lines(const std::string& out) {
  const auto a = out.find("Memory requirement too high, Errors in allocation.");
  // The second line is longer than a free-format line and may be broken.
  const auto b = out.find("Try optimize memory allocation in Project Settings");
  EXPECT_NE(out.find("use 64-bit build"), std::string::npos);
  const auto c = out.find("ALLOCATION");
  EXPECT_NE(a, std::string::npos) << out;
  EXPECT_NE(b, std::string::npos) << out;
  EXPECT_NE(c, std::string::npos) << out;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

TEST_F(Matrices, FailedAllocationReportsAndAbortsFromEitherRoutine) {
  dims_for_matrices(20, 2);
  RtArray<int32>& order = subsys_dim({20, 20});
  expect_failure_lines(expect_allocation_abort([&] {
    int32 st = 0;
    ALLOCATION(2, order, st);
  }));
  g_mna.MnaDim = 20;
  expect_failure_lines(expect_allocation_abort([&] {
    int32 st = 0;
    ALLOC_TRIANG(2, order, st);
  }));
  g_params.USE_SUBSYSDIM = true;
  expect_failure_lines(expect_allocation_abort([&] {
    int32 st = 0;
    ALLOCATION(2, order, st);
  }));
}

TEST_F(Matrices, LaterRunWithALargerSubsystemEndsTheRunClearly) {
  g_params.USE_SUBSYSDIM = true;
  dims_for_matrices(4, 2);
  RtArray<int32>& order = subsys_dim({2, 2});
  int32 st = 0;
  ALLOCATION(2, order, st);
  order(2) = 4;
  std::string out;
  textio::set_console_capture(&out);
  EXPECT_THROW(ALLOCATION(2, order, st), RunAbort);
  textio::set_console_capture(nullptr);
  EXPECT_NE(out.find("Subsystem 2 needs order 4, allocated 2."), std::string::npos) << out;
}

TEST_F(Matrices, TriangularRecordsWithoutSubsystemRecordsEndTheRun) {
  g_params.USE_SUBSYSDIM = true;
  dims_for_matrices(4, 2);
  RtArray<int32>& order = subsys_dim({2, 2});
  std::string out;
  textio::set_console_capture(&out);
  int32 st = 0;
  EXPECT_THROW(ALLOC_TRIANG(2, order, st), RunAbort);
  textio::set_console_capture(nullptr);
  EXPECT_NE(out.find("ALLOCATION"), std::string::npos);
}

}  // namespace
}  // namespace korva
