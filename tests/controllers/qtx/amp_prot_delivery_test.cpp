// The phase currents through the whole model: a unit driven through its
// entry alone (all four tasks, no stand-ins) feeds in, then its current
// steps to a new rms value. Task 2's rms values, as task 1 takes them over,
// must read that value, and the overcurrent stages of task 1 must trip, or
// not, as the configuration's limits and times give for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "qtx_feed_drive.hpp"

namespace qtx_amp_prot {

using namespace korva;
using namespace korva::qtxtest;

constexpr double kCallsPerMs = 6.0;  // 6000 calls per second, task 1 every millisecond

// The three phase rms values task 1 reads in this period.
void rms_now(QtxFeedDrive& d, double out[3]) {
  const QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(d.b());
  const QtxT2ToT1& s = t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0];
  for (int k = 0; k < 3; ++k) out[k] = s.AcAmpRms[k];
}

uint32_t amp_trips(QtxFeedDrive& d) { return qtx_rec_get<QtxGriMngWork>(d.b()).Prot_AmpTripWord; }

// Drives the unit into feed-in with the drive's 100 A and lets it feed for
// half a second more.
void feed(QtxFeedDrive& d) {
  for (long i = 0; i < 30000 && d.op_state() != 7; ++i) d.call();
  ASSERT_EQ(d.op_state(), 7) << d.console;
  for (int i = 0; i < 3000; ++i) d.call();
  ASSERT_EQ(d.op_state(), 7);
  ASSERT_EQ(amp_trips(d), 0u);
}

// 1000 A rms in every phase reads 1000 A in each of task 2's rms values
// within 1 A, from 250 ms after the step (the measurement's filters
// settle) and for the second that follows.
TEST(QtxAmpProt, TaskTwosRmsValuesReadThePhaseCurrent) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  feed(d);
  if (HasFatalFailure()) return;
  d.amp_pk = 1000.0 * std::sqrt(2.0);
  for (int i = 0; i < 1500; ++i) d.call();
  for (int i = 0; i < 6000; ++i) {
    d.call();
    double a[3];
    rms_now(d, a);
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(a[k], 1000.0, 1.0) << "call " << i << " phase " << k;
  }
  EXPECT_EQ(amp_trips(d), 0u);
  EXPECT_EQ(d.op_state(), 7);
}

// A step of the current to I rms. The stages compare the largest phase rms
// against limit x the nominal current: the rms current of VARtg at the
// measured voltage (phase peak 318 to 320 V here), at most AmpRtg. Of the
// stages the current exceeds, the one of the shortest time trips; it trips
// its time after task 1 first sees the current above its limit, and the
// stages of longer times do not trip before it. A current below every
// limit trips nothing in 1.5 s.
TEST(QtxAmpProt, AStepOfTheCurrentTripsTheStageTheConfigurationGives) {
  const double cases[] = {1000.0, 5000.0, 7000.0};
  for (const double amp : cases) {
    SCOPED_TRACE(amp);
    QtxFeedDrive d(KORVA_TEST_CASES_DIR);
    feed(d);
    if (HasFatalFailure()) return;
    const QtxParameters& p = d.b()->par;
    const float lim[3] = {p.ACtl_Hi1Lim, p.ACtl_Hi2Lim, p.ACtl_Hi3Lim};
    const int32_t tm[3] = {p.ACtl_Hi1LimTm, p.ACtl_Hi2LimTm, p.ACtl_Hi3LimTm};
    // The nominal current at either set's voltage; the stage chosen must
    // not depend on which.
    auto nominal = [&](double vpk) { return std::min(p.VARtg * 1000.0 * std::sqrt(2.0) / 3.0 / vpk, double(p.AmpRtg)); };
    const double inom = nominal(320.0);
    int want = -1;
    for (int n = 0; n < 3; ++n) {
      const double x_lo = amp / nominal(318.0), x_hi = amp / nominal(320.0);
      ASSERT_GT(std::fabs(x_lo - lim[n]), 0.02) << "stage " << n;
      ASSERT_GT(std::fabs(x_hi - lim[n]), 0.02) << "stage " << n;
      if (x_hi > lim[n] && (want < 0 || tm[n] < tm[want])) want = n;
    }
    d.amp_pk = amp * std::sqrt(2.0);
    const long step = d.calls;
    long seen = -1, trip = -1;
    const long end = step + std::lround(kCallsPerMs * (want < 0 ? 1500 : tm[want] + 200));
    while (long(d.calls) < end && trip < 0) {
      d.call();
      double a[3];
      rms_now(d, a);
      const double x = *std::max_element(a, a + 3) / inom;
      if (want >= 0 && seen < 0 && x > lim[want]) seen = d.calls;
      if (amp_trips(d) != 0) trip = d.calls;
    }
    if (want < 0) {
      EXPECT_EQ(trip, -1) << "trip word " << amp_trips(d);
      EXPECT_EQ(d.op_state(), 7);
      continue;
    }
    ASSERT_GT(seen, step);
    ASSERT_GT(trip, seen) << "stage " << want;
    // The stage's own bit alone.
    EXPECT_EQ(amp_trips(d), 4u << want);
    // Task 1 counts its time in periods of 1 ms from the first period it
    // sees the current above the limit: the trip comes in the period after
    // the time has run.
    const double ms = (trip - seen) / kCallsPerMs;
    EXPECT_GE(ms, tm[want]);
    EXPECT_LE(ms, tm[want] + 1.0);
    // The filtered rms value passes the limit within three cycles of the
    // current (60 ms) of the step.
    EXPECT_LE((seen - step) / kCallsPerMs, 60.0);
    // The trip takes the chart to Fault (state 15).
    for (int i = 0; i < 300; ++i) d.call();
    EXPECT_EQ(d.op_state(), 15);
    std::printf("stage %d: rms above the limit %.2f ms after the step, trip %.2f ms later (time %d ms)\n", want + 1,
                (seen - step) / kCallsPerMs, ms, tm[want]);
  }
}

}  // namespace qtx_amp_prot
