// Small routines serving transformer models: the ramps that move a
// transformer's ramp factor TrfRampFactor between 0 and 1 over half a cycle
// of its rated frequency (and with it UmecRebuild, which switches the UMEC
// saturation compensation on), the copy of a UMEC core's branch fluxes into
// STOR, and the product of a 23-row magnetic-branch matrix with a vector.
//
// TRF_RAMP_STOR keeps its state in STOR(NEXC + 1..5): 1 the last state, 2 the
// time of its change, 3 the end time of the ramp, 4 the rate 2 f, 5 the
// duration 0.5 / f. TRF_RAMP keeps the last state in STORI(NSTORI), the
// change and end times in STORF(NSTORF), STORF(NSTORF + 1), and reads the
// rate and duration that TRF_RAMP_FREQ wrote to RTCF(NRTCF), RTCF(NRTCF + 1)
// at the same pointer value.
#include <cmath>

#include "input/map_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"
#include "transformers/saturable_detail.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

// The ramp factor of a state at TIME from the change time tc, end time te
// and rate r; UmecRebuild follows it.
void ramp_factor(int32 trf, int32 state, f64 tc, f64 te, f64 r) {
  const f64 TIME = g_run.TIME;
  f64 k;
  if (state == 1)
    k = te <= TIME ? 1.0 : (TIME - tc) * r;
  else
    k = te <= TIME ? 0.0 : 1.0 - (TIME - tc) * r;
  g_xfmr.TrfRampFactor(trf) = k;
  g_xfmr.UmecRebuild(trf) = k >= 1e-10 ? 1 : 0;
}

// A transformer number beyond the case would index outside the arrays.
void check_trf(const char* name, int32 trf) {
  if (trf >= 1 && trf <= g_map.NumTransformers) return;
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "Transformer number not declared in the map file");
  ABNORMAL_END(name, 0);
}

int32 nearest(f64 x) { return static_cast<int32>(x < 0.0 ? x - 0.5 : x + 0.5); }

}  // namespace

void TRF_MATVEC23(int32 n, int32 m, const f64* A, const f64* x, f64* y) {
  if (n <= 0) return;
  for (int32 i = 0; i < n; ++i) y[i] = 0.0;
  for (int32 j = 0; j < m; ++j) {
    const f64* col = A + static_cast<std::ptrdiff_t>(j) * kUmecOrder;
    const f64 xj = x[j];
    for (int32 i = 0; i < n; ++i) y[i] += col[i] * xj;
  }
}

void TRF_FLUX_OUT(int32 trf) {
  check_trf("TRF_FLUX_OUT", trf);
  const int32 NB = g_xfmr.UmecBranchCount(trf);
  // Nineteen slots are reserved: a core of more branches writes the first 19.
  const int32 n = NB < 19 ? NB : 19;
  satcurve::block_fits("TRF_FLUX_OUT", "STOR", g_ptrs.NEXC + 19, g_nodes.STOR.size());
  for (int32 k = 1; k <= n; ++k) g_nodes.STOR(g_ptrs.NEXC + k) = g_xfmr.UmecBranchFlux(k, trf);
  g_ptrs.NEXC += 19;
}

void TRF_RAMP_STOR(int32 state, int32 trf, f64 f) {
  const bool first = g_run.ReadDataPass;
  if (first) check_trf("TRF_RAMP_STOR", trf);
  satcurve::block_fits("TRF_RAMP_STOR", "STOR", g_ptrs.NEXC + 5, g_nodes.STOR.size());
  f64* s = &g_nodes.STOR(g_ptrs.NEXC + 1) - 1;
  if (first) {
    s[1] = 0.0;
    s[5] = 0.0;
  }
  if (state != nearest(s[1])) {
    s[2] = g_run.TIME;
    s[3] = g_run.TIME + s[5];
  }
  if (first) {
    if (f >= 0.01) {
      s[4] = 2.0 * f;
      s[5] = 0.5 / f;
    } else {
      textio::FreeLine().text("Warning: Trafo ").integer(trf).text(" frequency is 0 or negative").write();
      s[4] = 100.0;
      s[5] = 0.01;
    }
  }
  s[1] = static_cast<f64>(state);
  ramp_factor(trf, state, s[2], s[3], s[4]);
  g_ptrs.NEXC += 5;
}

void TRF_RAMP_FREQ(f64 f) {
  RtArray<f64>& R = g_stor.RTCF;
  const int32 p = g_ptrs.NRTCF;
  satcurve::block_fits("TRF_RAMP_FREQ", "RTCF", p + 1, R.size());
  if (f < 0.01) {
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "Frequency is 0 or negative, assuming 60Hz");
    R(p) = 120.0;
    R(p + 1) = 0.5 / 60.0;
  } else {
    R(p) = 2.0 * f;
    R(p + 1) = 0.5 / f;
  }
  g_ptrs.NRTCF += 2;
}

void TRF_RAMP(int32 state, int32 trf) {
  if (g_run.ReadDataPass) check_trf("TRF_RAMP", trf);
  const int32 p = g_ptrs.NRTCF;
  satcurve::block_fits("TRF_RAMP", "RTCF", p + 1, g_stor.RTCF.size());
  satcurve::block_fits("TRF_RAMP", "STORF", g_ptrs.NSTORF + 1, g_stor.STORF.size());
  satcurve::block_fits("TRF_RAMP", "STORI", g_ptrs.NSTORI, g_stor.STORI.size());
  int32& last = g_stor.STORI(g_ptrs.NSTORI);
  f64& tc = g_stor.STORF(g_ptrs.NSTORF);
  f64& te = g_stor.STORF(g_ptrs.NSTORF + 1);
  if (state != last) {
    tc = g_run.TIME;
    te = g_run.TIME + g_stor.RTCF(p + 1);
  }
  last = state;
  ramp_factor(trf, state, tc, te, g_stor.RTCF(p));
  g_ptrs.NRTCF += 2;
  g_ptrs.NSTORI += 1;
  g_ptrs.NSTORF += 2;
}

}  // namespace korva
