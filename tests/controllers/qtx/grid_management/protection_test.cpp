// The protections of the grid-management task: the timed limit element and
// its variants, overcurrent, anti-islanding and Pld supervision, frequency
// (stages, PRC-024 curve, rate of change), voltage and the result words.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "t1_fixture.hpp"

namespace {

using namespace korva;
using namespace korva::qtxt1;

// ------------------------------------------------------ the timed element ---
// Steps of a steady exceedance until the trip and early words appear (0:
// not within `limit` steps).
struct Timing {
  long trip = 0;
  long early = 0;
};
Timing run_exceed(QtxElemVar v, int32_t t_ms, QtxProtElem el = {}, long limit = 20000) {
  Timing r;
  for (long k = 1; k <= limit && r.trip == 0; ++k) {
    QTX_ProtElement(el, v, t_ms, 4u, true, false);
    if (el.Early != 0 && r.early == 0) r.early = k;
    if (el.Trip != 0) r.trip = k;
  }
  return r;
}

TEST(QtxProtElement, TripAndEarlyStepsOfTheVariants) {
  struct Case {
    QtxElemVar v;
    int32_t t;
    long trip, early;
  };
  const Case cases[] = {
      {QtxElemVar::A, 100, 101, 51}, {QtxElemVar::A, 0, 1, 0},     {QtxElemVar::A, 50, 51, 0},
      {QtxElemVar::A, 51, 52, 2},    {QtxElemVar::B, 100, 101, 0}, {QtxElemVar::C, 100, 101, 51},
      {QtxElemVar::D, 100, 101, 0},  {QtxElemVar::A, 1, 2, 0},
  };
  for (const Case& c : cases) {
    const Timing r = run_exceed(c.v, c.t);
    EXPECT_EQ(r.trip, c.trip) << int(c.v) << " T " << c.t;
    EXPECT_EQ(r.early, c.early) << int(c.v) << " T " << c.t;
  }
}

// Trip times beyond what ten times a 32-bit time holds: compared in 64 bits,
// the timer saturating instead of wrapping.
TEST(QtxProtElement, LongTripTimesNeitherWrapNorTripEarly) {
  constexpr uint32_t kI32 = 2147483647u;
  struct Case {
    QtxElemVar v;
    int32_t t;
    uint32_t tmr0;
    long trip;  // step of the trip within 5 steps, 0 for none
    uint32_t tmr_after;
  };
  const Case cases[] = {
      {QtxElemVar::A, 2147483647, kI32 - 15, 0, kI32},   // saturates at the signed top
      {QtxElemVar::A, 300000000, kI32 - 15, 0, kI32},
      {QtxElemVar::C, 300000000, 2999999990u, 2, 3000000000u},
      {QtxElemVar::C, 2147483647, 4294967290u, 0, 4294967295u},
      {QtxElemVar::B, 300000000, 2999999980u, 3, 3000000000u},
  };
  for (const Case& c : cases) {
    QtxProtElem el{c.tmr0, 0, 0};
    long trip = 0;
    for (long k = 1; k <= 5 && trip == 0; ++k) {
      QTX_ProtElement(el, c.v, c.t, 4u, true, false);
      if (el.Trip != 0) trip = k;
    }
    EXPECT_EQ(trip, c.trip) << int(c.v) << " T " << c.t;
    EXPECT_EQ(el.Tmr, c.tmr_after) << int(c.v) << " T " << c.t;
  }
}

TEST(QtxProtElement, InterruptionsResetRunDownOrHoldTheTimer) {
  struct Case {
    QtxElemVar v;
    bool reset;  // the interruption meets the reset condition
    uint32_t tmr_after;
    uint32_t early_after;
  };
  // 60 exceeding steps (timer 600, early word set at T = 100), then one
  // step without exceedance.
  const Case cases[] = {
      {QtxElemVar::A, true, 0, 0},     {QtxElemVar::C, true, 590, 0}, {QtxElemVar::D, true, 590, 0},
      {QtxElemVar::B, true, 0, 0},     {QtxElemVar::A, false, 600, 4}, {QtxElemVar::C, false, 600, 4},
  };
  for (const Case& c : cases) {
    QtxProtElem el{};
    for (int k = 0; k < 60; ++k) QTX_ProtElement(el, c.v, 100, 4u, true, false);
    el.Trip = 4u;
    QTX_ProtElement(el, c.v, 100, 4u, false, c.reset);
    EXPECT_EQ(el.Trip, 0u);
    EXPECT_EQ(el.Tmr, c.tmr_after) << int(c.v) << " reset " << c.reset;
    if (c.v == QtxElemVar::A || c.v == QtxElemVar::C) {
      EXPECT_EQ(el.Early, c.early_after) << int(c.v);
    }
  }
  // Once the timer has reached the trip time, a renewed exceedance after a
  // step in the band trips at once.
  QtxProtElem el{};
  for (int k = 0; k < 101; ++k) QTX_ProtElement(el, QtxElemVar::A, 100, 4u, true, false);
  ASSERT_EQ(el.Trip, 4u);
  QTX_ProtElement(el, QtxElemVar::A, 100, 4u, false, false);
  EXPECT_EQ(el.Trip, 0u);
  QTX_ProtElement(el, QtxElemVar::A, 100, 4u, true, false);
  EXPECT_EQ(el.Trip, 4u);
}

TEST(QtxProtElement, StageTimesWithFactorAndCorrection) {
  EXPECT_EQ(QTX_ProtCorrTm(QTX_ProtFloorTm(160, 1.0f), -55), 105);
  EXPECT_EQ(QTX_ProtCorrTm(QTX_ProtFloorTm(2000, 1.0f), -33), 1967);
  EXPECT_EQ(QTX_ProtCorrTm(QTX_ProtFloorTm(20, 1.0f), -55), 0);
  EXPECT_EQ(QTX_ProtCorrTm(QTX_ProtFloorTm(1000, 1.5f), 0), 1500);
  EXPECT_EQ(QTX_ProtCorrTm(2147483647, 100), 2147483647);
  EXPECT_EQ(QTX_ProtFloorTm(2147483647, 2.0f), 2147483647);
  EXPECT_EQ(QTX_ProtFloorTm(100, std::numeric_limits<float>::quiet_NaN()), 0);
  // The factor's product rounds down, below zero too, and saturates there.
  struct {
    int32_t l_ms;
    float fac;
    int32_t want;
  } cases[] = {{3, 0.5f, 1}, {-3, 0.5f, -2}, {-4, 0.5f, -2}, {-1, 0.25f, -1}, {-2147483647, 2.0f, -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(QTX_ProtFloorTm(c.l_ms, c.fac), c.want) << c.l_ms << " * " << c.fac;
}

// ----------------------------------------------------------- overcurrent ---
TEST(QtxProtOverCurrent, NominalCurrentAndStages) {
  struct Case {
    const char* what;
    float vmag;
    double x;  // the current in units of the nominal current
    uint32_t want;  // trip word bits in the first step with all times 0
  };
  const Case cases[] = {
      {"no voltage, below Hi1", 0.5f, 1.05, 0},
      {"no voltage, above Hi1", 1.0f, 1.15, 4},
      {"at rating voltage, above Hi2", 314.0f, 1.5, 4 | 8},
      {"high voltage, above Hi3", 600.0f, 2.1, 4 | 8 | 16},
      {"at Hi1 exactly", 314.0f, 1.1, 0},
  };
  for (const Case& c : cases) {
    Sections x;
    x.p.ACtl_Hi1LimTm = x.p.ACtl_Hi2LimTm = x.p.ACtl_Hi3LimTm = 0;
    // The nominal current: VARtg * 1000 * sqrt(2) / 3 / V, at most AmpRtg, at least 1 A.
    const double v = std::max(1.0, static_cast<double>(c.vmag));
    const double inom = std::max(1.0, std::min(x.p.VARtg * 1000.0 * std::sqrt(2.0) / 3.0 / v, double(x.p.AmpRtg)));
    QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(x.b);
    QtxT2ToT1& slot = t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0];
    slot.AcAmpRms[0] = static_cast<float>(0.5 * inom);
    slot.AcAmpRms[1] = static_cast<float>(c.x * inom);
    slot.AcAmpRms[2] = 0.0f;
    qtx_rec_put(x.b, t2);
    x.g.Snap.PllInvOut.VolMag = c.vmag;
    QTX_OverCurrentProt(x.t);
    uint32_t w = 0;
    for (const QtxProtElem& el : x.e.ACtl) w |= el.Trip;
    EXPECT_EQ(w, c.want) << c.what << " (I_nom " << inom << ")";
  }
}

// ------------------------------------------- anti-islanding and Pld ---
struct Windowed : Sections {
  Windowed() {
    g.GriMon_ProtAct = 1;
    p.Aid_Mod = 1;
    p.Pld_Mod = 1;
    p.Aid_DetLim = 7.0f;
    p.Aid_DetLimTm = 400;
    s.T3.Aid_VolFilCoef = 0.002f;
    s.T3.Pld_FilCoef = 0.002f;
    g.Snap.PllGriMonPub.VolMagNom = 1.0f;
  }
};

TEST(QtxProtAid, TheNthEnabledStepHoldsNMinusOneSamples) {
  Windowed x;
  x.s.Aid_Sig = -0.01f;
  for (int n = 1; n <= 320; ++n) {
    QTX_AntiIslanding(x.t);
    const int samples = std::min(n - 1, 300);
    EXPECT_NEAR(x.g.Aid_Sum, 0.01 * samples, 1e-4) << n;
  }
}

TEST(QtxProtAid, SteadyVoltageHoldsTheTripButNotTheEarlyWord) {
  Windowed x;
  x.s.Aid_Sig = 0.1f;  // 300 samples of 0.1: sum 30 > 7
  long raw = 0, early = 0;
  for (long n = 1; n <= 2000 && raw == 0; ++n) {
    QTX_AntiIslanding(x.t);
    if (x.g.Aid_EarlyOut != 0 && early == 0) early = n;
    if (x.g.Aid_TripRaw != 0) raw = n;
  }
  // The sum passes 7 with the 71st sample (step 72); T = 400 trips 400 steps later.
  EXPECT_EQ(early, 72 + 350);
  EXPECT_EQ(raw, 72 + 400);
  EXPECT_EQ(x.g.Aid_Trip, 0u);  // the voltage has not moved
  // A voltage step of more than 0.04 per unit passes the trip.
  x.g.Snap.PllGriMonPub.VolMagNom = 1.1f;
  QTX_AntiIslanding(x.t);
  EXPECT_EQ(x.g.Aid_Trip, 2u);
  // Disabled: both outputs 0 in the same step.
  x.g.GriMon_ProtAct = 0;
  QTX_AntiIslanding(x.t);
  EXPECT_EQ(x.g.Aid_Trip, 0u);
  EXPECT_EQ(x.g.Aid_EarlyOut, 0u);
}

TEST(QtxProtAid, AnInterruptionRunsTheTimerDown) {
  Windowed x;
  x.s.Aid_Sig = 0.1f;
  for (int n = 0; n < 200; ++n) QTX_AntiIslanding(x.t);
  const uint32_t tmr = x.g.Aid_Tmr;
  ASSERT_GT(tmr, 100u);
  x.p.Aid_DetLim = 1.0e6f;  // the sum now lies below the threshold
  for (int n = 0; n < 5; ++n) QTX_AntiIslanding(x.t);
  EXPECT_EQ(x.g.Aid_Tmr, tmr - 50);  // 10 per step down, not reset
  x.p.Aid_DetLim = 7.0f;
  QTX_AntiIslanding(x.t);
  EXPECT_EQ(x.g.Aid_Tmr, tmr - 40);  // and up again from there
}

TEST(QtxProtPld, TheSecondThresholdCountsOnlyWithAVoltageTripOfSetA) {
  Windowed x;
  x.s.Pld_VolOut[0] = 4.0f;  // |dif| = 16 per sample: 300 samples 4800 > 4000 and 3500
  x.s.T3.Pld_FilCoef = 0.0f;  // the filter stays at its start value 0
  for (int n = 0; n < 400; ++n) QTX_PldSupervision(x.t);
  EXPECT_EQ(x.g.Pld_Trip2, 1u);  // its own timer ran
  EXPECT_EQ(x.g.Pld_TripRaw, 0u);
  EXPECT_EQ(x.g.Pld_Trip, 0u);
  x.e.Vol[0][5].Trip = 128;  // set A Lo1 tripped
  QTX_PldSupervision(x.t);
  EXPECT_EQ(x.g.Pld_Trip, 1u);
  x.e.Vol[0][5].Trip = 0;
  x.e.Vol[1][5].Trip = 128;  // set B, monitoring of the inverter side off
  QTX_PldSupervision(x.t);
  EXPECT_EQ(x.g.Pld_Trip, 0u);
  x.s.InvVolMon_Ena = 1;
  QTX_PldSupervision(x.t);
  EXPECT_EQ(x.g.Pld_Trip, 1u);
  x.g.GriMon_ProtAct = 0;
  QTX_PldSupervision(x.t);
  EXPECT_EQ(x.g.Pld_Trip, 0u);
  EXPECT_EQ(x.g.Pld_EarlyOut, 0u);
}

// ---------------------------------------------------------- frequency ---
TEST(QtxProtHz, CorrectedStageTimes) {
  Sections x;
  QTX_ProtFirstRunReset(x.t);
  x.p.HzCtl_CorrTm = -55;
  x.p.HzCtl_Hi1LimTm = 160;
  x.p.HzCtl_Hi1Lim = 60.5f;
  x.p.HzCtl_Lo1LimTm = 20;  // corrected below 0: trips at once
  x.p.HzCtl_Lo1Lim = 59.0f;
  x.g.Snap.PllGriMonPub.Hz = 60.6f;
  long trip = 0, early = 0;
  for (long k = 1; k <= 200 && trip == 0; ++k) {
    QTX_HzProt(x.t);
    if (x.e.HzHi[0].Early && !early) early = k;
    if (x.e.HzHi[0].Trip) trip = k;
  }
  EXPECT_EQ(early, 56);
  EXPECT_EQ(trip, 106);
  EXPECT_EQ(x.e.HzHi[0].Trip, 131072u);
  x.g.Snap.PllGriMonPub.Hz = 58.9f;
  QTX_HzProt(x.t);
  EXPECT_EQ(x.e.HzLo[0].Trip, 8388608u);
}

// Steps until the PRC-024 curve trips at a steady filtered frequency.
long prc_trip_step(Sections& x, float f, long limit) {
  x.p.HzCtl_PRC024EMod = 1;
  x.g.Snap.PllGriMonPub.HzFil = f;
  for (long k = 1; k <= limit; ++k) {
    QTX_HzPrc024(x.t);
    if (x.g.HzPrc_Trip != 0) return k;
  }
  return 0;
}

TEST(QtxProtHz, Prc024CurveAgainstItsFormula) {
  struct Case {
    float f;
    bool hi;
  };
  const Case cases[] = {{61.0f, true}, {61.5f, true}, {60.5f, true}, {58.0f, false}, {59.0f, false}};
  for (const Case& c : cases) {
    Sections x;
    const float slope = c.hi ? x.p.HzPrc_HiSlope : x.p.HzPrc_LoSlope;
    const float ofs = c.hi ? x.p.HzPrc_HiOfs : x.p.HzPrc_LoOfs;
    const double steps = std::trunc(1000.0 * std::pow(10.0, static_cast<double>(slope * c.f + ofs)));
    // Entered, then timing from the next step: the count reaches the curve
    // time in steps, and the step after trips.
    const long want = static_cast<long>(steps) + 3;
    EXPECT_EQ(prc_trip_step(x, c.f, want + 10), want) << c.f;
    EXPECT_EQ(x.g.HzPrc_Trip, 1073741824u);
    EXPECT_EQ(x.g.HzPrc_Side, c.hi ? 0 : 1);
  }
  // At 61.0 Hz the curve time is about 112 s.
  Sections x;
  const double t61 = std::pow(10.0, static_cast<double>(x.p.HzPrc_HiSlope * 61.0f + x.p.HzPrc_HiOfs));
  EXPECT_NEAR(t61, 112.0, 1.0);
  // Beyond the curve's ends: at once.
  for (float f : {61.8f, 62.5f, 57.8f, 50.0f}) {
    Sections y;
    EXPECT_EQ(prc_trip_step(y, f, 5), 1) << f;
  }
  // 60.0 Hz lies on the under-frequency side and does not trip.
  Sections z;
  EXPECT_EQ(prc_trip_step(z, 60.0f, 1000), 0);
  EXPECT_EQ(z.g.HzPrc_Side, 1);
  // Disabled: the trip clears and the side is none.
  z.p.HzCtl_PRC024EMod = 2;
  QTX_HzPrc024(z.t);
  EXPECT_EQ(z.g.HzPrc_Side, 255);
}

TEST(QtxProtHz, LockHoldInThe101stLockedStepAndTheRateProtectionWithIt) {
  Sections x;
  x.s.T3.HzDif_ClampHiEna = x.s.T3.HzDif_ClampLoEna = 1;
  x.s.T3.HzDif_ClampHi = (x.p.HzCtl_DifMax + 0.0001f) * 0.001f;
  x.s.T3.HzDif_ClampLo = -x.s.T3.HzDif_ClampHi;
  QTX_PllLockChart(x.t);  // entered, unlocked
  x.g.Snap.PllGriMonPub.PllSt = 3.0f;
  x.g.Snap.PllGriMonPub.Hz = 50.0f;
  long hold = 0;
  for (long k = 1; k <= 200 && hold == 0; ++k) {
    QTX_PllLockChart(x.t);
    QTX_HzDifProt(x.t);
    if (x.g.PllLock_Hold) {
      hold = k;
      EXPECT_EQ(x.g.HzDif_Act, 1);
    } else {
      EXPECT_EQ(x.g.HzDif_Act, 0);
    }
  }
  EXPECT_EQ(hold, 101);
}

// A frequency step of df holds the rate at the clamp HzCtl_DifMax + 0.0001
// for about df / c_hi steps: the protection trips in the (T + 1)-th step
// when that is clearly more than T + 1, not at all when clearly fewer.
TEST(QtxProtHz, RateOfChangeTripsWhileTheTrackerIsClamped) {
  struct Case {
    float df;
    int32_t tm;
    long want;  // step after the jump in which the trip comes, 0 for none
  };
  const Case cases[] = {{1.0f, 10, 11}, {-1.0f, 10, 11}, {0.4f, 10, 0}, {5.0f, 50, 51}, {1.0f, 30, 0}};
  for (const Case& c : cases) {
    Sections x;
    x.p.HzCtl_DifMaxTm = c.tm;
    const float chi = (x.p.HzCtl_DifMax + 0.0001f) * 0.001f;
    x.s.T3 = QtxT3ToT1Prot{};
    x.s.T3.HzDif_ClampHiEna = x.s.T3.HzDif_ClampLoEna = 1;
    x.s.T3.HzDif_ClampHi = chi;
    x.s.T3.HzDif_ClampLo = -chi;
    x.g.PllLock_Hold = 1;
    x.g.Snap.PllGriMonPub.Hz = 50.0f;
    QTX_HzDifProt(x.t);
    QTX_HzDifProt(x.t);
    ASSERT_EQ(x.g.HzDif_Trip, 0u);
    x.g.Snap.PllGriMonPub.Hz = 50.0f + c.df;
    const double clamped = std::fabs(c.df) / chi;
    ASSERT_TRUE(c.want == 0 ? clamped < c.tm - 1 : clamped > c.tm + 2) << "the case must be clear";
    long trip = 0;
    for (long k = 1; k <= 200 && trip == 0; ++k) {
      QTX_HzDifProt(x.t);
      if (x.g.HzDif_Trip) trip = k;
    }
    EXPECT_EQ(trip, c.want) << c.df << " T " << c.tm;
    if (trip) {
      EXPECT_EQ(x.g.HzDif_Trip, 536870912u);
      // Losing the lock freezes the result.
      x.g.PllLock_Hold = 0;
      x.g.Snap.PllGriMonPub.Hz = 50.0f;
      for (int k = 0; k < 5; ++k) QTX_HzDifProt(x.t);
      EXPECT_EQ(x.g.HzDif_Trip, 536870912u);
    }
  }
}

// ------------------------------------------------------------ voltage ---
void set_volts(Sections& x, int set, float a, float b, float c) {
  float* v = set == 0 ? x.g.GriVol_PuLL : set == 1 ? x.s.InvVol_PuLL : set == 2 ? x.s.GriVol_PuPh : x.s.InvVol_PuPh;
  v[0] = a;
  v[1] = b;
  v[2] = c;
}

TEST(QtxProtVol, HysteresisKeepsTheTimer) {
  Sections x;
  QTX_ProtFirstRunReset(x.t);
  x.p.VCtl_Hi1Lim = 1.15f;
  x.p.Prot_VolHys = 0.002f;
  x.p.VCtl_Hi1LimTm = 100;
  set_volts(x, 0, 1.16f, 1.0f, 1.0f);
  for (int k = 0; k < 101; ++k) QTX_VolProtSet(x.t, 0);
  ASSERT_EQ(x.e.Vol[0][0].Trip, 4u);
  EXPECT_EQ(x.s.VolA_Word, 4u | 4096u);
  set_volts(x, 0, 1.149f, 1.0f, 1.0f);  // in the band: trip clears, timer kept
  QTX_VolProtSet(x.t, 0);
  EXPECT_EQ(x.e.Vol[0][0].Trip, 0u);
  EXPECT_EQ(x.e.Vol[0][0].Tmr, 1000u);
  set_volts(x, 0, 1.16f, 1.0f, 1.0f);
  QTX_VolProtSet(x.t, 0);
  EXPECT_EQ(x.e.Vol[0][0].Trip, 4u);  // at once
  set_volts(x, 0, 1.147f, 1.0f, 1.0f);  // below the band: reset
  QTX_VolProtSet(x.t, 0);
  EXPECT_EQ(x.e.Vol[0][0].Tmr, 0u);
}

TEST(QtxProtVol, PhaseSetsTimeButCountOnlyWhenMonitored) {
  Sections x;
  QTX_ProtFirstRunReset(x.t);
  x.p.VCtl_VolMonMod = 1;
  x.p.VCtl_Lo1LimTm = 100;
  set_volts(x, 0, 0.9f, 0.9f, 0.9f);
  set_volts(x, 2, 0.95f, 0.95f, 0.7f);  // one phase below Lo1 (0.8)
  for (int k = 0; k < 150; ++k) {
    QTX_VolProtSet(x.t, 0);
    QTX_VolProtSet(x.t, 2);
  }
  EXPECT_EQ(x.s.VolA_Word, 0u);
  EXPECT_EQ(x.s.VolC_Word, 0u);
  EXPECT_EQ(x.e.Vol[2][5].Trip, 128u);  // timed all the same
  x.p.VCtl_VolMonMod = 3;
  QTX_VolProtSet(x.t, 2);
  EXPECT_EQ(x.s.VolC_Word, 128u | 8192u);
}

TEST(QtxProtVol, CorrectionAppliesToAllFourSets) {
  Sections x;
  QTX_ProtFirstRunReset(x.t);
  x.p.VCtl_CorrTm = -33;
  x.p.VCtl_Lo1LimTm = 2000;
  x.p.VCtl_Lo2Lim = 0.0f;
  for (int set = 0; set < 4; ++set) set_volts(x, set, 0.7f, 0.7f, 0.7f);
  long trip[4] = {};
  for (long k = 1; k <= 2100; ++k)
    for (int set = 0; set < 4; ++set) {
      QTX_VolProtSet(x.t, set);
      if (x.e.Vol[set][5].Trip && !trip[set]) trip[set] = k;
    }
  for (int set = 0; set < 4; ++set) EXPECT_EQ(trip[set], 1968) << set;
}

TEST(QtxProtVol, InverterSideMonitoringFollowsSwitchOne) {
  Sections x;
  QTX_InvVolMonChart(x.t);  // entered: SwOff
  x.g.SwSta_Prev = 1u | 8u;
  long hold = 0;
  for (long k = 1; k <= 400 && hold == 0; ++k) {
    QTX_InvVolMonChart(x.t);
    if (x.g.InvVolMon_Hold) hold = k;
  }
  EXPECT_EQ(hold, 301);
  EXPECT_EQ(x.s.InvVolMon_Ena, 1);
  x.p.VCtl_InvMsMod = 2;
  QTX_InvVolMonChart(x.t);
  EXPECT_EQ(x.s.InvVolMon_Ena, 0);
  x.p.VCtl_InvMsMod = 1;
  x.g.SwSta_Prev = 1u;  // switch 1 open
  QTX_InvVolMonChart(x.t);
  EXPECT_EQ(x.g.InvVolMon_Hold, 0);
  EXPECT_EQ(x.s.InvVolMon_Ena, 0);
}

// ------------------------------------------------------- result words ---
TEST(QtxProtWords, VoltageSetsAndPeakLimit) {
  struct Case {
    const char* what;
    int set;
    bool inv_mon;
    uint32_t pk;
    double ovr;
    uint32_t want;
  };
  const Case cases[] = {
      {"set A Lo1", 0, false, 0, 0.0, 128u | 4096u},
      {"set B Lo1, monitored", 1, true, 0, 0.0, 128u},
      {"set B Lo1, not monitored", 1, false, 0, 0.0, 0u},
      {"peak limit", -1, false, 16384u, 0.0, 16384u},
      {"peak limit overridden", -1, false, 16384u, 1.0, 0u},
  };
  for (const Case& c : cases) {
    Sections x;
    QTX_ProtFirstRunReset(x.t);
    x.p.VCtl_Lo1LimTm = 0;
    x.s.InvVolMon_Ena = c.inv_mon ? 1 : 0;
    for (int set = 0; set < 4; ++set) set_volts(x, set, 1.0f, 1.0f, 1.0f);
    if (c.set >= 0) set_volts(x, c.set, 0.7f, 0.7f, 0.7f);
    for (int set = 0; set < 4; ++set) QTX_VolProtSet(x.t, set);
    x.s.VCtl_PkLimStt = c.pk;
    x.g.ExtInSupv_ModeOut = c.ovr;
    QTX_ProtResultWords(x.t);
    EXPECT_EQ(x.g.Prot_TripWord, c.want) << c.what;
  }
}

TEST(QtxProtWords, DisabledDetectionsContributeNothingAndTheRateBitIsHeld) {
  Windowed x;
  x.g.Aid_Trip = 2;
  x.g.Aid_EarlyOut = 2;
  x.g.Aid_Act = 1;
  x.g.GriMon_ProtAct = 0;
  QTX_AntiIslanding(x.t);
  x.g.HzDif_Trip = 536870912u;  // held while the lock is off
  QTX_HzDifProt(x.t);
  QTX_ProtResultWords(x.t);
  EXPECT_EQ(x.g.Prot_AmpTripWord, 0u);
  EXPECT_EQ(x.g.Prot_AmpEarlyWord, 0u);
  EXPECT_EQ(x.g.Prot_TripWord & 536870912u, 536870912u);
}

}  // namespace

// ------------------------------------------------------ grid-error latch ---
namespace {

// The latched word after each step of a sequence of trip words.
std::vector<uint32_t> latch_run(const std::vector<uint32_t>& trips, uint32_t dly) {
  korva::qtxt1::Sections x;
  x.g.GriErr_Bit14DlyTm = dly;
  korva::QTX_GriErrLatch(x.t);  // entered: NoError
  std::vector<uint32_t> out;
  for (uint32_t w : trips) {
    x.g.Prot_TripWord = w;
    korva::QTX_GriErrLatch(x.t);
    EXPECT_EQ(x.s.GriErr_ActWord, x.g.GriErr_LatchWord | w);
    out.push_back(x.g.GriErr_LatchWord);
  }
  return out;
}

}  // namespace

TEST(QtxGriErrLatch, OneStepTripIsHeldForTheNextStep) {
  EXPECT_EQ(latch_run({0, 128, 0, 0, 0}, 0), (std::vector<uint32_t>{0, 128, 128, 0, 0}));
}

TEST(QtxGriErrLatch, PersistingTripIsRefreshedEveryTenSteps) {
  std::vector<uint32_t> trips(25, 128);
  for (int k = 5; k < 25; ++k) trips[k] = 256;  // the word changes in step 6
  const auto out = latch_run(trips, 0);
  for (int k = 0; k < 25; ++k) {
    const uint32_t want = k < 10 ? 128u : 256u;  // refreshed in steps 11 and 21
    EXPECT_EQ(out[k], want) << "step " << k + 1;
  }
}

TEST(QtxGriErrLatch, BitFourteenAloneWaitsForItsDelay) {
  std::vector<uint32_t> trips(8, 16384u);
  auto out = latch_run(trips, 5);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(out[k], k < 5 ? 0u : 16384u) << "step " << k + 1;
  trips[2] = 16384u | 128u;  // another bit: at once
  out = latch_run(trips, 5);
  EXPECT_EQ(out[1], 0u);
  EXPECT_EQ(out[2], 16384u | 128u);
}
