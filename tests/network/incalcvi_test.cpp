// Node voltages, branch currents, inner voltages and arrester energy at the
// reached instant, against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "components/source_records.hpp"
#include "machines/rc_companion.hpp"
#include "chatter_cases.hpp"
#include "net_fixture.hpp"

namespace korva::test {
namespace {

constexpr f64 kTol = 1e-12;

// Subsystem 1: a series R-L-C branch from node 1 to node 2, solution
// V = (10, 4), so U = 6 and I = CCBR + GEQ U = 0.2 + 0.5 * 6 = 3.2.
class ReachedInstant : public ::testing::Test {
 protected:
  void SetUp() override {
    net_allocate(3, 1, 3);
    br = add_branch(1, 1, 2);
    g_branch.INDUCTOR(br, 1) = kTrue;
    g_branch.CAPACITR(br, 1) = kTrue;
    g_branch.GEQ(br, 1) = 0.5;
    g_branch.CCBR(br, 1) = 0.2;
    g_branch.CCBRD(br, 1) = 0.1;
    g_branch.CBR(br, 1) = 1.0;
    g_branch.RLG(br, 1) = 0.3;
    g_branch.RCL(br, 1) = 0.5;
    g_branch.RSC(br, 1) = 0.2;
    g_branch.RCG(br, 1) = 0.1;
    g_branch.RSL(br, 1) = 0.25;
    g_branch.CCL(br, 1) = 1.0;
    g_branch.CCLD(br, 1) = 0.5;
    g_branch.CCC(br, 1) = 2.0;
    g_branch.CCCD(br, 1) = 1.0;
    g_branch.V12L(br, 1) = 1.0;
    g_branch.V20L(br, 1) = 0.0;
    g_nodes.NodeVoltage(1, 1) = 5.0;
    g_nodes.NodeVoltage(2, 1) = 2.0;
    g_nodes.NodeHistCur(1, 1) = 1.0;
    g_nodes.NodeHistCur(2, 1) = 1.0;
    g_solvec.SolVoltage(1) = 10.0;
    g_solvec.SolVoltage(2) = 4.0;
    g_run.ReadDataPass = false;
  }
  int32 br = 0;
};

TEST_F(ReachedInstant, BranchQuantitiesFullAndInterpolated) {
  struct Case {
    const char* name;
    f64 F;
    bool interpolated, instant;
    f64 v1, v2, hist, cbr, ccbr, v12l, ccl, v20l, ccc;
  };
  // Full instant: V12 = 0.3*6 + 0.5*2 - 0.2*1 = 2.6, CCL stays 1 (F = 1),
  //   V20 = 0.1*6 + 0.5*1 - 0.25*2 = 0.6.
  // F = 0.4: CBR = 1 + 2.2*0.4, CCBR = 0.1 + 0.1*0.4, V12L = 1 + 1.6*0.4,
  //   CCL = 0.5 + 0.5*0.4 = 0.7, V20 = 0.6 + 0.5*0.7 - 0.5 = 0.45 -> V20L = 0.18,
  //   CCC = 1 + 1*0.4; node voltages 40 % of the way from (5, 2), NodeHistCur
  //   40 % of the way from its previous value 0.
  // Re-solution at the instant: the history terms stay, V20 = 0.6 + 0.5 - 0.5.
  const Case cases[] = {
      {"full", 1.0, false, false, 10.0, 4.0, 1.0, 3.2, 0.2, 2.6, 1.0, 0.6, 2.0},
      {"interpolated", 0.4, true, false, 7.0, 2.8, 0.4, 1.88, 0.14, 1.64, 0.7, 0.18, 1.4},
      {"instant", 0.4, true, true, 7.0, 2.8, 1.0, 1.88, 0.2, 1.64, 1.0, 0.24, 2.0},
  };
  for (const Case& c : cases) {
    SetUp();
    INCALCVI(1, 0.0, c.F, false, c.interpolated, false, c.instant);
    EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), c.v1, kTol) << c.name;
    EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), c.v2, kTol) << c.name;
    EXPECT_NEAR(g_nodes.NodeHistCur(1, 1), c.hist, kTol) << c.name;
    EXPECT_NEAR(g_branch.CBR(br, 1), c.cbr, kTol) << c.name;
    EXPECT_NEAR(g_branch.CCBR(br, 1), c.ccbr, kTol) << c.name;
    EXPECT_NEAR(g_branch.V12L(br, 1), c.v12l, kTol) << c.name;
    EXPECT_NEAR(g_branch.CCL(br, 1), c.ccl, kTol) << c.name;
    EXPECT_NEAR(g_branch.V20L(br, 1), c.v20l, kTol) << c.name;
    EXPECT_NEAR(g_branch.CCC(br, 1), c.ccc, kTol) << c.name;
  }
}

TEST_F(ReachedInstant, SurgeArresterEnergy) {
  // Record at STORI(10): STORI(11) = p = 20; STOR(21) = k = 30, STOR(22) the
  // time of the last accounting, STOR(23) the energy flag; STOR(28..30) the
  // current, voltage and energy of the last accounting.
  struct Case {
    const char* name;
    f64 flag, last, time;
    f64 energy, lastAfter;
  };
  // Flag 1: 250 * 1e-3 * |(4 + 6) * (0.8 + 3.2)| = 10 added to 1.
  const Case cases[] = {
      {"accumulating", 1.0, 1e-3, 2e-3, 11.0, 2e-3},
      {"flag off", 0.0, 1e-3, 2e-3, 1.0, 2e-3},
      {"later stamp", 1.0, 3e-3, 2e-3, 1.0, 2e-3},  // the stamp is first lowered to the instant
  };
  for (const Case& c : cases) {
    SetUp();
    g_solve.IORV(br, 1) = 5;
    g_branch.THISBR(br, 1) = 10;
    g_stor.STORI(10) = 7;
    g_stor.STORI(11) = 20;
    g_nodes.STOR(21) = 30.0;
    g_nodes.STOR(22) = c.last;
    g_nodes.STOR(23) = c.flag;
    g_nodes.STOR(28) = 0.8;
    g_nodes.STOR(29) = 4.0;
    g_nodes.STOR(30) = 1.0;
    g_run.InterpTime = c.time;
    INCALCVI(1, 0.0, 1.0, false, false, false, false);
    EXPECT_NEAR(g_nodes.STOR(30), c.energy, kTol) << c.name;
    EXPECT_EQ(g_nodes.STOR(22), c.lastAfter) << c.name;
    EXPECT_EQ(g_nodes.STOR(28), c.flag == 1.0 ? 3.2 : 0.8) << c.name;
    EXPECT_EQ(g_nodes.STOR(29), c.flag == 1.0 ? 6.0 : 4.0) << c.name;
  }
}

// Branch br's record as a surge arrester's (record 10, storage from 21 on):
// the energy so far 30 in STOR(30), the last instant 1e-3, the flag 1.
void set_arrester_record(int32 br) {
  g_branch.THISBR(br, 1) = 10;
  g_stor.STORI(10) = 7;
  g_stor.STORI(11) = 20;
  g_nodes.STOR(21) = 30.0;
  g_nodes.STOR(22) = 1e-3;
  g_nodes.STOR(23) = 1.0;
}

// The loop of the sub-step that ends the step is compiled apart for
// subsystems with and without ideal, deferred and surge-arrester branches and
// branches driven by an AC source record: one such branch anywhere among many
// (in the words of four branches of the scan that finds them, or in its tail)
// is still served as what it is. Without any (Plain), every branch takes the
// end-of-step copies of its source voltage, conductance and history term
// (those of EBRD and GEQD that the run does not read before the next step
// end once they are caught up, as before a snapshot).
TEST(StepEndLoop, SpecialBranchServedWhereverItStands) {
  constexpr int32 kBranches = 42;
  enum class Kind { Arrester, Deferred, Ideal, AcDriven, Plain };
  for (const Kind kind : {Kind::Arrester, Kind::Deferred, Kind::Ideal, Kind::AcDriven, Kind::Plain}) {
    for (const int32 pos : {1, 4, 5, 17, 40, 41, 42}) {
      const int k = static_cast<int>(kind);
      net_allocate(3, 1, kBranches + 2);
      for (int32 b = 1; b <= kBranches; ++b) {
        add_branch(1, 1, 2);
        g_branch.GEQ(b, 1) = 0.5;
        g_branch.GEQD(b, 1) = 0.25;
        g_branch.CCBR(b, 1) = 0.2;
        g_branch.CCBRD(b, 1) = 0.1;
        g_branch.CBR(b, 1) = 7.0;
        g_branch.EBR(b, 1) = 5.0;
        g_branch.EBRD(b, 1) = 3.0;
      }
      g_solvec.SolVoltage(1) = 10.0;
      g_solvec.SolVoltage(2) = 4.0;
      g_run.InterpTime = 2e-3;
      if (kind == Kind::Arrester) {
        g_solve.IORV(pos, 1) = 5;
        set_arrester_record(pos);
        g_nodes.STOR(28) = 0.8;
        g_nodes.STOR(29) = 4.0;
        g_nodes.STOR(30) = 1.0;
      } else if (kind == Kind::Deferred) {
        g_branch.DEFRDBR(pos, 1) = kTrue;
      } else if (kind == Kind::Ideal) {
        g_branch.IDEALBR(pos, 1) = kTrue;
      } else if (kind == Kind::AcDriven) {
        // Not a source, driven by an AC record, extrapolated: keeps its EBRD.
        g_branch.THISBR(pos, 1) = 10;
        g_stor.STORI(10) = kSourceRecordAC;
        g_solve.SsExtrapolate(1) = kTrue;
      }
      g_netctl.StepEndAsked = 1;
      // F = 0.5: the history term of a branch that is not deferred moves half
      // way, 0.1 + (0.2 - 0.1) * 0.5 = 0.15; I = 0.2 + 0.5 * 6 = 3.2.
      INCALCVI(1, 0.0, 0.5, true, false, false, false);
      EXPECT_EQ(g_netctl.StepEndMade, 1) << k << " at " << pos;
      EXPECT_EQ(g_netctl.StepEndIdeal, kind == Kind::Ideal ? 1 : 0) << k << " at " << pos;
      catch_up_step_end_copies();
      for (int32 b = 1; b <= kBranches; ++b) {
        const bool here = b == pos;
        if (here && kind == Kind::Ideal) continue;
        EXPECT_NEAR(g_branch.CBR(b, 1), 3.2, kTol) << k << " at " << pos << ", branch " << b;
        const bool deferred = here && kind == Kind::Deferred;
        EXPECT_NEAR(g_branch.CCBR(b, 1), deferred ? 0.2 : 0.15, kTol) << k << " at " << pos << ", branch " << b;
        EXPECT_NEAR(g_branch.CCBRD(b, 1), deferred ? 0.2 : 0.15, kTol) << k << " at " << pos << ", branch " << b;
        EXPECT_EQ(g_branch.EBRD(b, 1), here && kind == Kind::AcDriven ? 3.0 : 5.0)
            << k << " at " << pos << ", branch " << b;
        EXPECT_EQ(g_branch.GEQD(b, 1), 0.5) << k << " at " << pos << ", branch " << b;
      }
      if (kind == Kind::Arrester) {
        // 250 * 1e-3 * |(4 + 6) * (0.8 + 3.2)| = 10 added to 1.
        EXPECT_NEAR(g_nodes.STOR(30), 11.0, kTol) << pos;
        EXPECT_EQ(g_nodes.STOR(28), 3.2) << pos;
        EXPECT_EQ(g_nodes.STOR(29), 6.0) << pos;
      }
    }
  }
}

// The kinds of a subsystem's branches are kept from one step end to the
// next: a branch that a component or a switching makes ideal, deferred or a
// surge arrester after some plain step ends is served as such from the next
// step end on.
TEST(StepEndLoop, BranchTurnedSpecialServedFromTheNextStepEnd) {
  constexpr int32 kBranches = 21;
  constexpr int32 pos = 10;
  enum class Kind { Ideal, Deferred, Arrester };
  for (const Kind kind : {Kind::Ideal, Kind::Deferred, Kind::Arrester}) {
    const int k = static_cast<int>(kind);
    net_allocate(3, 1, kBranches + 2);
    for (int32 b = 1; b <= kBranches; ++b) {
      add_branch(1, 1, 2, b == pos);
      g_branch.GEQ(b, 1) = 0.5;
      g_branch.CCBR(b, 1) = 0.2;
      g_branch.CCBRD(b, 1) = 0.1;
      g_branch.EBR(b, 1) = 5.0;
    }
    // Branch pos: a switch, open, whose ON state has no source voltage and
    // the conductance of the others (none for the ideal one), and whose
    // record is that of an arrester.
    g_branch.OPENBR(pos, 1) = kTrue;
    g_branch.SwGOn(pos, 1) = kind == Kind::Ideal ? 0.0 : 0.5;
    g_solve.IORV(pos, 1) = 6;
    set_arrester_record(pos);
    g_nodes.STOR(30) = 1.0;
    g_solvec.SolVoltage(1) = 10.0;
    g_solvec.SolVoltage(2) = 4.0;
    g_run.ReadDataPass = false;
    g_run.InterpTime = 2e-3;
    auto step_end = []() {
      g_netctl.StepEndAsked = 1;
      INCALCVI(1, 0.0, 0.5, true, false, false, false);
      catch_up_step_end_copies();
    };
    for (int32 n = 1; n <= 3; ++n) step_end();
    ASSERT_EQ(g_netctl.StepEndIdeal, 0) << k;
    ASSERT_EQ(g_nodes.STOR(30), 1.0) << k;
    if (kind == Kind::Deferred) {
      g_run.ReadDataPass = true;
      RC_COMPANION(1, pos, 0.0, 0.0);
      g_run.ReadDataPass = false;
      ASSERT_TRUE(is_true(g_branch.DEFRDBR(pos, 1)));
    } else {
      SWBR_CLOSE(1, pos, kind == Kind::Arrester ? 5 : 6, 0.0);
      ASSERT_EQ(is_true(g_branch.IDEALBR(pos, 1)), kind == Kind::Ideal);
    }
    const f64 cbr = g_branch.CBR(pos, 1);
    g_branch.CCBR(pos, 1) = 0.3;
    step_end();
    // An ideal branch is counted, and its current and history term are left
    // to the ideal-branch solution; a deferred one keeps its history term
    // (another would move half way to 0.225); an arrester's record takes the
    // energy of the step.
    EXPECT_EQ(g_netctl.StepEndIdeal, kind == Kind::Ideal ? 1 : 0) << k;
    if (kind == Kind::Ideal) {
      EXPECT_EQ(g_branch.CBR(pos, 1), cbr);
    }
    EXPECT_EQ(g_branch.CCBR(pos, 1), kind == Kind::Arrester ? 0.225 : 0.3) << k;
    EXPECT_EQ(g_nodes.STOR(30) != 1.0, kind == Kind::Arrester) << k;
  }
}

// The step's last sub-step takes branches in words of several at a time
// where the processor allows. A branch of every kind (R resistive, L
// inductive, C capacitive, B both, S a source, D deferred with both
// elements, N not a source but served by a record other than AC, A the
// same served by an AC record; to ground at either end) in every place of
// such a word must get bitwise what it gets alone in its subsystem.
void expect_words_match_alone(const std::string& kinds) {
  const auto nb = static_cast<int32>(kinds.size());
  struct Out {
    f64 cbr, ccbr, ccbrd, geqd, ebrd, v12l, v20l, ccl, ccc;
  };
  const int32 from[] = {1, 0, 2, 3, 1, 2, 0};
  const int32 to[] = {2, 3, 0, 1, 3, 0, 1};
  auto set = [&](int32 b, int32 n) {
    const char kind = kinds[static_cast<std::size_t>(n - 1)];
    const f64 x = 1.0 / (3.0 + n);
    g_branch.INDUCTOR(b, 1) = to_logical(kind == 'L' || kind == 'B');
    g_branch.CAPACITR(b, 1) = to_logical(kind == 'C' || kind == 'B');
    g_branch.SOURCE(b, 1) = to_logical(kind == 'S');
    g_branch.DEFRDBR(b, 1) = to_logical(kind == 'D');
    g_branch.INDUCTOR(b, 1) |= to_logical(kind == 'D');
    g_branch.CAPACITR(b, 1) |= to_logical(kind == 'D');
    g_branch.THISBR(b, 1) = kind == 'N' ? 10 : kind == 'A' ? 12 : 0;
    g_stor.STORI(10) = 7;
    g_stor.STORI(12) = kSourceRecordAC;
    g_solve.SsExtrapolate(1) = kTrue;
    g_branch.EBR(b, 1) = 7.0 + x;
    g_branch.EBRD(b, 1) = -1.0;
    g_branch.GEQ(b, 1) = 0.5 + x;
    g_branch.GEQD(b, 1) = -1.0;
    g_branch.CCBR(b, 1) = 0.2 + x;
    g_branch.CCBRD(b, 1) = 0.1 - x;
    g_branch.RLG(b, 1) = 0.3 + x;
    g_branch.RCL(b, 1) = 0.5 - x;
    g_branch.RSC(b, 1) = 0.2 + 2 * x;
    g_branch.RCG(b, 1) = 0.1 + 3 * x;
    g_branch.RSL(b, 1) = 0.25 - x;
    g_branch.CCL(b, 1) = 1.0 + x;
    g_branch.CCLD(b, 1) = 0.5 + x / 7;
    g_branch.CCC(b, 1) = 2.0 - x;
    g_branch.CCCD(b, 1) = 1.0 + x / 3;
    g_branch.V12L(b, 1) = -2.0;
    g_branch.V20L(b, 1) = -3.0;
  };
  auto solve = []() {
    g_solvec.SolVoltage(1) = 10.0 / 3.0;
    g_solvec.SolVoltage(2) = 4.1;
    g_solvec.SolVoltage(3) = -2.7;
    g_netctl.StepEndAsked = 1;
    INCALCVI(1, 0.0, 0.3, true, false, false, false);
    catch_up_step_end_copies();
  };
  auto out = [](int32 b) {
    return Out{g_branch.CBR(b, 1),  g_branch.CCBR(b, 1), g_branch.CCBRD(b, 1), g_branch.GEQD(b, 1), g_branch.EBRD(b, 1),
               g_branch.V12L(b, 1), g_branch.V20L(b, 1), g_branch.CCL(b, 1),   g_branch.CCC(b, 1)};
  };
  std::vector<Out> alone;
  for (int32 n = 1; n <= nb; ++n) {
    net_allocate(4, 1, 3);
    const int32 b = add_branch(1, from[n % 7], to[n % 7]);
    set(b, n);
    solve();
    alone.push_back(out(b));
  }
  net_allocate(4, 1, nb + 2);
  for (int32 n = 1; n <= nb; ++n) set(add_branch(1, from[n % 7], to[n % 7]), n);
  solve();
  for (int32 n = 1; n <= nb; ++n) {
    const Out got = out(n);
    const Out& want = alone[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(got.cbr, want.cbr) << kinds << " " << n;
    EXPECT_EQ(got.ccbr, want.ccbr) << kinds << " " << n;
    EXPECT_EQ(got.ccbrd, want.ccbrd) << kinds << " " << n;
    EXPECT_EQ(got.geqd, want.geqd) << kinds << " " << n;
    EXPECT_EQ(got.ebrd, want.ebrd) << kinds << " " << n;
    EXPECT_EQ(got.v12l, want.v12l) << kinds << " " << n;
    EXPECT_EQ(got.v20l, want.v20l) << kinds << " " << n;
    EXPECT_EQ(got.ccl, want.ccl) << kinds << " " << n;
    EXPECT_EQ(got.ccc, want.ccc) << kinds << " " << n;
  }
  // A resistive branch keeps its inner voltages.
  const auto r = kinds.find('R');
  ASSERT_NE(r, std::string::npos);
  EXPECT_EQ(alone[r].v12l, -2.0);
  EXPECT_EQ(alone[r].v20l, -3.0);
}

// Five words of four and a tail of two: every kind in every place of a word
// (L C B S R repeated, then with D, N and A), and words of inductors only, of
// capacitors only, of neither element, of one element beside a source and of
// deferred branches only.
TEST(StepEndLoop, BranchInAWordMatchesTheBranchAlone) {
  expect_words_match_alone("LCBSR" "LCBSR" "LCBSR" "LCBSR" "LC");
  expect_words_match_alone("LLLL" "CCCC" "RRRR" "LSLR" "CSRC" "BR");
  // Deferred branches and branches served by a record among the others.
  expect_words_match_alone("LCBSD" "RCBSD" "LCBSD" "LCBSD" "LCN");
  expect_words_match_alone("DDDD" "LDCR" "NNSN" "BDRL" "SD");
  expect_words_match_alone("LCBSA" "DNRCB" "SADNL" "CBSAR" "NLC");
}

// The plain loop at the step's end copies at once only what the run reads
// before the next step end: the source voltages of the sources (EBRD) and
// the conductances of the switch branches (GEQD, against which the next
// step's rescan finds a switching); the rest of both arrays follows when
// they are caught up (before a snapshot), which a full end-of-step copy
// makes unneeded. Sources and switch branches at the ends of words, inside
// them and in the tail; the same where a deferred branch (inside a word, or
// in the tail) is the subsystem's only special branch, whose loop copies
// every conductance at once and the source voltages as the plain one does.
TEST(StepEndLoop, PlainLoopCopiesWhatTheRunReadsAndTheRestOnCatchUp) {
  constexpr int32 kBranches = 42;
  const std::vector<int32> sources = {1, 6, 41};
  const std::vector<int32> switches = {4, 6, 17, 42};
  auto in = [](const std::vector<int32>& v, int32 b) { return std::find(v.begin(), v.end(), b) != v.end(); };
  // 0: no deferred branch.
  for (const int32 deferred : {0, 3, 20, 41}) {
    net_allocate(3, 1, kBranches + 2);
    for (int32 b = 1; b <= kBranches; ++b) {
      add_branch(1, 1, 2);
      g_branch.SOURCE(b, 1) = to_logical(in(sources, b));
      g_branch.DEFRDBR(b, 1) = to_logical(b == deferred);
      g_branch.GEQ(b, 1) = 0.5;
      g_branch.GEQD(b, 1) = 0.25;
      g_branch.EBR(b, 1) = 5.0;
      g_branch.EBRD(b, 1) = 3.0;
    }
    g_branch.SwitchCount(1) = static_cast<int32>(switches.size());
    for (std::size_t i = 0; i < switches.size(); ++i) g_branch.SwitchList(static_cast<int32>(i + 1), 1) = switches[i];
    g_solvec.SolVoltage(1) = 10.0;
    g_solvec.SolVoltage(2) = 4.0;
    g_netctl.StepEndAsked = 1;
    INCALCVI(1, 0.0, 1.0, true, false, false, false);
    ASSERT_EQ(g_netctl.StepEndMade, 1) << deferred;
    for (int32 b = 1; b <= kBranches; ++b) {
      // I = 5 (a source's E) + 6 across the nodes, times GEQ.
      EXPECT_EQ(g_branch.CBR(b, 1), in(sources, b) ? 5.5 : 3.0) << deferred << ", branch " << b;
      if (in(sources, b)) {
        EXPECT_EQ(g_branch.EBRD(b, 1), 5.0) << deferred << ", branch " << b;
      }
      if (in(switches, b) || deferred != 0) {
        EXPECT_EQ(g_branch.GEQD(b, 1), 0.5) << deferred << ", branch " << b;
      }
    }
    catch_up_step_end_copies();
    for (int32 b = 1; b <= kBranches; ++b) {
      EXPECT_EQ(g_branch.EBRD(b, 1), 5.0) << deferred << ", branch " << b;
      EXPECT_EQ(g_branch.GEQD(b, 1), 0.5) << deferred << ", branch " << b;
    }
    // Caught up once: a later change waits for the next step end.
    g_branch.GEQ(2, 1) = 0.75;
    catch_up_step_end_copies();
    EXPECT_EQ(g_branch.GEQD(2, 1), 0.5) << deferred;
    // A full end-of-step copy leaves nothing behind.
    g_netctl.StepEndAsked = 1;
    INCALCVI(1, 0.0, 1.0, true, false, false, false);
    FINISHUP_SS(1);
    EXPECT_EQ(g_branch.GEQD(2, 1), 0.75) << deferred;
    g_branch.GEQ(2, 1) = 2.0;
    g_branch.EBR(2, 1) = 6.0;
    catch_up_step_end_copies();
    EXPECT_EQ(g_branch.GEQD(2, 1), 0.75) << deferred;
    EXPECT_EQ(g_branch.EBRD(2, 1), 5.0) << deferred;
  }
}

// At the step's end under chatter detection the branch currents of a large
// subsystem are counted in the branch loop's words where the processor
// allows, and by CHATTER_DET after the first word where a count passes 5:
// either way every branch (the table's 14, then branches without change up
// to 1030, a tail of two after the last word) gets the detector's count,
// chatter is reported once for the first branch that passes 5 and the counts
// after it are cleared; a chatter found on the nodes clears every branch
// count. The new current of a branch is its history term here (GEQ 0).
TEST(StepEndLoop, BranchChatterCountedAsTheDetectorCountsIt) {
  // The detector's own table (chatter_cases.hpp).
  const std::vector<ChatterCase>& items = chatter_cases();
  const int32 n = 1030;
  auto item = [&items](int32 b) {
    // A branch past the table keeps its current: a rise of 0 counts 1.
    return b <= static_cast<int32>(items.size()) ? items[static_cast<std::size_t>(b - 1)] : ChatterCase{0, 0, 0, 1};
  };
  // 0: no chatter; -1: chatter on node 1; else the branch that chatters.
  for (const int32 chatter : {0, 2, 6, 9, 13, 14, 1029, -1}) {
    net_allocate(3, 1, n + 2);
    for (int32 b = 1; b <= n; ++b) add_branch(1, 1, 2);
    run_start();
    g_run.ReadDataPass = false;
    g_taps.ChatterPending(1) = kFalse;
    g_solve.SsDetectChatter(1) = kTrue;
    g_solve.SsChatterLevel(1) = 0.1;
    g_solvec.SolVoltage(1) = 10.0;
    g_solvec.SolVoltage(2) = 4.0;
    g_nodes.NodeVoltage(1, 1) = chatter == -1 ? 0.0 : 10.0;
    g_nodes.NodeVoltage(2, 1) = 4.0;
    if (chatter == -1) g_chatter.NodeChatterCount(1, 1) = -5;
    for (int32 b = 1; b <= n; ++b) {
      const ChatterCase it = item(b);
      g_branch.GEQ(b, 1) = 0.0;
      g_branch.CCBR(b, 1) = it.now;
      g_branch.CCBRD(b, 1) = it.now;
      g_branch.CBR(b, 1) = it.old;
      g_chatter.BranchChatterCount(b, 1) = it.before;
    }
    if (chatter > 0) {
      // From -5, a rise by more than the level makes 6: chatter.
      g_branch.CBR(chatter, 1) = -1.0;
      g_branch.CCBR(chatter, 1) = g_branch.CCBRD(chatter, 1) = 1.0;
      g_chatter.BranchChatterCount(chatter, 1) = -5;
    }
    g_run.LinkActive = true;
    g_netctl.StepEndAsked = 1;
    ConsoleCapture cap;
    INCALCVI(1, 0.0, 0.5, true, false, false, false);
    g_run.LinkActive = false;
    for (int32 b = 1; b <= n; ++b) {
      const ChatterCase it = item(b);
      const bool cleared = chatter == -1 || (chatter > 0 && b >= chatter);
      EXPECT_EQ(g_chatter.BranchChatterCount(b, 1), cleared ? 0 : it.after) << "branch " << b << ", chatter " << chatter;
      const f64 now = b == chatter ? 1.0 : it.now;
      if (std::isnan(now))
        EXPECT_TRUE(std::isnan(g_branch.CBR(b, 1))) << "branch " << b << ", chatter " << chatter;
      else
        EXPECT_EQ(g_branch.CBR(b, 1), now) << "branch " << b << ", chatter " << chatter;
    }
    EXPECT_EQ(g_nodes.NodeVoltage(1, 1), 10.0) << chatter;
    EXPECT_EQ(g_nodes.NodeVoltage(2, 1), 4.0) << chatter;
    EXPECT_EQ(is_true(g_taps.ChatterPending(1)), chatter != 0) << chatter;
    const std::string want = chatter == -1  ? "Voltage chatter:        SS#  1 Node#    1\n"
                             : chatter == 0 ? ""
                                            : "Current chatter:        SS#  1   Br# " + textio::fmt_I(chatter, 4) + "\n";
    EXPECT_EQ(cap.text, want) << chatter;
  }
}

}  // namespace
}  // namespace korva::test
