// Pointer advance of the signal, surge, table, file and transfer-function
// blocks: every call moves each pool's pointer by the block's footprint, in
// the first step and after it, and writes nothing in the slots right before
// and right behind.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "controls/abc_dq0.hpp"
#include "controls/case_tables.hpp"
#include "controls/signal_generators.hpp"
#include "controls/slots.hpp"
#include "controls/surges.hpp"
#include "controls/transfer_function.hpp"
#include "../pool_footprints.hpp"
#include "file_fixture.hpp"
#include "run/record_reader.hpp"

namespace korva::test {
namespace {

// Calls each control block for several steps and compares how far the storage-pool pointers move
// with a fixed expected footprint. A table built once holds, for each block variant, an optional
// set-up call, a step call and the seven counts expected from each. The main test runs the set-up
// in step 0 only, then the step call in every step, on pools allocated anew for that entry. The
// two tests after it check pointers directly, where the advance depends on a number stored in STOR
// or on the table size passed in.
struct Entry {
  std::string name;
  Fp setup_fp;
  // May be empty; the test checks it as a bool before use, because calling an empty std::function
  // throws.
  std::function<void()> setup;
  // Counts stand in pool order. The first five are STOR, STORF, STORI, STORL and RTCF, so {0, 35,
  // 3, 0, 0, 0, 0} is 35 STORF and 3 STORI slots.
  Fp fp;
  std::function<void(int32)> step;
};

// Gives -2, 0, 2, -1, 1 for k = 0 to 4 and then repeats, so inputs change sign and both rise and
// fall.
f64 wave(int32 k) { return static_cast<f64>((k * 7) % 5) - 2.0; }

std::vector<Entry> entries() {
  // Static, because the lambdas use these arrays without capturing them and run after this
  // function has returned.
  static f64 table[110], outs[12], vals[4] = {3, 1, 2, 0.5};
  static int32 perm[4], iouts[4];
  for (int i = 0; i < 10; ++i) table[i] = i;
  // Order 4 needs five coefficients; the remaining six of the eleven places are zero.
  static const f64 num4[11] = {25190000.0, 269.7, 0.08435, 7.428e-07, 3.042e-11};
  static const f64 den4[11] = {25190000.0, 4524.0, 0.4916, 3.124e-05, 1e-09};
  static const f64 x0[10] = {};
  std::vector<Entry> e = {
      {"SIGNAL_GEN", kNone, {}, {0, 6, 0, 1, 0, 0, 0},
       [](int32 k) { f64 o[2]; SIGNAL_GEN(1 + k % 2, k % 3 == 0, 0.0, 500.0 * (1 + k % 2), 50, 1, -1, o); }},
      {"E_XSGEN_STEP", {0, 0, 0, 0, 4, 0, 0}, [] { E_XSGEN(2, 0.0, 30.0, 1, 0); }, {0, 6, 0, 1, 4, 0, 0},
       [](int32 k) { f64 o[2]; E_XSGEN_STEP(2, k % 4 ? 300.0 : 0.0, o); }},
      {"IMPULSE_STEP", {0, 0, 0, 0, 4, 0, 0}, [] { IMPULSE(1, 0.002, 1.0, 400.0); }, {0, 0, 1, 0, 4, 0, 0},
       [](int32) { f64 o[2]; IMPULSE_STEP(o); }},
      {"PULSE_TRAIN", kNone, {}, {0, 2, 1, 0, 0, 0, 0}, [](int32) { f64 o[2]; PULSE_TRAIN(1, 1, 0.002, 1.0, 0.003, o); }},
      {"SGEN11", kNone, {}, {11, 0, 0, 0, 0, 0, 0}, [](int32 k) { (void)SGEN11(5 + k % 2, 1.0, 50.0, 2, 1, 2, 0.002); }},
      {"SURGE_STEP", {0, 0, 0, 0, 9, 0, 3}, [] { SURGE(1, 2, 3, 4, 10); }, {0, 0, 0, 0, 9, 0, 3},
       [](int32 k) { f64 o; SURGE_STEP(wave(k) + 2.5, o); }},
      {"SURGE_IEEE1_STEP", {0, 0, 0, 0, 5, 0, 0}, [] { SURGE_IEEE1(2, 0, 0, 0, 1, 0.001); }, {0, 0, 0, 0, 5, 0, 0},
       [](int32) { f64 o; SURGE_IEEE1_STEP(o); }},
      {"SURGE2_STEP", {0, 0, 0, 0, 9, 0, 0}, [] { SURGE2(2.0, 50.0, 1.2, 1.0, 0.001); }, {0, 0, 0, 0, 9, 0, 0},
       [](int32) { f64 o; SURGE2_STEP(o); }},
      {"CONVSCALE_I", {0, 0, 0, 0, 2, 2, 0}, [] { CONVERTSCALE(0, 0, 10, 100); }, {0, 0, 0, 0, 2, 2, 0},
       [](int32 k) { CONVSCALE_I(k % 3, vals, iouts); }},
      {"CONVSCALE_R", {0, 0, 0, 0, 2, 2, 0}, [] { CONVERTSCALE(0, 0, 10, 100); }, {0, 0, 0, 0, 2, 2, 0},
       [](int32 k) { CONVSCALE_R(k % 3, vals, outs); }},
      {"XY_TABLE_V", {0, 0, 0, 0, 110, 0, 0}, [] { XY_TABLE_T(3, 2, table); }, {0, 0, 0, 0, 110, 0, 0},
       [](int32 k) { XY_TABLE_V(3, 2, k % 2, wave(k), outs); }},
      {"XY_TABLE_V2 3 x 3", {0, 0, 0, 0, 9, 0, 0}, [] { XY_TABLE_T2(3, 2, table); }, {0, 0, 0, 0, 9, 0, 0},
       [](int32 k) { XY_TABLE_V2(3, 2, k % 2, wave(k), outs); }},
      {"XY_TABLE_V2 5 x 4", {0, 0, 0, 0, 20, 0, 0}, [] { XY_TABLE_T2(5, 3, table); }, {0, 0, 0, 0, 20, 0, 0},
       [](int32 k) { XY_TABLE_V2(5, 3, k % 2, wave(k), outs); }},
      {"SORT_INDEX", kNone, {}, {0, 0, 4, 0, 0, 0, 0},
       [](int32 k) { SORT_INDEX(4, k % 5 - 2, k % 2, k % 3 - 1, vals, perm); }},
      {"TFDN10 4", kNone, {}, {0, 26, 0, 0, 0, 0, 0},
       [](int32 k) { f64 n[11], d[11], y; for (int i = 0; i < 11; ++i) n[i] = num4[i], d[i] = den4[i];
                     // The coefficients are copied anew for each call, so a change the block made
                     // to n or d could not reach the next step.
                     TFDN10(4, n, d, x0, k % 3, k % 4 == 0, wave(k), y); }},
      {"TFDN10 10", kNone, {}, {0, 122, 0, 0, 0, 0, 0},
       [](int32 k) { f64 n[11] = {1}, d[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, y;
                     // The STORF counts of the two TFDN10 entries fit N * N + 2 N + 2: 16 + 8 + 2
                     // = 26 for order 4 and 100 + 20 + 2 = 122 for order 10.
                     TFDN10(10, n, d, x0, 1, k == 0, wave(k), y); }},
      {"FILTER_BLOCK", kNone, {}, {25, 5, 0, 0, 0, 0, 0},
       [](int32 k) { f64 y; FILTER_BLOCK(1, 100.0 + (k == 5), 0, 0, 1, 1, k % 2, wave(k), y); }},
      {"FILTER_BLOCK band 4", kNone, {}, {25, 26, 0, 0, 0, 0, 0},
       [](int32 k) { f64 y; FILTER_BLOCK(4, 100.0, 2.0, 0.5, 2, 3, 0, wave(k), y); }},
      {"TFUNC_BLOCK", kNone, {}, {56, 26, 0, 0, 0, 0, 0},
       [](int32 k) { f64 y; TFUNC_BLOCK(4, num4, den4, x0, k % 2, k == 6 ? 2.0 : 1.0, wave(k), y); }},
      {"ABC_DQ0", kNone, {}, kNone,
       [](int32 k) { f64 a = 1, b = 2, c = 3, d, q, z; ABC_DQ0(a, b, c, d, q, z, 0.1 * k, k % 2 - 1); }},
      {"FILEREAD", kNone, {}, {0, 35, 3, 0, 0, 0, 0},
       [](int32 k) { f64 o[11]; FILEREAD("sig3.txt", 0, 2, 1, k < 6 ? 1 : 1, 1000.0, o); }},
      {"FILEREAD2", kNone, {}, {0, 35, 3, 0, 0, 0, 0},
       [](int32) { f64 o[11]; FILEREAD2("sig3.txt", 0, 2, 1, 2, 0, 1000.0, 0.003, o); }},
      {"XYTABLE N = 1", kNone, {}, {0, 4, 3, 1, 0, 0, 0},
       [](int32 k) { f64 o[10]; XYTABLE("table1.txt", 0, 1, k % 2, 5.0 - k, o); }},
      {"XYTABLE2 N = 2", kNone, {}, {0, 6, 3, 1, 0, 0, 0},
       [](int32 k) { f64 o[10]; XYTABLE2("table5.txt", 0, 2, 0, wave(k) + 4, o); }},
  };
  return e;
}

TEST_F(FileBlockTest, EveryBlockAdvancesEachPoolByItsFootprint) {
  for (const Entry& e : entries()) {
    allocate_pools();
    // Twelve steps take the k-dependent arguments through their patterns, including the single
    // changes at k == 5 and k == 6.
    for (int32 k = 0; k < 12; ++k) {
      at_step(k);
      // The step call passes over the set-up's slots again, so its footprint repeats those counts:
      // 9 for SURGE and 9 for SURGE_STEP.
      if (k == 0 && e.setup) expect_footprint(e.name, "set-up", k, e.setup_fp, e.setup);
      expect_footprint(e.name, "call", k, e.fp, [&] { e.step(k); });
    }
    // The file entries can leave a stream unit open, which must not carry over to the next entry.
    close_all_units();
  }
}

// XYFUNC's footprint is 1 + 2P, read from STOR+1 in every call.
TEST_F(FileBlockTest, XyfuncFootprintFromItsFirstSlot) {
  // Four points, so the footprint is 1 + 2 * 4 = 9.
  write("fp.dta", "DATADSD:\n 4\n 0 0\n 1 1\n 2 4\n 3 9\nENDPAGE\n");
  for (int32 k = 0; k < 4; ++k) {
    at_step(k);
    if (k == 0) {
      set_key(g_datafile.DataFileName, "../fp.dta");
      OPENFILE();
      set_key(g_datafile.DataSectionKey, "DATADSD:");
      GOTOSECTION();
    }
    // The marks go around the nine slots before the call, so a write just outside them shows up in
    // the check below.
    place_sentinels({9, 0, 0, 0, 0, 0, 0});
    set_bases();
    (void)XYFUNC(1, wave(k), 0, 0.0, 0.0, 1.0, 1.0, 0);
    // NEXC names the last slot taken, not the next free one, hence the - 1.
    EXPECT_EQ(g_ptrs.NEXC, kBase - 1 + 9) << k;
    EXPECT_EQ(g_nodes.STOR(kBase), 9.0);
    EXPECT_TRUE(sentinels_intact({9, 0, 0, 0, 0, 0, 0})) << k;
    if (k == 0) CLOSEFILE();
  }
  // Another footprint in STOR+1 is taken as it stands.
  at_step(5);
  set_bases();
  // The earlier points are still in the slots behind this one; 5.0 makes the block see two of
  // them, 1 + 2 * 2.
  g_nodes.STOR(kBase) = 5.0;
  (void)XYFUNC(1, 0.5, 0, 0.0, 0.0, 1.0, 1.0, 0);
  EXPECT_EQ(g_ptrs.NEXC, kBase - 1 + 5);
}

// XY_TABLE_T takes its 110 slots whatever N and M; XY_TABLE_T2 N (M + 1).
TEST_F(FileBlockTest, XyTableFootprintsAgainstTheTableSize) {
  static f64 table[110];
  for (int i = 0; i < 10; ++i) table[i] = i, table[10 + i] = i;
  // Gives 4, 9, 110 and 32 slots for XY_TABLE_T2; at 10 x 10 both forms take 110.
  for (const auto& [n, m] : std::vector<std::pair<int32, int32>>{{2, 1}, {3, 2}, {10, 10}, {4, 7}}) {
    allocate_pools();
    at_step(0);
    XY_TABLE_T(n, m, table);
    EXPECT_EQ(g_ptrs.NRTCF, 111);
    // Puts NRTCF back to 1, so the second form is counted from the same start as the first.
    g_ptrs = StoragePointers{};
    XY_TABLE_T2(n, m, table);
    EXPECT_EQ(g_ptrs.NRTCF, 1 + n * (m + 1)) << n << " " << m;
  }
}

}  // namespace
}  // namespace korva::test
