// Task 3's rate-limit pairs of task 1 (the DC voltage, DC current,
// frequency and current-limit ramps), the per-step values of task 2's
// operating-point chart, and the frequency-offset settings of the
// ride-through test, handed to task 1 through two-slot buffers.
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

// Model constants: the DC voltage ramp of kV per second, the decrement of
// task 2's DC-mode search (V/s), its power filter's time constant (s) and
// the mode word of the frequency-offset test (no setting assigns one).
constexpr float kFixGraCFac = 0.2f;
constexpr float kMppVolGraFix = 10.0f;
constexpr float kMppFilTmFix = 0.2f;
constexpr uint16_t kCtl_FrtTestHzOfsMod = 0;
constexpr float kRate_T2Ts = 0.01f;

// A time in s as a count of task-2 steps: truncated toward zero, negative
// giving 0, NaN and everything from 2^32 on the largest count.
uint32_t rate_t2_steps(float t) {
  const float x = t / kRate_T2Ts;
  if (!(x < 4294967296.0f)) return 4294967295u;
  if (x < 0.0f) return 0u;
  return static_cast<uint32_t>(x);
}

uint8_t rate_free_slot(uint8_t idx) { return idx == 0 ? 1 : 0; }

}  // namespace

void QTX_T3RatePairs(const QtxParameters& p, uint8_t xfer_rdy, QtxT3ToT1Spt& k, QtxTask2Ext& e) {
  // 1. Task 1's DC voltage ramps 2 and 3: Ctl_FixGra V/s.
  QTX_FixGraPair(&k.DcVolGra_RiseOn[1], &k.DcVolGra_Rise[1], &k.DcVolGra_FallOn[1], &k.DcVolGra_Fall[1]);
  QTX_FixGraPair(&k.DcVolGra_RiseOn[2], &k.DcVolGra_Rise[2], &k.DcVolGra_FallOn[2], &k.DcVolGra_Fall[2]);
  // 2. Ramp 1: 0.2 kV/s.
  QTX_LimPairScaleEna(1, kFixGraCFac, 1, kFixGraCFac, 1000.0f, 0.001f, &k.DcVolGra_RiseOn[0], &k.DcVolGra_Rise[0],
                      &k.DcVolGra_FallOn[0], &k.DcVolGra_Fall[0]);
  // 3.-5. Task 2's counts, voltage steps and power filter.
  e.MppCntA = rate_t2_steps(p.Ctl_MppTmA);
  e.MppCntB = rate_t2_steps(p.Ctl_MppTmB);
  e.MppVolStp = p.Hw_Const04 * 0.01f;  // Ctl_MppVolGra
  e.MppVolStpB = 0.01f * p.Ctl_MppVolGraB;
  e.MppVolStpC = 0.01f * kMppVolGraFix;
  QTX_Pt1CoefPass(kMppFilTmFix, kRate_T2Ts, 0.0f, &e.MppFilCoef, &e.MppFilIni);
  // 6. The DC current ramp of Ctl_FixGra2 A/s (the frame's F3132, which
  // the start-up hold also raises).
  QTX_LimPairScaleEna(1, p.F3132, 1, p.F3132, 1.0f, 0.001f, &k.DcAmp_RiseOn, &k.DcAmp_Rise, &k.DcAmp_FallOn,
                      &k.DcAmp_Fall);
  // 7. The test settings, once task 1's test chart has run: each buffer's
  // free slot, then its flag, so task 1 reads the slot written last.
  if (xfer_rdy != 0) {
    k.FrtTest_HzOfs = p.FrtTest_HzOfs;
    const uint8_t s = rate_free_slot(k.FrtTest_TrgIdx);
    k.FrtTest_Trg[s] = kCtl_FrtTestHzOfsMod;
    k.FrtTest_TrgIdx = s;
    const uint8_t t = rate_free_slot(k.FrtTest_TmIdx);
    k.FrtTest_HzOfsTm[t] = static_cast<uint32_t>(p.FrtTest_HzOfsTm);
    k.FrtTest_TmIdx = t;
  }
  // 8. The frequency ramp.
  QTX_LimPairScaleEna(1, p.GriForm_HzSptGra, 1, p.GriForm_HzSptGra, 1.0f, 0.001f, &k.HzSpt_RiseOn, &k.HzSpt_Rise,
                      &k.HzSpt_FallOn, &k.HzSpt_Fall);
  // 9. The current-limit factor: rise limited, fall free.
  k.AmpLim_HiEna = 1.0f;
  k.AmpLim_Hi = 0.0002f;
  k.AmpLim_LoEna = 0.0f;
  k.AmpLim_Lo = -0.001f;
}

}  // namespace korva
