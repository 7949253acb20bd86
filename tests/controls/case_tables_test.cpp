// Scale conversion, the X-Y table given in the case and the index sort
// against hand-worked values; their refusals of bad counts.
#include <functional>
#include <string>
#include <vector>

#include "block_fixture.hpp"
#include "controls/case_tables.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

// Set-up stores its constants at the pool pointers and the step forms read them from the same
// places, so the pointers go back to their start before each step call.
TEST_F(BlockTest, ConvertScaleBothForms) {
  struct Case {
    f64 x1;
    int32 i1;
    f64 x2;
    int32 i2;
    std::vector<f64> in;
    std::vector<int32> want_i;
    std::vector<f64> want_r;
  };
  // The first row's line is y = 10 x. The integer form rounds 52.5 to 53 and limits to 0..100,
  // while the real form runs on to -10 and 200. In the second row the lower limit is 100 and the
  // upper 0: 5.0 maps to 50, under 100, and gives 100; 10.0 maps to 100, which is not under 100
  // but is over 0, and gives 0. Equal end values make a flat line.
  const Case cases[] = {
      {0.0, 0, 10.0, 100, {5.24, 5.25, -1.0, 20.0}, {52, 53, 0, 100}, {52.4, 52.5, -10.0, 200.0}},
      // The first point's value is the lower limit even when larger.
      {10.0, 100, 0.0, 0, {5.0, 9.99, 10.0, 20.0}, {100, 100, 0, 0}, {50.0, 99.9, 100.0, 200.0}},
      {2.0, 5, 4.0, 5, {-3.0, 7.0}, {5, 5}, {5.0, 5.0}},
  };
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    CONVERTSCALE(c.x1, c.i1, c.x2, c.i2);
    EXPECT_EQ(g_ptrs.NRTCF, 3);
    EXPECT_EQ(g_ptrs.NRTCI, 3);
    const int32 n = static_cast<int32>(c.in.size());
    std::vector<int32> yi(n);
    std::vector<f64> yr(n);
    g_ptrs = StoragePointers{};
    CONVSCALE_I(n, c.in.data(), yi.data());
    EXPECT_EQ(yi, c.want_i);
    g_ptrs = StoragePointers{};
    CONVSCALE_R(n, c.in.data(), yr.data());
    for (int32 j = 0; j < n; ++j) EXPECT_NEAR(yr[j], c.want_r[j], 1e-12) << j;
    // The real form passes over the same constants as its set-up.
    EXPECT_EQ(g_ptrs.NRTCF, 3);
    EXPECT_EQ(g_ptrs.NRTCI, 3);
  }
}

TEST_F(BlockTest, XyTableBothLayouts) {
  // X = (0, 1, 2), output 1 = (0, 10, 40), output 2 = (5, 5, 5).
  f64 wide[30] = {};
  const f64 rows[3][3] = {{0, 1, 2}, {0, 10, 40}, {5, 5, 5}};
  // A row of the wide layout takes ten places whatever N is, so output 1 starts at index 10; in
  // the packed layout rows follow every N places and it starts at index 3.
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) wide[10 * r + i] = rows[r][i];
  f64 packed[9];
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) packed[3 * r + i] = rows[r][i];
  struct Q {
    f64 x;
    int32 round;
    f64 y1, y2;
  };
  // With round 0, 1.5 lies halfway between 10 and 40 and gives 25, and x outside 0..2 gives the
  // end values. With round 1 the nearer point's output is taken: 1.49 gives 10, and the tie at 1.5
  // goes up to 40.
  const Q qs[] = {{1.5, 0, 25, 5}, {-1, 0, 0, 5}, {7, 0, 40, 5}, {1.49, 1, 10, 5}, {1.5, 1, 40, 5}, {1.0, 0, 10, 5}};
  for (const int layout : {1, 2}) {
    allocate_pools();
    at_step(0);
    if (layout == 1)
      XY_TABLE_T(3, 2, wide);
    else
      XY_TABLE_T2(3, 2, packed);
    // Packed, the table needs 3 X values and 2 * 3 outputs, 9 real constants; the wide form takes
    // 110 for the same table.
    EXPECT_EQ(g_ptrs.NRTCF, 1 + (layout == 1 ? 110 : 9));
    for (const Q& q : qs) {
      g_ptrs = StoragePointers{};
      f64 out[10];
      for (f64& o : out) o = -7.0;
      if (layout == 1)
        XY_TABLE_V(3, 2, q.round, q.x, out);
      else
        XY_TABLE_V2(3, 2, q.round, q.x, out);
      EXPECT_NEAR(out[0], q.y1, 1e-12) << layout << " " << q.x;
      EXPECT_EQ(out[1], q.y2);
      // The wide form clears its ten places, the packed form only M.
      EXPECT_EQ(out[2], layout == 1 ? 0.0 : -7.0);
      EXPECT_EQ(out[9], layout == 1 ? 0.0 : -7.0);
      EXPECT_EQ(g_ptrs.NRTCF, 1 + (layout == 1 ? 110 : 9));
    }
  }
}

TEST_F(BlockTest, SortIndex) {
  const f64 v[3] = {3.0, 1.0, 2.0};
  struct Case {
    int32 n, order;
    std::vector<int32> want;
  };
  // The result holds 1-based indices into v. A positive n settles the first n places, a negative
  // one the last: n = 1 ascending puts index 2 (value 1.0) first, n = -1 ascending puts index 1
  // (value 3.0) last. An n of 0 or an order other than 1 and -1 leaves 1..N.
  const Case cases[] = {{3, 1, {2, 3, 1}},  {3, -1, {1, 3, 2}},  {1, 1, {2, 1, 3}}, {-1, 1, {3, 2, 1}},
                        {-1, -1, {1, 3, 2}}, {-3, 1, {2, 3, 1}}, {0, 1, {1, 2, 3}}, {3, 2, {1, 2, 3}}};
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    std::vector<int32> p(3);
    SORT_INDEX(3, c.n, 1, c.order, v, p.data());
    EXPECT_EQ(p, c.want) << c.n << " " << c.order;
    // Three integer places are taken even when nothing is sorted.
    EXPECT_EQ(g_ptrs.NSTORI, 4);
  }
  // Kept without a request, also when the values change; the first step
  // without a request gives 1..N.
  allocate_pools();
  at_step(0);
  std::vector<int32> p(3);
  SORT_INDEX(3, 3, 0, 1, v, p.data());
  EXPECT_EQ(p, (std::vector<int32>{1, 2, 3}));
  g_ptrs = StoragePointers{};
  SORT_INDEX(3, 3, 1, 1, v, p.data());
  at_step(1);
  // Sorted afresh, w would give 1, 3, 2, so the expected 2, 3, 1 can only be the order stored in
  // step 0.
  const f64 w[3] = {0.0, 9.0, 5.0};
  SORT_INDEX(3, 3, 0, 1, w, p.data());
  EXPECT_EQ(p, (std::vector<int32>{2, 3, 1}));
  // n beyond N warns and sorts all places.
  ConsoleCapture cap;
  allocate_pools();
  at_step(0);
  SORT_INDEX(3, 5, 1, 1, v, p.data());
  EXPECT_EQ(p, (std::vector<int32>{2, 3, 1}));
  EXPECT_NE(cap.text.find("Elements to be sorted is more than the size of the array"), std::string::npos);
}

TEST_F(BlockTest, TableAndSortRefusals) {
  struct Case {
    const char* routine;
    std::function<void()> call;
    const char* text;
  };
  // X = (0, 2, 2) repeats a value, so three points with valid counts fail the ascending test.
  // Being static, the arrays need no capture in the lambdas.
  static f64 table[200] = {0, 2, 2};
  static f64 values[3];
  static int32 perm[3];
  // In double arithmetic 1.0 + 1e-21 rounds to 1.0, so CONVERTSCALE gets two equal X values.
  const Case cases[] = {
      {"CONVERTSCALE", [] { CONVERTSCALE(1.0, 3, 1.0 + 1e-21, 7); }, "create one-to-one translation"},
      {"XY_TABLE_T", [] { XY_TABLE_T(3, 1, table); }, "Data in the table should be in ascending order"},
      {"XY_TABLE_T", [] { XY_TABLE_T2(3, 1, table); }, "Data in the table should be in ascending order"},
      {"XY_TABLE_T", [] { XY_TABLE_T(11, 1, table); }, "Number of points in the table must be 2 to 10, it is 11"},
      {"XY_TABLE_T", [] { XY_TABLE_T(1, 1, table); }, "must be 2 to 10, it is 1"},
      {"XY_TABLE_T", [] { XY_TABLE_T(3, 11, table); }, "Number of outputs of the table must be 1 to 10, it is 11"},
      {"XY_TABLE_T", [] { XY_TABLE_T(3, 0, table); }, "must be 1 to 10, it is 0"},
      {"XY_TABLE_T", [] { XY_TABLE_T2(1, 1, table); }, "must be at least 2, it is 1"},
      {"XY_TABLE_T", [] { XY_TABLE_T2(3, 0, table); }, "must be at least 1, it is 0"},
      {"SORT_INDEX", [] { SORT_INDEX(0, 1, 1, 1, values, perm); }, "must be at least 1, it is 0"},
      {"SORT_INDEX", [] { SORT_INDEX(-4, 1, 1, 1, values, perm); }, "must be at least 1, it is -4"},
  };
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    ConsoleCapture cap;
    EXPECT_THROW(c.call(), RunAbort) << c.text;
    const std::size_t end = cap.text.find("Abnormal termination of KORVA by ");
    ASSERT_NE(end, std::string::npos) << cap.text;
    EXPECT_NE(cap.text.find(c.routine, end), std::string::npos) << c.text;
    // A missing text gives npos, the largest value, so this comparison fails for an absent message
    // as well as for a late one.
    EXPECT_LT(cap.text.find(c.text), end) << c.text << "\n" << cap.text;
    // A count of -4 must not move the integer pointer back below its first place.
    EXPECT_GE(g_ptrs.NSTORI, 1);
  }
}

}  // namespace
}  // namespace korva::test
