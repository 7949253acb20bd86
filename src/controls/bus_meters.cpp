/*
 * Tracks the frequency of a three-phase set by timing its sign edges, and derives a voltage from
 * the spread or the largest magnitude of the phases. Both frequency meters wait for one expected
 * edge at a time, keep the last six edge intervals and take 2 pi over their sum as the raw angular
 * frequency. About every millisecond they smooth that value and the voltage, or hold the frequency
 * while the voltage is too low. Their read-data pass fills the kept slots that later steps rely
 * on. The peak meter is separate and works through a chain of SECOND_ORDER filters.
 */
#include "controls/bus_meters.hpp"

#include <algorithm>
#include <cmath>

#include "controls/linear_blocks.hpp"
#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

constexpr f64 kSixth = 1.047197551196598;  // pi / 3
constexpr f64 kTwoPi = 6.283185307179586;

// The six sign flags, in the order in which a positive-sequence set turns
// them on, 60 degrees apart.
void sign_flags(f64 va, f64 vb, f64 vc, int32 fl[6]) {
  // Flags 1 and 4, 2 and 5, 3 and 6 are complements, so one flag of each pair is on at any
  // instant; a voltage of exactly 0 counts as negative.
  fl[0] = va > 0.0;
  fl[1] = vc <= 0.0;
  fl[2] = vb > 0.0;
  fl[3] = va <= 0.0;
  fl[4] = vc > 0.0;
  fl[5] = vb <= 0.0;
}

f64 spread(f64 va, f64 vb, f64 vc) { return std::max({va, vb, vc}) - std::min({va, vb, vc}); }

// A balanced set sums to zero. With VR = 230 the message comes once the sum exceeds 11.5 in
// magnitude.
void unbalance_check(f64 va, f64 vb, f64 vc, f64 VR) {
  const f64 u = std::fabs(va + vb + vc) / VR;
  if (u > 0.05) OUTMSG(263, 0, 0, 0, VR, u, "");
}

inline f64 node_v(int32 n, int32 ss) { return n == 0 ? 0.0 : g_nodes.NodeVoltage(n, ss); }

}  // namespace

void FWAV22(f64 va, f64 vb, f64 vc, f64 VR, f64 WO, f64 TS, f64& f, f64& w, f64& dw, f64& V) {
  const int32 b = take_slots(Pool::STOR, 22, "FWAV22");
  auto S = [b](int32 k) -> f64& { return g_nodes.STOR(b + k); };
  int32 fl[6];
  sign_flags(va, vb, vc, fl);
  const f64 TIME = g_run.TIME;
  if (g_run.ReadDataPass) {
    if (std::fabs(TS) <= 1e-6 || std::fabs(WO) <= 1e-6 || std::fabs(VR) <= 1e-6) OUTMSG(422, 0, 0, 0, 0.0, 0.0, "");
    // The filters below run at most once per millisecond, so their weights are built on that
    // interval, or on the time step when it is longer.
    const f64 dt = std::max(g_run.DELT, 0.001);
    for (int k = 1; k <= 6; ++k) S(k) = fl[k - 1];
    // The next edge awaited, kept as a real. The extra 0.1 makes the truncation to an integer give
    // 2 even after rounding errors from repeated additions.
    S(7) = 2.1;
    S(8) = -1.042 / WO;
    S(9) = 0.1;
    S(10) = WO;
    S(11) = dt / TS;
    S(12) = WO;
    S(13) = 0.333333333333333 * WO * dt;
    S(14) = WO;
    for (int k = 15; k <= 20; ++k) S(k) = kSixth / WO;
    S(21) = 0.25 * WO * dt;
    // For a balanced set the mean square of the three phases is the same at every instant, so this
    // starts the filter at the RMS line-to-line voltage without waiting for a period.
    S(22) = std::sqrt((va * va + vb * vb + vc * vc) * 0.333333333333333) * 1.732050807568877;
  }
  const int32 k = static_cast<int32>(S(7));
  // Only the awaited flag is tested, and only its change from off to on counts; other edges are
  // ignored.
  if (k >= 1 && k <= 6 && fl[k - 1] - S(k) >= 0.5) {
    const f64 d = TIME - S(8);
    S(8) = TIME;
    S(7) = S(7) + 1.0;
    if (S(7) > 6.5) S(7) = 1.1;
    const f64 e = kSixth / S(10);
    const f64 r = (d - e) / e;
    // Accepts an interval of 0.1 to 2.9 times the expected one. A rejected interval leaves the
    // frequency alone, but the edge time and the awaited flag have already moved on.
    if (r >= -0.9 && r <= 1.9) {
      S(14 + k) = d;
      f64 total = 0.0;
      for (int j = 15; j <= 20; ++j) total += S(j);
      // Six intervals make one period: at 50 Hz they add up to 0.02 s, giving 314.16 rad/s.
      S(10) = kTwoPi / total;
    }
  }
  // Saved after the edge test, which needs the flags of the step before.
  for (int j = 1; j <= 6; ++j) S(j) = fl[j - 1];
  if (S(9) <= TIME) {
    S(9) = TIME + 0.001;
    unbalance_check(va, vb, vc, VR);
    // The spread of a balanced set averages 1.35 times the RMS line-to-line voltage; 0.7407 undoes
    // that factor.
    const f64 Vraw = spread(va, vb, vc) * 0.7407;
    S(22) = S(22) + (Vraw - S(22)) * S(21);
    // Below 0.8 VR the edges are not relied on: both filters hold, and the intervals are refilled
    // from the held frequency so that old ones do not distort the sum after recovery.
    if (VR > 1.25 * std::min(Vraw, S(22))) {
      for (int j = 15; j <= 20; ++j) S(j) = kSixth / S(14);
    } else {
      S(12) = S(12) + (S(10) - S(12)) * S(11);
      S(14) = S(14) + (S(10) - S(14)) * S(13);
    }
  }
  f = 0.159154943091895 * S(14);
  w = S(14);
  dw = (S(12) - WO) * TS;
  V = S(22);
}

// Works like FWAV22, but takes its filter weights ready-made from RTCF and dates each edge at the
// interpolated zero crossing, so the interval is not quantised to whole time steps.
void FWAV22_RTC(const f64* v, f64& w, f64& dw, f64& V) {
  const int32 r = take_slots(Pool::RTCF, 7, "FWAV22_RTC");
  const int32 i = take_slots(Pool::STORI, 7, "FWAV22_RTC");
  const int32 f = take_slots(Pool::STORF, 15, "FWAV22_RTC");
  auto& C = g_stor.RTCF;
  auto& SI = g_stor.STORI;
  auto& SF = g_stor.STORF;
  const f64 VR = C(r), WO = C(r + 1), K = C(r + 2), slow = C(r + 4), base = C(r + 5), gain = C(r + 6);
  const f64 va = v[0], vb = v[1], vc = v[2];
  int32 fl[6];
  sign_flags(va, vb, vc, fl);
  const f64 TIME = g_run.TIME;
  if (g_run.ReadDataPass) {
    SI(i) = 2;
    for (int k = 1; k <= 6; ++k) SI(i + k) = fl[k - 1];
    SF(f) = -1.042 / WO;
    SF(f + 1) = 0.1;
    SF(f + 2) = SF(f + 3) = SF(f + 4) = WO;
    for (int k = 5; k <= 10; ++k) SF(f + k) = kSixth / WO;
    SF(f + 11) = std::sqrt((va * va + vb * vb + vc * vc) * 0.333333333333333) * 1.732050807568877;
  }
  // The old flags and voltages are taken out before being overwritten. In the read-data pass the
  // flags were just set to the present ones, so no edge is seen and the unset previous voltages
  // are not used.
  int32 prev_fl[6];
  for (int k = 0; k < 6; ++k) {
    prev_fl[k] = SI(i + 1 + k);
    SI(i + 1 + k) = fl[k];
  }
  const f64 prev_v[3] = {SF(f + 12), SF(f + 13), SF(f + 14)};
  SF(f + 12) = va;
  SF(f + 13) = vb;
  SF(f + 14) = vc;
  w = SF(f + 4);
  f64 Vf = SF(f + 11);
  const int32 k = SI(i);
  if (k >= 1 && k <= 6 && fl[k - 1] - prev_fl[k - 1] == 1) {
    // The phase whose zero crossing flag k marks: a, c, b, a, c, b.
    static constexpr int kPhase[6] = {0, 2, 1, 0, 2, 1};
    const int m = kPhase[k - 1];
    const f64 vm = v[m], vp = prev_v[m];
    // Fraction of the step that has passed since the crossing: from -1 to 3 it is 3 / 4, so the
    // edge lies 0.75 DELT before TIME. Nearly equal samples fall back to the middle of the step.
    const f64 s = std::fabs(vm - vp) > 1e-20 ? vm / (vm - vp) : 0.5;
    const f64 t = TIME - s * g_run.DELT;
    const f64 d = t - SF(f);
    SF(f) = t;
    const f64 e = kSixth / SF(f + 2);
    const f64 rr = (d - e) / e;
    const int32 kn = k + 1 >= 7 ? 1 : k + 1;
    if (rr >= -0.9 && rr <= 1.9) {
      // Filed under the following edge's number. Only the sum is used, so it matters just that
      // each of the six places is renewed once per period.
      SF(f + 4 + kn) = d;
      f64 total = 0.0;
      for (int j = 5; j <= 10; ++j) total += SF(f + j);
      SF(f + 2) = kTwoPi / total;
    }
    SI(i) = kn;
  }
  if (TIME >= SF(f + 1)) {
    SF(f + 1) = TIME + 0.001;
    unbalance_check(va, vb, vc, VR);
    const f64 Vraw = spread(va, vb, vc) * 0.7404804896930607;
    Vf = Vf + 0.25 * base * (Vraw - Vf);
    SF(f + 11) = Vf;
    // The frequency is held only below 1 % of VR here, against 80 % in FWAV22.
    if (VR > 100.0 * std::min(Vraw, Vf)) {
      for (int j = 5; j <= 10; ++j) SF(f + j) = kSixth / SF(f + 4);
    } else {
      SF(f + 3) = SF(f + 3) + slow * (SF(f + 2) - SF(f + 3));
      SF(f + 4) = SF(f + 4) + 0.333333333333333 * base * (SF(f + 2) - SF(f + 4));
      w = SF(f + 4);
    }
  }
  dw = (SF(f + 3) - WO) * K;
  V = Vf * gain;
}

void VPEAK3PH(int32 na, int32 nb, int32 nc, int32 ss, f64 mode, f64 VB, f64 WF, f64& y) {
  if (g_run.ReadDataPass && !(std::fabs(VB) > 0.0)) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "VPEAK3PH - Base voltage must not be zero.");
    ABNORMAL_END("VPEAK3PH", 0);
  }
  f64 va = node_v(na, ss), vb = node_v(nb, ss), vc = node_v(nc, ss);
  if (mode < 1.75) {
    va = SECOND_ORDER(5, 1.0, 0.1, 628.318, va);
    vb = SECOND_ORDER(5, 1.0, 0.1, 628.318, vb);
    vc = SECOND_ORDER(5, 1.0, 0.1, 628.318, vc);
  } else {
    // Passes over the slots of the three phase filters, so the later filters find their own slots
    // at the same positions in either mode.
    take_slots(Pool::STOR, 15, "VPEAK3PH");
  }
  // A line voltage times 0.57735 peaks at the phase peak but 30 degrees away, so for a balanced
  // set the largest of the six stays between 0.966 and 1 of that peak.
  const f64 p = std::max({std::fabs(va), std::fabs(vb), std::fabs(vc), std::fabs(va - vb) * 0.57735,
                          std::fabs(vb - vc) * 0.57735, std::fabs(vc - va) * 0.57735}) /
                (0.57735 * VB);
  const f64 W2 = WF + WF;
  const f64 y1 = SECOND_ORDER(5, 1.0, 0.1, WF, p);
  const f64 y2 = SECOND_ORDER(5, 1.0, 0.2, W2, y1);
  const f64 y3 = SECOND_ORDER(5, 1.0, 0.2, 3.0 * W2, y2);
  // The gain turns the averaged peak into per unit of an RMS base: sqrt(2) times the mean 0.9886
  // of the ripple times 0.7153 is 1.000.
  y = SECOND_ORDER(1, 0.7153, 0.707, W2, y3);
}

}  // namespace korva
