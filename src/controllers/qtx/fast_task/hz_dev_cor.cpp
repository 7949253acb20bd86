// Frequency-deviation voltage correction of the QTX fast control task: the
// washed-out deviation of the grid frequency from its value at enable,
// scaled and limited.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

constexpr float kHzDevCor_Gain = 0.05f, kHzDevCor_Lim = 0.5236f;
constexpr uint8_t kFilRan = 1, kRefRan = 2, kActive = 4;

}  // namespace

void QTX_HzDevCorStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxSvmWork& v = s.sv;
  if (qtx_get<uint16_t>(s.b, kRec_RateCnt1) == 1)
    w.HzDevCor_Ena = qtx_field_get<QtxGriMngWork, uint8_t>(s.b, offsetof(QtxGriMngWork, HzDevCor_EnaT1));
  const bool ena = w.HzDevCor_Ena != 0;
  const float hz = s.a.PllInvOut.Hz;
  // Task 3's coefficients, read in every step: the frequency filter's (of
  // Aid_HzFilTm), the washout's (2.5 s) and the washout's start value.
  constexpr std::size_t kAux = offsetof(QtxTask3CoefExt, Aux);
  const float kH = qtx_t3coef_get<float>(s.b, kAux + offsetof(QtxT3Aux, Aid_HzFilCoef));
  // 1. The frequency filter (its first run once, at model start).
  float fil = w.HzDevCor_HzFil;
  if (ena) {
    if (!(v.HzDevCorFlags & kFilRan)) fil = hz;
    w.HzDevCor_HzFil = fil + (hz - fil) * kH;
    v.HzDevCorFlags |= kFilRan;
  }
  // 2. The selected frequency.
  const float x = w.HzDevCor_HzSel >= 1 ? fil : s.a.PllInvOut.HzFil;
  if (!ena) {
    if (v.HzDevCorFlags & kActive) v.HzDevCor_Out = 0.0f;
    v.HzDevCorFlags &= static_cast<uint8_t>(~(kActive | kRefRan));
    return;
  }
  v.HzDevCorFlags |= kActive;
  // 3. Deviation from the frequency at enable, less its washout.
  const bool first = !(v.HzDevCorFlags & kRefRan);
  const float x0 = first ? x : w.HzDevCor_HzRef;
  const float in = first ? qtx_t3coef_get<float>(s.b, kAux + offsetof(QtxT3Aux, Aid_SlowFilIni)) : w.HzDevCor_Int;
  const float dev = (x - x0) - in;
  const float raw = dev * kHzDevCor_Gain;
  const float lim = raw > kHzDevCor_Lim ? kHzDevCor_Lim : (raw < -kHzDevCor_Lim ? -kHzDevCor_Lim : raw);
  switch (w.HzDevCor_Mod) {
    case 2: v.HzDevCor_Out = std::fabs(lim); break;
    case 3: v.HzDevCor_Out = -std::fabs(lim); break;
    default: v.HzDevCor_Out = lim; break;
  }
  qtx_static_put<float>(kSt_HzDevCor_Dev, dev);
  w.HzDevCor_HzRef = x0;
  w.HzDevCor_Int = in + dev * qtx_t3coef_get<float>(s.b, kAux + offsetof(QtxT3Aux, Aid_SlowFilCoef));
  v.HzDevCorFlags |= kRefRan;
}

}  // namespace korva
