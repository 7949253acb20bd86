// The control blocks of the mode selection, the island manager and state
// gate, the POI frequency, the POI limits, feed-in limitation and peak
// shaving, the PV reserve, the frequency-response priority and share, the
// synchronisation ramp and the frequency controller: each block on its own,
// its edge cases as tables.
#include <cmath>

#include "block_fixture.hpp"

namespace {

using namespace korva::mardo;
using mardo_test::kNaN;
using Blocks = mardo_test::MardoBlock;

// ---- PwrRt -------------------------------------------------------------

TEST_F(Blocks, ModeSelectionDefaultsAndFixedCodes) {
  PwrRtState st{};
  PwrRtOutputs o{};
  S->PoiVtg.set_f(400.0f);
  PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
  EXPECT_EQ(o.ModeRec.i(), 303);
  EXPECT_EQ(o.ModeRec.kind, kKindInt);
  const struct {
    std::int32_t mode;
    int fix, cosp, droop, curve, lim, vtg;
  } cases[] = {{303, 0, 0, 0, 0, 0, 0},  {1069, 0, 0, 1, 0, 0, 0}, {1070, 0, 0, 1, 0, 0, 0}, {1072, 0, 0, 0, 0, 1, 0},
               {1073, 0, 0, 0, 1, 0, 0}, {1074, 1, 0, 0, 0, 0, 0}, {1076, 0, 1, 0, 0, 0, 0}, {1077, 1, 0, 1, 0, 0, 0},
               {1078, 1, 0, 0, 0, 1, 0}, {1079, 0, 0, 1, 1, 0, 0}, {1080, 0, 0, 0, 1, 1, 0}, {1081, 0, 1, 1, 0, 0, 0},
               {1082, 0, 1, 0, 0, 1, 0}, {1984, 0, 0, 0, 0, 0, 1}, {1075, 0, 0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    setI(kP_PwrRt_PwrRtCtrlMode, c.mode);
    PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
    EXPECT_EQ(o.ModeRec.i(), c.mode);
    EXPECT_EQ(o.FixCosPhiFlag, c.fix) << c.mode;
    EXPECT_EQ(o.CosPhiPFlag, c.cosp) << c.mode;
    EXPECT_EQ(o.VtgDroopFlag, c.droop) << c.mode;
    EXPECT_EQ(o.PwrAtCurveFlag, c.curve) << c.mode;
    EXPECT_EQ(o.VtgLimFlag, c.lim) << c.mode;
    EXPECT_EQ(o.VtgCtrlModeFlag, c.vtg) << c.mode;
  }
}

TEST_F(Blocks, ModeSelectionSwitchesWithHysteresis) {
  PwrRtState st{};
  PwrRtOutputs o{};
  setI(kP_PwrRt_PwrRtAutoSwitchMode, 1);
  setI(kP_PwrRt_RelatOperator, 4);
  setF(kP_PwrRt_Thrsld1, 395.0f);
  setF(kP_PwrRt_Thrsld2, 390.0f);
  setF(kP_PwrRt_ThrsldHyst, 2.0f);
  setI(kP_PwrRt_PwrRtCtrlModeAuto1, 1069);
  setI(kP_PwrRt_PwrRtCtrlModeAuto2, 1074);
  const struct {
    float v;
    std::int32_t mode;
  } seq[] = {{389, 1074}, {391, 1074}, {kNaN, 1074}, {393, 1069}, {398, 303}};
  for (const auto& c : seq) {
    S->PoiVtg.set_f(c.v);
    PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
    EXPECT_EQ(o.ModeRec.i(), c.mode) << c.v;
  }
  // Operator 7: C1 true, C2 false.
  setI(kP_PwrRt_RelatOperator, 7);
  PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
  EXPECT_EQ(o.ModeRec.i(), 1069);
}

TEST_F(Blocks, ModeSelectionNightFallbackAndEnables) {
  PwrRtOutputs o{};
  setI(kP_PwrRt_PwrRtCtrlModeNight, 1073);
  setI(kP_PwrRt_PwrRtCtrlModeFlb, 1076);
  const struct {
    int scheme;
    float thr;
    int flb, inB;
    std::int32_t mode;
  } cases[] = {{3, 100.0f, 0, 0, 1073}, {2, 100.0f, 0, 0, 303}, {2, 0.0f, 0, 0, 1073},
               {0, 100.0f, 2, 1, 1076}, {0, 100.0f, 0, 1, 303},  {5, 100.0f, 2, 1, 1076}};
  for (const auto& c : cases) {
    PwrRtState st{};
    setI(kP_PwrRt_PwrRtAutoSwitchMode, c.scheme);
    setF(kP_PwrRt_PvQoDThrlsdPc, c.thr);
    setI(kP_PwrRt_FlbSpntMode, c.flb);
    S->PwrRtInB.set_i(c.inB);
    if (c.scheme == 5) setI(kP_PwrRt_RelatOperator, 9);  // C1 would win: keep it off
    if (c.scheme == 5) setI(kP_PwrRt_RelatOperator, 4);
    PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
    EXPECT_EQ(o.ModeRec.i(), c.mode) << c.scheme << " " << c.flb;
  }
  // Measured quantity 5 with P = Q = 0 gives 0 (not NaN): the "<" state with T1 = 0.5 holds.
  {
    PwrRtState st{};
    setI(kP_PwrRt_PwrRtAutoSwitchMode, 1);
    setI(kP_PwrRt_MeasSrc, 5);
    setF(kP_PwrRt_Thrsld1, 0.5f);
    setF(kP_PwrRt_Thrsld2, -0.5f);
    setI(kP_PwrRt_PwrRtCtrlModeAuto1, 1069);
    PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
    EXPECT_EQ(o.ModeRec.i(), 1069);
  }
  // GridFip.Ena = 1 still gives a flag of 0; the enables follow their keys.
  PwrRtState st{};
  setI(kP_GridFip_Ena, 1);
  setI(kP_GridPeakShave_Ena, 1);
  setI(kP_FrqDroop_Ena, 7);
  setI(kP_PvRrc_Ena, 1);
  PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
  EXPECT_EQ(o.GridFipEna, 0);
  EXPECT_EQ(o.GridPeakShaveEna, 0);
  EXPECT_EQ(o.FrqDroopEna, 1);
  EXPECT_EQ(o.PvRrcEna, 0);  // ExtEnaA 0
  S->ExtEnaA.set_i(1);
  PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
  EXPECT_EQ(o.PvRrcEna, 1);
}

TEST_F(Blocks, CountReciprocalStaysZeroWhileItsKeyIsZeroFromTheFirstStep) {
  PwrRtState st{};
  PwrRtOutputs o{};
  PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
  EXPECT_EQ(st.InvCountInv, 0.0f);
  S->InvAvailC.set_i(4);
  PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
  EXPECT_EQ(st.InvCountInv, 0.25f);
  S->InvAvailC.set_i(0);
  PwrRt_step(1, 1, 1, P, S, &o, cd, &st);
  EXPECT_EQ(st.InvCountInv, 1e15f);
}

// ---- IslandManager and StateGate ---------------------------------------

struct Island {
  IslandManagerState st{};
  MardoSignalRecord res{}, e5{}, e6{}, ps{}, pss{}, gf{};
  std::int32_t egy = 0;
  std::uint8_t sync = 0;
  Island() { IslandManager_init(&st); }
  void step(const MardoSignals* S, const MardoParameters* P) {
    IslandManager_step(1, 1, S, &res, &egy, &e5, &e6, P, &ps, &pss, &gf, &sync, &kMardoConstData, &st);
  }
};

TEST_F(Blocks, IslandManagerEntersGridConnectionOnTheSecondStep) {
  Island m;
  S->GridStateIn.set_i(1);
  m.step(S, P);
  EXPECT_EQ(m.ps.i(), 0);
  EXPECT_EQ(m.pss.i(), 8);
  m.step(S, P);
  EXPECT_EQ(m.ps.i(), 3);
  EXPECT_EQ(m.pss.i(), 0);
  EXPECT_EQ(m.ps.kind, kKindInt);
}

TEST_F(Blocks, IslandManagerSeparationSequence) {
  Island m;
  S->GridStateIn.set_i(1);
  m.step(S, P);
  m.step(S, P);  // plant state 3 entered, timer 0
  S->IslFlagD.set_i(1);
  // Island conditions.
  S->InvAvailA.set_i(1);
  S->ShrtCirCurCapTot.set_f(2000.0f);
  m.e5.set_i(1000);
  S->BatGfSocMaxPc.set_f(60.0f);
  S->BatGfSocMinPc.set_f(55.0f);
  S->SyncPwrAp.set_f(100.0f);
  int n = 0;
  while (m.pss.i() != 15) {
    m.step(S, P);
    ++n;
  }
  EXPECT_EQ(n, 50);
  n = 0;
  while (m.pss.i() != 16) {
    m.step(S, P);
    ++n;
  }
  EXPECT_EQ(n, 125);
  for (int j = 0; j < 60; ++j) m.step(S, P);
  EXPECT_EQ(m.pss.i(), 16);  // the exchanged power is not low yet
  S->SyncPwrAp.set_f(-10.0f);
  m.step(S, P);
  EXPECT_EQ(m.pss.i(), 17);
  S->IslFlagD.set_i(0);
  m.step(S, P);
  EXPECT_EQ(m.pss.i(), 0);
}

TEST_F(Blocks, IslandManagerBlackStartAndSyncCheck) {
  Island m;
  S->InvAvailA.set_i(1);
  m.step(S, P);
  m.step(S, P);
  EXPECT_EQ(m.ps.i(), 2);
  EXPECT_EQ(m.pss.i(), 8);  // the code is kept on entry
  S->IslFlagC.set_i(1);
  S->BatPwrAtNomGf.set_f(1000.0f);  // 0.7 x 1000 > 500
  m.step(S, P);
  EXPECT_EQ(m.pss.i(), 11);
  EXPECT_EQ(m.gf.i(), 1);
  int n = 0;
  while (m.pss.i() == 11) {
    m.step(S, P);
    ++n;
  }
  EXPECT_EQ(n, 125);
  EXPECT_EQ(m.pss.i(), 12);
  S->PoiVtg.set_f(380.0f);
  n = 0;
  while (m.pss.i() == 12) {
    m.step(S, P);
    ++n;
  }
  EXPECT_EQ(n, 175);
  EXPECT_EQ(m.pss.i(), 0);
  // Synchronisation check with CondGoodTm 0 follows the window on the same
  // step: the synchronisation voltages are taken from the POI voltages
  // while IslInB is not valid (as the wrapper marks it).
  setF(kP_Sync_CondGoodTm, 0.0f);
  S->IslInB.status = kStatusInactive;
  S->IslInA.status = kStatusInactive;  // the check's frequency: PoiFrq (IslInA, valid, would give 0 Hz)
  S->PoiVtgA.set_f(400.0f);
  S->PoiVtgB.set_f(401.0f);
  S->PoiVtgC.set_f(399.0f);
  S->PoiFrq.set_f(50.0f);
  m.step(S, P);  // the dead-bus confirmation falls: no check on this step
  EXPECT_EQ(m.sync, 0);
  m.step(S, P);
  EXPECT_EQ(m.sync, 1);
  S->PoiFrq.set_f(50.5f);  // exclusive bounds
  m.step(S, P);
  EXPECT_EQ(m.sync, 0);
  S->PoiFrq.set_f(50.0f);
  S->PoiVtgB.set_f(kNaN);
  m.step(S, P);
  EXPECT_EQ(m.sync, 0);
  // Read as valid, IslInB selects the never-written IslInC..E: a dead bus.
  S->PoiVtgB.set_f(401.0f);
  S->IslInB.status = kStatusValid;
  m.step(S, P);
  EXPECT_EQ(m.sync, 0);
}

TEST_F(Blocks, IslandManagerAutoModeNeedsTwoSeconds) {
  Island m;
  S->GridStateIn.set_i(0);
  S->GenPresent.set_i(1);
  m.step(S, P);
  m.step(S, P);
  EXPECT_EQ(m.ps.i(), 1);
  S->InvAvailA.set_i(1);
  S->ShrtCirCurCapTot.set_f(2000.0f);
  m.e5.set_i(1000);
  S->BatGfSocMaxPc.set_f(60.0f);
  S->BatGfSocMinPc.set_f(55.0f);
  S->IslStateC.set_i(1);
  for (int j = 0; j < 40; ++j) m.step(S, P);  // 1.6 s
  S->IslStateC.set_i(0);
  for (int j = 0; j < 100; ++j) m.step(S, P);
  EXPECT_EQ(m.pss.i(), 0);  // toggled for less than 2 s: no hand-over
  S->IslStateC.set_i(1);
  for (int j = 0; j < 60; ++j) m.step(S, P);
  EXPECT_EQ(m.pss.i(), 4);
}

TEST_F(Blocks, StateGate) {
  StateGateState st{};
  StateGate_init(&st);
  MardoSignalRecord ps = irec(3), pss = irec(0), frt = irec(0), phase = irec(5);
  EXPECT_EQ(StateGate_step(&ps, &pss, &frt, &phase, &st), 1);  // first step
  EXPECT_EQ(StateGate_step(&ps, &pss, &frt, &phase, &st), 0);
  const struct {
    std::int32_t ps, pss, frt, phase, want;
  } cases[] = {{0, 0, 0, 5, 1}, {2, 11, 0, 5, 1}, {2, 12, 0, 5, 1}, {3, 0, 1, 5, 1}, {3, 0, 0, 2, 0}, {3, 0, 0, 5, 1}};
  for (const auto& c : cases) {
    ps = irec(c.ps);
    pss = irec(c.pss);
    frt = irec(c.frt);
    phase = irec(c.phase);
    EXPECT_EQ(StateGate_step(&ps, &pss, &frt, &phase, &st), c.want) << c.ps << " " << c.pss << " " << c.phase;
  }
}

// ---- POI frequency -------------------------------------------------------

TEST_F(Blocks, PoiFrequencyModesAndDelay) {
  const MardoSignalRecord hold0 = irec(0), hold1 = irec(1);
  {  // defaults: the measurement
    FrqPoiState st{};
    FrqPoi_init(&st);
    EXPECT_EQ(FrqPoi_step(P, 50.02f, &hold0, cd, &st), 50.02f);
  }
  {  // dynamic mode 2 starts at 0 Hz and rises by at most 0.04 Hz/s
    setI(kP_GridService_FrqPoiDynMod, 2);
    FrqPoiState st{};
    FrqPoi_init(&st);
    float y = 0.0f;
    for (int j = 1; j <= 10; ++j) {
      y = FrqPoi_step(P, 50.0f, &hold0, cd, &st);
      EXPECT_NEAR(y, 0.04f * 0.04f * static_cast<float>(j), 1e-6f);
    }
    setI(kP_GridService_FrqPoiDynMod, 1);
  }
  const struct {
    std::int32_t n;
    int lag;
  } delays[] = {{1, 1}, {250, 100}, {100, 100}};
  for (const auto& d : delays) {
    setI(kP_GridService_FrqPoiDelaySamples, d.n);
    FrqPoiState st{};
    FrqPoi_init(&st);
    for (int j = 0; j < 120; ++j) {
      const float y = FrqPoi_step(P, 49.0f + 0.01f * static_cast<float>(j), &hold0, cd, &st);
      const int src = j < d.lag ? 0 : j - d.lag;
      ASSERT_EQ(y, 49.0f + 0.01f * static_cast<float>(src)) << d.n << " " << j;
    }
  }
  setI(kP_GridService_FrqPoiDelaySamples, 0);
  {  // filter: the input on the first step and on every hold step
    setF(kP_GridService_FrqPoiFilterTm, 1.0f);
    FrqPoiState st{};
    FrqPoi_init(&st);
    EXPECT_EQ(FrqPoi_step(P, 50.0f, &hold0, cd, &st), 50.0f);
    const float y = FrqPoi_step(P, 49.0f, &hold0, cd, &st);
    EXPECT_NEAR(y, 50.0f - (1.0f - std::exp(-0.04f)), 1e-5f);
    EXPECT_EQ(FrqPoi_step(P, 49.0f, &hold1, cd, &st), 49.0f);
    EXPECT_EQ(FrqPoi_step(P, 48.0f, &hold0, cd, &st), 48.0f);  // restarts from its input
  }
}

TEST_F(Blocks, PoiFrequencyCompensationAndItsReciprocal) {
  FrqPoiCompState st{};
  setF(kP_GridService_FrqPoiCompFactor, 0.5f);
  S->PoiFrq.set_f(50.0f);
  S->PoiPwrAt.set_f(500.0f);
  FrqPoiComp_step(S, P, &st);
  S->PoiPwrAt.set_f(600.0f);  // +0.1 per unit
  EXPECT_NEAR(FrqPoiComp_step(S, P, &st), 49.95f, 1e-5f);
  EXPECT_EQ(FrqPoiComp_step(S, P, &st), 50.0f);
  // A nominal power of 0 from the first step leaves the reciprocal 0; set to
  // 0 later it gives 1e15.
  FrqPoiCompState z{};
  setF(kP_GridService_PwrAtNomPoi, 0.0f);
  EXPECT_EQ(FrqPoiComp_step(S, P, &z), 50.0f);
  EXPECT_EQ(z.InvPwrNom, 0.0f);
  EXPECT_EQ(st.InvPwrNom, 0.001f);
  FrqPoiComp_step(S, P, &st);
  EXPECT_EQ(st.InvPwrNom, 1e15f);
}

// ---- POI limits, feed-in limitation and peak shaving -------------------------

struct Lim {
  PoiSpntLimState st{};
  MardoSignalRecord up{}, lo{};
  float mag[2]{}, uext[2]{}, pair[2]{};
  Lim() { PoiSpntLim_init(&st); }
  void step(const MardoSignalRecord& ru, const MardoSignalRecord& rl, const MardoSignals* S, const MardoParameters* P,
            std::int32_t ps, std::int32_t hold = 0) {
    const MardoSignalRecord psr = mrd_RecordI(0, 1, ps), h = mrd_RecordI(0, 0, hold);
    PoiSpntLim_step(1, &ru, &rl, S, P, &psr, &h, &up, &lo, mag, uext, pair, &kMardoConstData, &st);
  }
};

TEST_F(Blocks, PoiLimitsEdgeCases) {
  const MardoSignalRecord ru = rec(1e6f), rl = rec(-1e6f);
  {  // all external records invalid: cut to +-2000 by the apparent power in state 3
    for (MardoSignalRecord* r : {&S->PoiPwrAtSpntExt, &S->PoiPwrAtLimUp, &S->PoiPwrAtLimLo, &S->PoiPwrApLim})
      r->status = kStatusInactive;
    Lim l;
    l.step(rec(5000.0f), rec(-5000.0f), S, P, 3);
    EXPECT_EQ(l.uext[0], 5000.0f);
    EXPECT_EQ(l.up.f(), 2000.0f);
    EXPECT_EQ(l.lo.f(), -2000.0f);
    for (MardoSignalRecord* r : {&S->PoiPwrAtSpntExt, &S->PoiPwrAtLimUp, &S->PoiPwrAtLimLo, &S->PoiPwrApLim})
      r->status = kStatusValid;
  }
  S->PoiPwrAtSpntExt.set_f(1e6f);
  S->PoiPwrApLim.set_f(1e7f);
  S->PoiPwrAtLimLo.set_f(-1000.0f);
  {  // 1500 above the nominal 1000 gives 1000
    S->PoiPwrAtLimUp.set_f(1500.0f);
    Lim l;
    l.step(ru, rl, S, P, 3);
    EXPECT_EQ(l.uext[0], 1000.0f);
  }
  {  // a negative upper limit: the lower cannot exceed 0
    S->PoiPwrAtLimUp.set_f(-200.0f);
    S->PoiPwrAtLimLo.set_f(300.0f);
    Lim l;
    l.step(ru, rec(500.0f), S, P, 3);
    EXPECT_EQ(l.lo.f(), 0.0f);
    EXPECT_EQ(l.up.f(), 0.0f);
    S->PoiPwrAtLimLo.set_f(-1000.0f);
  }
  {  // reactive priority: S = 1000, Qf = 600 allows 800; Qf = 1200 allows 0
    setI(kP_GridService_PwrApPrioMode, 2);
    S->PoiPwrAtLimUp.set_f(1000.0f);
    S->PoiPwrApLim.set_f(-1000.0f);  // by its magnitude
    const struct {
      float q, L;
    } cases[] = {{600.0f, 800.0f}, {1200.0f, 0.0f}, {-600.0f, 800.0f}};
    for (const auto& c : cases) {
      S->PoiPwrRt.set_f(c.q);
      Lim l;
      l.step(ru, rl, S, P, 3);
      EXPECT_EQ(l.mag[0], c.L) << c.q;
      EXPECT_EQ(l.mag[1], c.L);
      EXPECT_EQ(l.up.f(), c.L);
      EXPECT_EQ(l.lo.f(), -c.L);
    }
    // mode 3: the apparent power while the droop was active in the previous step
    setI(kP_GridService_PwrApPrioMode, 3);
    Lim l;
    l.step(ru, rl, S, P, 3);
    EXPECT_EQ(l.mag[0], 800.0f);
    PoiSpntLim_update(1, &l.st);
    l.step(ru, rl, S, P, 3);
    EXPECT_EQ(l.mag[0], 1000.0f);
    setI(kP_GridService_PwrApPrioMode, 9);
    l.step(ru, rl, S, P, 3);
    EXPECT_EQ(l.mag[0], 1e7f);
  }
  {  // outside grid connection: the prepared records bit for bit
    Lim l;
    MardoSignalRecord a = rec(123.0f, 1), c = rec(-45.0f, 1);
    a.reserved[2] = 9;
    l.step(a, c, S, P, 1);
    EXPECT_EQ(std::memcmp(&l.up, &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&l.lo, &c, sizeof c), 0);
  }
}

TEST_F(Blocks, FeedInLimitationAndPeakShaving) {
  GridFipState fs{};
  GridPeakShaveState ps{};
  MardoSignalRecord out{};
  const MardoSignalRecord grid = irec(3), island = irec(1);
  GridFip_step(0, 1, &grid, S, P, &out, &fs);
  EXPECT_EQ(out.f(), 1000.0f);
  EXPECT_EQ(out.status, 0u);
  GridFip_step(0, 1, &island, S, P, &out, &fs);
  EXPECT_EQ(out.status, 1u);
  S->GenPwrAtMeas.set_f(250.0f);
  GridFip_step(1, 1, &grid, S, P, &out, &fs);
  EXPECT_EQ(out.f(), -250.0f);  // defaults: mode 1, offsets 0
  setI(kP_GridFip_GridReleaseAllPv, 1);
  S->PvPwrAtNom.set_f(700.0f);
  GridFip_step(1, 1, &grid, S, P, &out, &fs);
  EXPECT_EQ(out.f(), 700.0f);
  const struct {
    std::int32_t ena;
    float thr, want;
  } cases[] = {{1, 300.0f, -300.0f}, {1, 1500.0f, -1000.0f}, {0, 300.0f, -1000.0f}};
  for (const auto& c : cases) {
    setF(kP_GridPeakShave_Trshld, c.thr);
    GridPeakShave_step(1, c.ena, &grid, S, P, &out, &ps);
    EXPECT_EQ(out.f(), c.want);
    EXPECT_EQ(out.status, 0u);
    GridPeakShave_step(1, c.ena, &island, S, P, &out, &ps);
    EXPECT_EQ(out.status, 1u);
  }
}

// ---- PV power reserve --------------------------------------------------

TEST_F(Blocks, PvPowerReserve) {
  const MardoSignalRecord hold = irec(0), in1000 = rec(1000.0f), in300 = rec(300.0f);
  S->PwrAtSpntAuxB.status = kStatusInactive;
  float mpp = 0;
  std::uint8_t active = 0;
  MardoSignalRecord out{};
  {  // defaults, curve maximum 200 %: after 30 s above 500 the cap is 900 - 1000
    AprState st{};
    Apr_init(&st);
    S->PvPwrAtMeasApr.set_f(900.0f);
    int n = 0;
    for (; n < 1000 && !active; ++n) Apr_step(1, P, S, &hold, &in1000, &mpp, &active, &out, cd, &st);
    // 30 s of 0.04 s counted in float from the step after the rise.
    int want = 1;
    for (float t = 0.0f; !(t >= 30.0f); t += 0.04f) ++want;
    EXPECT_EQ(n, want);
    EXPECT_GE(n, 750);
    EXPECT_LE(n, 752);
    EXPECT_EQ(out.f(), -100.0f);
    Apr_step(1, P, S, &hold, &in300, &mpp, &active, &out, cd, &st);
    EXPECT_EQ(out.f(), -100.0f);
    S->PvPwrAtMeasApr.set_f(400.0f);
    Apr_step(1, P, S, &hold, &in1000, &mpp, &active, &out, cd, &st);
    EXPECT_EQ(out.f(), 1000.0f);
  }
  {  // delay 0: the first step above the threshold; a curve below 100 %: reserve 0
    setF(kP_Apr_Delay, 0.0f);
    for (int j = 0; j < 10; ++j) setF(kP_FrqDroop_PwrAtDataPc + j, 90.0f);
    AprState st{};
    Apr_init(&st);
    S->PvPwrAtMeasApr.set_f(900.0f);
    Apr_step(1, P, S, &hold, &in1000, &mpp, &active, &out, cd, &st);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(out.f(), 900.0f);
    Apr_step(0, P, S, &hold, &in1000, &mpp, &active, &out, cd, &st);
    EXPECT_EQ(out.f(), 1000.0f);  // disabled: the input
  }
}

// ---- Frequency-response priority and share ---------------------------------

TEST_F(Blocks, FrequencyResponsePriorityFreezeAndSuppress) {
  S->PoiPwrAtLimUp.set_f(5000.0f);
  S->PoiPwrAtLimLo.set_f(-5000.0f);
  setI(kP_GridService_EnaFrqRespForPv, 1);
  const MardoSignalRecord up = rec(100.0f), lo = rec(-100.0f);
  MardoSignalRecord o9{}, o10{};
  {
    FrqRespPrioState st{};
    FrqRespPrio_init(&st);
    const struct {
      float s;
      int a, r;
      float delta;
    } seq[] = {{300, 0, 0, 300}, {300, 1, 0, 0}, {350, 1, 0, 50}, {350, 0, 1, 0}, {360, 0, 1, 0}, {360, 0, 0, 360}};
    for (const auto& c : seq) {
      const MardoSignalRecord s = rec(c.s);
      FrqRespPrio_step(P, S, &up, &lo, static_cast<std::uint16_t>(c.a), static_cast<std::uint16_t>(c.r), &s, 1e7f,
                       &o9, &o10, &st);
      EXPECT_EQ(o9.f(), 100.0f + c.delta) << c.s << c.a << c.r;
      EXPECT_EQ(o10.f(), -100.0f + c.delta);
    }
  }
  {
    setI(kP_FrqDroop_EnaPrioFrqResp, 1);
    FrqRespPrioState st{};
    FrqRespPrio_init(&st);
    const MardoSignalRecord s = rec(300.0f);
    FrqRespPrio_step(P, S, &up, &lo, 1, 0, &s, 1e7f, &o9, &o10, &st);
    FrqRespPrio_step(P, S, &up, &lo, 1, 0, &s, 1e7f, &o9, &o10, &st);
    EXPECT_EQ(o9.f(), 100.0f);
    // A value other than 0 and 1 keeps the top state.
    setI(kP_FrqDroop_EnaPrioFrqResp, 5);
    FrqRespPrio_step(P, S, &up, &lo, 0, 0, &s, 1e7f, &o9, &o10, &st);
    EXPECT_EQ(st.TopState, 2);
  }
  {  // invalid limits: +-PwrAtNomPoi; an upper limit below the lower resolves around 0
    S->PoiPwrAtLimUp.status = kStatusInactive;
    FrqRespPrioState st{};
    FrqRespPrio_init(&st);
    const MardoSignalRecord s = rec(5000.0f);
    FrqRespPrio_step(P, S, &up, &lo, 0, 0, &s, 1e7f, &o9, &o10, &st);
    EXPECT_EQ(o9.f(), 1000.0f);
    FrqRespPrio_step(P, S, &up, &lo, 0, 0, &s, 700.0f, &o9, &o10, &st);
    EXPECT_EQ(o9.f(), 700.0f);
    S->PoiPwrAtLimUp.status = kStatusValid;
    S->PoiPwrAtLimUp.set_f(-100.0f);
    S->PoiPwrAtLimLo.set_f(50.0f);
    FrqRespPrio_step(P, S, &up, &lo, 0, 0, &s, 1e7f, &o9, &o10, &st);
    EXPECT_EQ(o9.f(), 0.0f);
    EXPECT_EQ(o10.f(), 0.0f);
  }
  {  // disabled: the setpoints pass
    setI(kP_GridService_EnaFrqRespForPv, 0);
    FrqRespPrioState st{};
    FrqRespPrio_init(&st);
    const MardoSignalRecord s = rec(5000.0f);
    FrqRespPrio_step(P, S, &up, &lo, 0, 0, &s, 1e7f, &o9, &o10, &st);
    EXPECT_EQ(o9.f(), 100.0f);
    EXPECT_EQ(o10.f(), -100.0f);
  }
}

TEST_F(Blocks, PowerShare) {
  const struct {
    float a, b, r1, r2;
    int active, uf;
    float pvNom, batNom;
    float o1, o2, up, lo;
  } cases[] = {
      {30, 10, 100, 120, 0, 0, 1, 1, 100, 120, 0, 0},   // R1 <= R2: nothing moves
      {30, 10, 120, 100, 0, 0, 1, 1, 105, 105, 15, 5},  // the excess 20 split 3:1
      {0, 0, 150, 100, 0, 0, 1, 1, 150, 100, 0, 0},     // no reserves: S' = 1
      {30, 10, 150, 100, 1, 1, 1, 1, 150, 100, 30, -10},
      {30, 10, 150, 100, 1, 0, 1, 1, 150, 100, -30, 10},
      {30, 10, 150, 100, 1, 1, 0, 5, 150, 100, 0, 0},   // PV-less plant with a battery
      {30, 10, kNaN, 100, 0, 0, 1, 1, kNaN, 100, 0, 0},
  };
  for (const auto& c : cases) {
    S->PvPwrAtNom.set_f(c.pvNom);
    S->BatPwrAtNom.set_f(c.batNom);
    const MardoSignalRecord r1 = rec(c.r1), r2 = rec(c.r2);
    float up = -1, lo = -1;
    MardoSignalRecord o1{}, o2{};
    PwrShare_step(c.a, c.b, &r1, &r2, static_cast<std::uint16_t>(c.active), static_cast<std::uint16_t>(c.uf), S, &up,
                  &lo, &o1, &o2);
    if (std::isnan(c.o1)) {
      EXPECT_TRUE(std::isnan(o1.f()));
    } else {
      EXPECT_EQ(o1.f(), c.o1) << c.r1 << " " << c.active;
    }
    EXPECT_EQ(o2.f(), c.o2);
    EXPECT_EQ(up, c.up);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(o1.status, 0u);
    EXPECT_EQ(o1.kind, kKindFloat);
  }
}

// ---- Synchronisation ramp and frequency controller --------------------------

TEST_F(Blocks, SynchronisationRampAddsTheLoad) {
  setI(kP_GridService_EnaLoadCovering, 1);
  setI(kP_Sync_SyncHybSysSect, 1);
  S->LoadPwrAt.set_f(300.0f);
  S->LoadPwrAtAvg.set_f(500.0f);
  SyncRampState st{};
  SyncRamp_init(&st);
  const MardoSignalRecord a = rec(100.0f), b0 = rec(-100.0f, 1);
  MardoSignalRecord oa{}, ob{};
  MardoSignalRecord code = irec(0);
  SyncRamp_step(&code, P, S, &a, &b0, &oa, &ob, &st);
  EXPECT_EQ(oa.f(), 400.0f);
  EXPECT_EQ(ob.f(), 200.0f);
  EXPECT_EQ(ob.status, 1u);  // a copy of the input with the value shifted
  // Code 16 begins: the target jumps to the average load, the addition ramps
  // over 10 s at the rate of the jump (20 per second).
  code = irec(16);
  for (int j = 1; j <= 250; ++j) {
    SyncRamp_step(&code, P, S, &a, &b0, &oa, &ob, &st);
    ASSERT_NEAR(oa.f(), std::min(100.0f + 300.0f + 0.8f * static_cast<float>(j), 600.0f), 5e-3f) << j;
  }
  // Without a hybrid section: no ramp.
  setI(kP_Sync_SyncHybSysSect, 0);
  SyncRampState s2{};
  SyncRamp_init(&s2);
  code = irec(0);
  SyncRamp_step(&code, P, S, &a, &b0, &oa, &ob, &s2);
  code = irec(16);
  SyncRamp_step(&code, P, S, &a, &b0, &oa, &ob, &s2);
  EXPECT_EQ(oa.f(), 400.0f);
}

struct FrqC {
  FrqCtrlState st{};
  MardoSignalRecord out{};
  FrqC() { FrqCtrl_init(&st); }
  void step(std::int32_t ena, std::int32_t ps, std::int32_t code, const MardoSignals* S, std::int32_t frt,
            const MardoParameters* P, float batPrev = 0.0f, std::int32_t hold = 0) {
    const MardoSignalRecord a = mrd_RecordI(0, 1, ps), c = mrd_RecordI(0, 1, code), h = mrd_RecordI(0, 0, hold);
    FrqCtrl_step(ena, &a, &c, S, frt, P, batPrev, &h, &out, &kMardoConstData, &st);
  }
};

TEST_F(Blocks, FrequencyControllerInTheIsland) {
  S->BatPwrAtNomGf.set_f(1000.0f);
  S->FrqSpntExt.status = kStatusInactive;
  S->PoiFrq.set_f(49.5f);
  S->PlantOpMode.set_i(4);
  const struct {
    std::int32_t ena, ps, code;
  } off[] = {{1, 3, 0}, {1, 2, 11}, {1, 2, 12}, {0, 2, 0}};
  for (const auto& c : off) {
    FrqC f;
    for (int j = 0; j < 50; ++j) f.step(c.ena, c.ps, c.code, S, 0, P);
    EXPECT_EQ(f.out.f(), 0.0f) << c.ena << c.ps << c.code;
  }
  // Plant state 2: 1 % error; the output rises to at most 20 % (IntLimAwu 0.2).
  setF(kP_FrqCtrl_FrqFilterTm, 0.0f);
  FrqC f;
  f.step(1, 2, 0, S, 0, P);
  EXPECT_NEAR(f.out.f(), 1000.0f * (1.0f + 1.0f * 0.04f) / 100.0f, 1e-3f);  // Kp e + Ki Ts e, start 0
  for (int j = 0; j < 2000; ++j) f.step(1, 2, 0, S, 0, P);
  EXPECT_NEAR(f.out.f(), 200.0f, 1e-3f);
  // Mode 2 tracks (error 0) and holds; leaving it restarts from the
  // previous battery setpoint (feed-forward outside the start phase).
  S->PlantOpMode.set_i(2);
  f.step(1, 2, 0, S, 0, P, 50.0f);
  const float held = f.out.f();
  f.step(1, 2, 0, S, 0, P, 50.0f);
  EXPECT_EQ(f.out.f(), held);
  S->PlantOpMode.set_i(4);
  S->BatPresent.set_i(1);
  S->InvAvailA.set_i(1);
  S->PoiFrq.set_f(50.0f);
  f.step(1, 2, 0, S, 0, P, 50.0f);
  EXPECT_NEAR(f.out.f(), 50.0f, 1e-3f);
}

TEST_F(Blocks, FrequencyControllerGridSynchronisationOffset) {
  // Code 14, SyncCtrlMode 1: the offset is looked up on FrqCtrlIn.
  const struct {
    float phase, want;
  } cases[] = {{0.0f, 0.0f}, {-90.0f, 0.04f}, {-200.0f, 0.04f}, {90.0f, -0.04f}, {45.0f, -0.02f}};
  for (const auto& c : cases) {
    S->FrqCtrlIn.set_f(c.phase);
    S->IslInA.set_f(50.0f);
    S->PoiFrq.set_f(50.0f);
    S->BatPwrAtNomGf.set_f(1000.0f);
    S->PlantOpMode.set_i(4);
    setF(kP_FrqCtrl_FrqFilterTm, 0.0f);
    setF(kP_FrqCtrl_IntGain, 0.0f);
    FrqC f;
    f.step(1, 2, 14, S, 0, P);
    // Proportional only: (setpoint - 50) / 50 x 100 percent of 1000.
    EXPECT_NEAR(f.out.f(), c.want / 50.0f * 100.0f * 10.0f, 1e-3f) << c.phase;
  }
}

}  // namespace
