// Ideal-branch tables and the extended equations, solved through the
// per-step network solution and checked against hand solutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "components/branch_setup.hpp"
#include "net_fixture.hpp"
#include "network/mna_tables.hpp"
#include "storage/storage.hpp"

namespace korva::test {
namespace {

struct Rec {
  int32 ss;
  std::vector<std::pair<int32, int32>> pairs;
};

// Writes the MANA: records as the map-file reader leaves them.
void write_records(const std::vector<Rec>& recs) {
  for (std::size_t k = 0; k < recs.size(); ++k) {
    ManaRecord& r = g_mna.ManaRecords(static_cast<int32>(k + 1));
    r = ManaRecord{};
    r.Row = -7;  // not written for a record without a row
    r.Subsystem = recs[k].ss;
    r.PairCount = static_cast<int32>(recs[k].pairs.size());
    for (std::size_t j = 0; j < recs[k].pairs.size() && j < 5; ++j) {
      r.Nodes[2 * j] = recs[k].pairs[j].first;
      r.Nodes[2 * j + 1] = recs[k].pairs[j].second;
    }
  }
  g_mna.NumManaRecords = static_cast<int32>(recs.size());
}

// Dimension 72, the record and row arrays and the records; the working
// matrices are left to the set-up after the map file.
void mana_records(const std::vector<Rec>& recs) {
  const int32 n = static_cast<int32>(recs.size());
  g_dims.NDUSED[72] = n;
  g_dims.ND[72] = n < 1 ? 1 : n;
  g_mna.ManaRecords.allocate_cleared(g_dims.ND[72]);
  g_mna.IdealBrTable.allocate_cleared(g_dims.ND[72]);
  write_records(recs);
  g_ssmat.TriangMatrix.release();
  g_ssmat.FillPattern.release();
  g_run.RunIndex = 1;
}

void mana_setup(const std::vector<Rec>& recs) {
  mana_records(recs);
  g_params.USE_MANA = true;
  MNA_ALLOC();
}

int32 resistor(int32 ss, int32 from, int32 to, f64 R) {
  const int32 b = add_branch(ss, from, to);
  BR_RLC_SET(b, ss, true, false, false, R, 0, 0);
  return b;
}

int32 source(int32 ss, int32 node, f64 E, f64 R) {
  const int32 b = resistor(ss, 0, node, R);
  g_branch.EBR(b, ss) = g_branch.EBRD(b, ss) = E;
  g_branch.SOURCE(b, ss) = kTrue;
  return b;
}

void start_solution() {
  convert_gm_diagonal();
  SET_USEKLU();
  run_start();
}

// ---------------------------------------------------------------- solutions

struct HandCase {
  const char* name;
  std::function<void()> network;  // branches of subsystem 1
  std::vector<Rec> recs;
  std::function<void()> rows;  // kinds and parameters of the rows
  f64 v1, v2, current;          // hand solution: V(1), V(2), current of row 1
};

// E = 10 kV behind 2 ohm into node 1 in every case.
std::vector<HandCase> hand_cases() {
  return {
      {"short between loaded nodes",
       [] {
         source(1, 1, 10.0, 2.0);
         resistor(1, 1, 0, 4.0);
         resistor(1, 2, 0, 8.0);
       },
       {{1, {{1, 2}}}},
       [] {},
       // (10 - V) / 2 = V / 4 + V / 8; the short carries V / 8.
       5.0 / 0.875, 5.0 / 0.875, 5.0 / 0.875 / 8.0},
      {"series resistance and source voltage",
       [] {
         source(1, 1, 10.0, 2.0);
         resistor(1, 2, 0, 8.0);
       },
       {{1, {{1, 2}}}},
       [] { MNA_SET_SRC(3.0, 2.0, 0, 0, 1); },
       // V1 - V2 - 2 I = 3 with V1 = 10 - 2 I, V2 = 8 I: I = 7 / 12.
       10.0 - 2.0 * 7.0 / 12.0, 8.0 * 7.0 / 12.0, 7.0 / 12.0},
      {"voltage-controlled voltage source",
       [] {
         source(1, 1, 10.0, 2.0);
         resistor(1, 1, 0, 4.0);
         resistor(1, 2, 0, 8.0);
       },
       {{1, {{1, 0}, {2, 0}}}},
       [] {
         IdealBrRow& r = g_mna.IdealBrTable(1);
         r.Kind = 1;
         r.Param1 = 3.0;
       },
       // V1 = 20/3, V2 = 3 V1; the source takes -V2/8 from node 2.
       20.0 / 3.0, 20.0, -2.5},
      {"voltage-controlled current source",
       [] {
         source(1, 1, 10.0, 2.0);
         resistor(1, 1, 0, 4.0);
         resistor(1, 2, 0, 8.0);
       },
       {{1, {{1, 0}, {2, 0}}}},
       [] { MNA_SET_VCCS(0.5, 1); },
       // I = 0.5 V1 enters node 2.
       20.0 / 3.0, 8.0 * 10.0 / 3.0, 10.0 / 3.0},
      {"current-controlled current source",
       [] {
         source(1, 1, 10.0, 2.0);
         resistor(1, 2, 0, 8.0);
         resistor(1, 3, 0, 4.0);
       },
       {{1, {{1, 3}, {2, 0}}}},
       [] { MNA_SET_CCCS(2.0, 1); },
       // The short 1-3 carries V/4 with V = 20/3; 2 I enters node 2.
       20.0 / 3.0, 2.0 * 8.0 * 5.0 / 3.0, 5.0 / 3.0},
      {"ideal transformer",
       [] {
         source(1, 1, 10.0, 2.0);
         resistor(1, 2, 0, 8.0);
       },
       {{1, {{1, 0}, {2, 0}}}},
       [] { MNA_SET_XFMR(2.0, 0.0, 1); },
       // V2 = 2 V1, 8 ohm seen as 2 ohm at node 1: V1 = 5.
       5.0, 10.0, -1.25},
  };
}

class HandSolutions : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HandSolutions, ExtendedEquationsGiveTheHandSolution) {
  const HandCase c = hand_cases()[GetParam()];
  SCOPED_TRACE(c.name);
  net_allocate(4, 1, 8);
  c.network();
  mana_setup(c.recs);
  c.rows();
  start_solution();
  ASSERT_TRUE(is_true(g_solve.UseKlu(1)));
  for (int32 k = 0; k < 3; ++k) {
    run_step(k);
    EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), c.v1, 1e-9) << "step " << k;
    EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), c.v2, 1e-9) << "step " << k;
    EXPECT_NEAR(g_mna.IdealBrTable(1).Current, c.current, 1e-9) << "step " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HandSolutions, ::testing::Range<std::size_t>(0, 6));

TEST(IdealBranches, SourceDrivenRowHoldsTheBranchVoltageAndStoresItsCurrent) {
  // 10 kV behind 2 ohm into node 1, 4 ohm from node 1 to node 2, and an
  // ideal 6 kV source branch from ground to node 2 carried by a kind-5 row.
  net_allocate(4, 1, 8);
  source(1, 1, 10.0, 2.0);
  resistor(1, 1, 2, 4.0);
  const int32 be = add_branch(1, 0, 2);
  g_branch.EBR(be, 1) = g_branch.EBRD(be, 1) = 6.0;
  g_branch.SOURCE(be, 1) = kTrue;
  mana_setup({{1, {{0, 2}}}});
  MNA_SET_SRC(0.0, 0.0, be, 1, 1);
  g_mna.IdealBrTable(1).Kind = 5;
  start_solution();
  for (int32 k = 0; k < 3; ++k) {
    run_step(k);
    // (10 - V1) / 2 = (V1 - 6) / 4: V1 = 26/3; 2/3 flows into the source.
    EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), 6.0, 1e-9);
    EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), 26.0 / 3.0, 1e-9);
    EXPECT_NEAR(g_branch.CBR(be, 1), -2.0 / 3.0, 1e-9);
  }
}

TEST(IdealBranches, ParallelShortIsDisabledAndTheOtherCarriesTheCurrent) {
  // Subsystem 2: nodes 1..7 with 10 ohm to ground, 10 kV behind 2 ohm at
  // node 3, two zero-resistance rows between nodes 3 and 7.
  net_allocate(7, 2, 12);
  resistor(1, 1, 0, 1.0);
  for (int32 n = 1; n <= 7; ++n) resistor(2, n, 0, 10.0);
  source(2, 3, 10.0, 2.0);
  mana_setup({{2, {{3, 7}}}, {2, {{3, 7}}}});
  ASSERT_EQ(g_mna.IdealBrFirst(2), 1);
  start_solution();
  ConsoleCapture cap;
  run_step(0);
  EXPECT_NE(cap.text.find("parallel ideal branch between nodes  3 ,7 in subsystem 2 disabled "), std::string::npos)
      << cap.text;
  // (10 - V) / 2 = 2 V / 10: V = 50/7 at nodes 3 and 7; 5/7 through the short.
  EXPECT_NEAR(g_nodes.NodeVoltage(3, 2), 50.0 / 7.0, 1e-9);
  EXPECT_NEAR(g_nodes.NodeVoltage(7, 2), 50.0 / 7.0, 1e-9);
  EXPECT_NEAR(g_mna.IdealBrTable(1).Current, 5.0 / 7.0, 1e-9);
  EXPECT_NEAR(g_mna.IdealBrTable(2).Current, 0.0, 1e-12);
  EXPECT_EQ(g_mna.IdealBrTable(2).IdealFlag, 1);
  // The disabled variable (9) keeps only its diagonal.
  RtArray<f64> T;
  RtArray<blogical> F;
  SSV_TRIANG(2, T);
  SSV_FILL(2, F);
  for (int32 j = 1; j <= 9; ++j) {
    const f64 d = j == 9 ? 1.0 : 0.0;
    EXPECT_EQ(T(9, j), d) << j;
    EXPECT_EQ(T(j, 9), d) << j;
    EXPECT_EQ(F(9, j) != 0, j == 9) << j;
    EXPECT_EQ(F(j, 9) != 0, j == 9) << j;
  }
}

// ------------------------------------------------------------ MNA_PROCESS

// Subsystem 1 with six nodes and the given kind-0 rows (from, to, Param1);
// returns the console text of one MNA_PROCESS.
std::string process(const std::vector<std::pair<std::pair<int32, int32>, f64>>& rows) {
  net_allocate(6, 1, 4);
  g_nodes.BusCount(1) = 6;
  std::vector<Rec> recs;
  for (const auto& r : rows) recs.push_back({1, {r.first}});
  mana_setup(recs);
  for (std::size_t k = 0; k < rows.size(); ++k) g_mna.IdealBrTable(static_cast<int32>(k + 1)).Param1 = rows[k].second;
  ConsoleCapture cap;
  MNA_PROCESS(1);
  return cap.text;
}

std::vector<int32> disabled_rows() {
  RtArray<f64> T;
  SSV_TRIANG(1, T);
  std::vector<int32> out;
  for (int32 r = g_mna.IdealBrFirst(1); r <= g_mna.IdealBrLast(1); ++r) {
    const int32 m = g_nodes.BusCount(1) + r;
    bool only_diag = T(m, m) == 1.0;
    for (int32 j = 1; j <= g_mna.MnaOrder(1); ++j)
      if (j != m && (T(m, j) != 0.0 || T(j, m) != 0.0)) only_diag = false;
    if (only_diag) out.push_back(r);
  }
  return out;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(IdealBranches, LoopSearchCases) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::pair<int32, int32>, f64>> rows;
    std::vector<int32> disabled;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"loop through ground", {{{1, 2}, 0}, {{2, 0}, 0}, {{1, 0}, 0}}, {2}, {"nodes  2 ,0 in subsystem 1"}},
      {"two groups with a loop each",
       {{{1, 2}, 0}, {{2, 1}, 0}, {{3, 4}, 0}, {{4, 3}, 0}},
       {2, 4},
       {"nodes  1 ,2 in", "nodes  3 ,4 in"}},
      {"branch on itself", {{{1, 2}, 0}, {{5, 5}, 0}}, {2}, {"nodes  5 ,5 in"}},
      {"resistance above 1e-20 takes no part", {{{1, 2}, 2e-20}, {{1, 2}, 1e-20}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = process(c.rows);
    EXPECT_EQ(count_of(text, "parallel ideal branch"), static_cast<int>(c.messages.size())) << text;
    for (const std::string& m : c.messages) EXPECT_NE(text.find(m), std::string::npos) << text;
    std::vector<int32> got = disabled_rows();
    EXPECT_EQ(got, c.disabled);
    // The same search on its own: from-nodes at 1.., to-nodes at NMANA + 1..
    const int32 n = static_cast<int32>(c.rows.size());
    RtArray<int32> nodes, status;
    nodes.allocate_cleared(2 * n);
    status.allocate_cleared(n);
    for (int32 k = 1; k <= n; ++k) {
      nodes(k) = c.rows[static_cast<std::size_t>(k - 1)].first.first;
      nodes(n + k) = c.rows[static_cast<std::size_t>(k - 1)].first.second;
    }
    const int32 count = c.disabled.empty() ? 0 : n;  // the last case has no zero-resistance loop
    ConsoleCapture cap;
    MNA_PARALL(status, 1, nodes, count);
    for (int32 k = 1; k <= count; ++k) {
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), k) != c.disabled.end();
      EXPECT_EQ(status(k), off ? -1 : 1) << k;
    }
    EXPECT_EQ(count_of(cap.text, "parallel ideal branch"), static_cast<int>(c.messages.size())) << cap.text;
  }
  // The last case: Param1 = 2e-20 is a resistance, 1e-20 counts as ideal.
  RtArray<f64> T;
  SSV_TRIANG(1, T);
  EXPECT_EQ(T(7, 7), -2e-20);
  EXPECT_EQ(g_mna.IdealBrTable(1).IdealFlag, 0);
  EXPECT_EQ(T(8, 8), 0.0);
  EXPECT_EQ(g_mna.IdealBrTable(2).IdealFlag, 1);
}

TEST(IdealBranches, SwitchFollowingRowsAndRowsWithoutEquation) {
  net_allocate(3, 1, 4);
  const int32 sw1 = add_branch(1, 1, 2);
  const int32 sw2 = add_branch(1, 1, 2);
  g_nodes.BusCount(1) = 3;
  mana_setup({{1, {{1, 2}}}, {1, {{1, 2}}}, {1, {{1, 2}}}, {1, {{2, 3}}}});
  // Two closed (ideal) switch rows in parallel, one open, one of no kind.
  g_branch.IDEALBR(sw1, 1) = kTrue;
  MNA_SET_SWBR(0.0, 0.0, sw1, 0, 1);
  MNA_SET_SWBR(0.0, 0.0, sw1, 0, 2);
  MNA_SET_SWBR(0.0, 0.0, sw2, 0, 3);
  g_mna.IdealBrTable(4).Kind = 7;
  ConsoleCapture cap;
  MNA_PROCESS(1);
  EXPECT_EQ(cap.text.find("parallel ideal branch"), std::string::npos) << "switch rows are not searched";
  EXPECT_EQ(g_mna.IdealBrTable(1).IdealFlag, 1);
  EXPECT_EQ(g_mna.IdealBrTable(2).IdealFlag, 1);
  RtArray<f64> T;
  RtArray<blogical> F;
  SSV_TRIANG(1, T);
  SSV_FILL(1, F);
  // Closed: the short's entries. Open: only A(m, m) = 1, pattern of its nodes kept.
  EXPECT_EQ(T(1, 4), 1.0);
  EXPECT_EQ(T(4, 2), -1.0);
  EXPECT_EQ(T(6, 6), 1.0);
  EXPECT_EQ(T(1, 6), 0.0);
  EXPECT_EQ(T(6, 1), 0.0);
  EXPECT_NE(F(1, 6), 0);
  EXPECT_NE(F(6, 2), 0);
  // No kind: neither entries nor pattern, not even on the diagonal.
  for (int32 j = 1; j <= 7; ++j) {
    EXPECT_EQ(T(7, j), 0.0);
    EXPECT_EQ(F(7, j), 0);
    EXPECT_EQ(F(j, 7), 0);
  }
}

TEST(IdealBranches, LookupTakesTheLastMatchingControlledRow) {
  net_allocate(4, 1, 4);
  g_nodes.BusCount(1) = 4;
  mana_setup({{1, {{1, 2}}}, {1, {{1, 2}, {3, 4}}}, {1, {{4, 0}, {1, 2}}}});
  IdealBrRow* r = &g_mna.IdealBrTable(1);
  r[0].Current = 9.0;  // kind 0: skipped
  MNA_SET_VCCS(0.5, 2);
  r[1].Current = 2.0;
  MNA_SET_XFMR(3.0, 0.0, 3);
  r[2].Current = 5.0;
  // Node 4 is N4 of the kind-2 row and N1 of the later kind-4 row.
  EXPECT_DOUBLE_EQ(IDLBR_LOOKUP(4, 1), 5.0 * 3.0);
  EXPECT_DOUBLE_EQ(IDLBR_LOOKUP(3, 1), 2.0);   // N3 of the kind-2 row
  EXPECT_DOUBLE_EQ(IDLBR_LOOKUP(1, 1), -5.0);  // N3 of the kind-4 row (N1 of kind 2 counts not)
  EXPECT_DOUBLE_EQ(IDLBR_LOOKUP(2, 1), 5.0);   // N4 of the kind-4 row (kind 0 skipped)
}

TEST(IdealBranches, IdealThresholdsOfTheBranchAndSwitchSetUps) {
  // A resistance of exactly 1/SsShortCircuit: the branch set-up makes the
  // branch ideal (<=), the switch set-up keeps the ON state resistive (<).
  net_allocate(2, 1, 4);
  g_switch.SsShortCircuit(1) = 1e6;
  const f64 Rth = 1.0 / g_switch.SsShortCircuit(1);
  const int32 b = add_branch(1, 1, 0);
  {
    ConsoleCapture cap;
    BR_RLC_SET(b, 1, true, false, false, Rth, 0, 0);
  }
  EXPECT_TRUE(is_true(g_branch.IDEALBR(b, 1)));
  net_allocate(2, 1, 4);
  g_switch.SsShortCircuit(1) = 1e6;
  const int32 sw = add_branch(1, 1, 2, true);
  SWBR_INIT(1, sw, Rth, 1e6, 0.0, 0.0, "SW");
  EXPECT_FALSE(is_true(g_nodes.IdealSubsystem(1)));
  EXPECT_EQ(g_branch.SwGOn(sw, 1), 1.0 / Rth);
  SWBR_INIT(1, sw, Rth * 0.999, 1e6, 0.0, 0.0, "SW");
  EXPECT_TRUE(is_true(g_nodes.IdealSubsystem(1)));
  EXPECT_EQ(g_branch.SwGOn(sw, 1), 0.0);
}

// ---------------------------------------------------------------- tables

TEST(IdealBranchTables, RowsBySubsystemThenFileOrder) {
  net_allocate(4, 3, 4);
  for (int32 ss = 1; ss <= 3; ++ss) g_nodes.BusCount(ss) = 4;
  g_map.NumSubsystems = 2;
  mana_setup({{2, {{1, 2}}}, {1, {{3, 0}, {4, 1}}}, {0, {{1, 2}}}, {2, {{2, 3}}}, {3, {{1, 2}}}, {1, {{2, 0}}}});
  const auto& t = g_mna.IdealBrTable;
  // Subsystem 1: records 2 and 6; subsystem 2: records 1 and 4.
  EXPECT_EQ(g_mna.ManaRecords(2).Row, 1);
  EXPECT_EQ(g_mna.ManaRecords(6).Row, 2);
  EXPECT_EQ(g_mna.ManaRecords(1).Row, 3);
  EXPECT_EQ(g_mna.ManaRecords(4).Row, 4);
  EXPECT_EQ(g_mna.ManaRecords(3).Row, -7) << "subsystem 0 gets no row";
  EXPECT_EQ(g_mna.ManaRecords(5).Row, -7) << "a subsystem beyond the case gets no row";
  EXPECT_EQ(t(1).Subsystem, 1);
  EXPECT_EQ(t(3).Subsystem, 2);
  EXPECT_EQ(t(5).Subsystem, 0);
  const int32 nodes1[10] = {3, 0, 4, 1, 0, 0, 0, 0, 0, 0};
  for (int32 j = 0; j < 10; ++j) EXPECT_EQ(t(1).Nodes[j], nodes1[j]) << j;
  EXPECT_EQ(t(4).node(1), 2);
  EXPECT_EQ(t(4).node(2), 3);
  for (int32 r = 1; r <= 4; ++r) EXPECT_EQ(t(r).Kind, 0);
  EXPECT_EQ(g_mna.IdealBrCount(1), 2);
  EXPECT_EQ(g_mna.IdealBrFirst(1), 1);
  EXPECT_EQ(g_mna.IdealBrLast(1), 2);
  EXPECT_EQ(g_mna.IdealBrFirst(2), 3);
  EXPECT_EQ(g_mna.IdealBrLast(2), 4);
  EXPECT_EQ(g_mna.IdealBrCount(3), 0);
  EXPECT_EQ(g_mna.IdealBrFirst(3), 0);
  EXPECT_EQ(g_mna.IdealBrLast(3), 0);
  EXPECT_EQ(g_mna.MnaOrder(1), 6);
  EXPECT_EQ(g_mna.MnaOrder(2), 6);
  EXPECT_EQ(g_mna.MnaOrder(3), 4);
  EXPECT_TRUE(is_true(g_nodes.IdealSubsystem(1)));
  EXPECT_FALSE(is_true(g_nodes.IdealSubsystem(3)));
  EXPECT_EQ(g_mnactl.NMANA, 6);
}

TEST(IdealBranchTables, MatrixOrderAndListLength) {
  // Orders 10, 25 and 7: MnaDim 25, lists of 25 * 24 / 2 + 1.
  net_allocate(30, 3, 4);
  g_nodes.BusCount(1) = 8;
  g_nodes.BusCount(2) = 23;
  g_nodes.BusCount(3) = 7;
  mana_setup({{1, {{1, 2}}}, {2, {{1, 2}}}, {1, {{1, 0}}}, {2, {{2, 0}}}});
  EXPECT_EQ(g_mna.MnaDim, 25);
  EXPECT_EQ(g_mna.SparsityLength, 301);
  EXPECT_EQ(g_ssmat.TriangMatrix.extent(1), 25);
  EXPECT_EQ(g_mna.MnaRhs.extent(1), 25);
  EXPECT_EQ(g_spars.UpperCols.extent(1), 301);

  // Without USE_MANA no row is built and the sizes are ND1 and ND19.
  net_allocate(30, 3, 4, 77);
  g_nodes.BusCount(1) = 8;
  mana_records({{1, {{1, 2}}}});
  MNA_ALLOC();
  EXPECT_EQ(g_mna.MnaDim, 30);
  EXPECT_EQ(g_mna.SparsityLength, 77);
  EXPECT_EQ(g_mna.IdealBrCount(1), 0);
  EXPECT_EQ(g_mna.IdealBrTable(1).Subsystem, 0);
  EXPECT_EQ(g_mna.ManaRecords(1).Row, -7);
}

TEST(IdealBranchTables, AfterASnapshotTheRestoredSizesAreAllocatedInTheFirstRunOnly) {
  net_allocate(4, 2, 4);
  mana_records({});
  g_params.USE_MANA = true;
  // As the snapshot restores them.
  g_mna.MnaOrder(1) = 5;
  g_mna.MnaOrder(2) = 3;
  g_mna.MnaDim = 5;
  g_mna.SparsityLength = 11;
  MNA_ALLOC_SNP();
  EXPECT_EQ(g_ssmat.TriangMatrix.extent(1), 5);
  EXPECT_EQ(g_mna.MnaSol.extent(1), 5);
  EXPECT_EQ(g_spars.LowerCols.extent(1), 11);
  const f64* tri = g_ssmat.TriangMatrix.data();
  g_run.RunIndex = 2;
  MNA_ALLOC_SNP();
  EXPECT_EQ(g_ssmat.TriangMatrix.data(), tri);

  g_run.RunIndex = 1;
  g_mna.MnaDim = 4;  // smaller than the order of subsystem 1
  ConsoleCapture cap;
  EXPECT_THROW(MNA_ALLOC_SNP(), RunAbort);
  EXPECT_NE(cap.text.find("The snapshot file is not consistent."), std::string::npos) << cap.text;
}

TEST(IdealBranchTables, MoreThanFivePairsIsRefused) {
  net_allocate(4, 1, 4);
  g_nodes.BusCount(1) = 4;
  mana_records({{1, {{1, 2}}}});
  g_mna.ManaRecords(1).PairCount = 6;
  g_params.USE_MANA = true;
  ConsoleCapture cap;
  EXPECT_THROW(MNA_ALLOC(), RunAbort);
  EXPECT_NE(cap.text.find("MANA: record 1 has 6 node pairs. "), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("MNA_ALLOC"), std::string::npos) << cap.text;
}

TEST(IdealBranchTables, LaterRunOfAMultipleRunRebuildsItsRows) {
  auto network = [] {
    source(1, 1, 10.0, 2.0);
    resistor(1, 1, 0, 4.0);
    resistor(1, 2, 0, 8.0);
  };
  const std::vector<Rec> recs = {{1, {{1, 2}}}};
  net_allocate(4, 1, 8);
  network();
  mana_setup(recs);
  start_solution();
  for (int32 k = 0; k < 2; ++k) run_step(k);
  const f64 v = 5.0 / 0.875;
  ASSERT_NEAR(g_nodes.NodeVoltage(2, 1), v, 1e-9);
  const f64* tri = g_ssmat.TriangMatrix.data();
  const f64* rhs = g_mna.MnaRhs.data();
  const int32* cols = g_spars.UpperCols.data();

  // Run 2: the run-start reset, the map file read again, then the set-up.
  RESET_RUN();
  g_run.RunIndex = 2;
  g_run.FirstRun = false;
  g_run.ReadDataPass = true;
  g_ssmat.GM.fill(0.0);
  g_branch.GEQ.fill(0.0);  // the branches are entered afresh
  for (int32 i = 1; i <= 4; ++i) g_ssmat.SparsityMatrix(i, i, 1) = kByteTrue;
  network();
  g_params.USE_MANA = true;
  write_records(recs);
  MNA_ALLOC();
  EXPECT_EQ(g_mna.IdealBrCount(1), 1);
  EXPECT_EQ(g_mna.IdealBrFirst(1), 1);
  EXPECT_EQ(g_mna.IdealBrLast(1), 1);
  EXPECT_EQ(g_mna.MnaOrder(1), 3);
  EXPECT_TRUE(is_true(g_nodes.IdealSubsystem(1)));
  EXPECT_EQ(g_ssmat.TriangMatrix.data(), tri) << "nothing is allocated again";
  EXPECT_EQ(g_mna.MnaRhs.data(), rhs);
  EXPECT_EQ(g_spars.UpperCols.data(), cols);
  start_solution();
  for (int32 k = 0; k < 2; ++k) {
    run_step(k);
    EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), v, 1e-9);
    EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), v, 1e-9);
    EXPECT_NEAR(g_mna.IdealBrTable(1).Current, v / 8.0, 1e-9);
  }

  // A later run whose equations do not fit the matrices of the first run
  // (one more ideal branch, two more nodes) is refused.
  RESET_RUN();
  g_params.USE_MANA = true;
  g_nodes.BusCount(1) = 4;
  g_mna.ManaRecords.allocate_cleared(2);
  g_mna.IdealBrTable.allocate_cleared(2);
  g_dims.NDUSED[72] = 2;
  write_records({{1, {{1, 2}}}, {1, {{1, 0}}}});
  ConsoleCapture cap;
  EXPECT_THROW(MNA_ALLOC(), RunAbort);
  EXPECT_NE(cap.text.find("The equations of subsystem 1 have order 6, the matrices allocated have order 3."),
            std::string::npos)
      << cap.text;
}

}  // namespace
}  // namespace korva::test
