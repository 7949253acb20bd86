// The fast task's measurement conversion and the q-voltage offset of the
// carrier-synchronising loop.
#include <cmath>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

inline int16_t meas_word(const QtxInstanceBlock* b, int i) { return qtx_get<int16_t>(b, kMeasIn + 2 * i); }
inline uint16_t meas_uword(const QtxInstanceBlock* b, int i) { return qtx_get<uint16_t>(b, kMeasIn + 2 * i); }

}  // namespace

// Section 2: the transformer voltage-drop term of both loop cores and the
// filtered q offset of the carrier synchronisation's error, both from the
// previous step's current references and controller voltage.
void QTX_NspOfsStep(QtxFastStep& s) {
  const QtxFastHandOver& in = s.w.In;
  const float sgn = s.snap.PllGriMonPub.PhsSeq >= 1 ? 1.0f : -1.0f;
  s.y.ImpAdpt_VolDrop = in.ImpAdpt_DropCoefD * sgn * s.w.AcCtl_AmpPsDSpt + in.ImpAdpt_DropCoefQ * s.w.AcCtl_AmpPsQSpt;
  if (in.InvCtl_RunFlg == 0) {
    s.y.Nsp_OfsRan = 0;
    return;
  }
  float x = 0.0f;
  if (s.b->par.Pll_Nsp_Mod == 1) {
    // The raw record's sign: -1 right after the block was off (record zero).
    const float sraw = s.y.PllGriMonRaw.PhsSeq >= 1 ? 1.0f : -1.0f;
    x = sraw * s.w.AcCtl_AmpDQCtlVol[1];
  }
  if (!s.y.Nsp_OfsRan) s.y.Nsp_OfsFil = 0.0f;
  const float y = s.y.Nsp_OfsFil;
  s.y.Nsp_Ofs = y;
  // Task 3's first-order coefficient of the offset filter's time.
  const float k = qtx_work_get<float>(s.b, kQtxAlloc[kRecTask3Coef].off + offsetof(QtxTask3Coef, MeasFilCoefC));
  s.y.Nsp_OfsFil = (x - y) * k + y;
  s.y.Nsp_OfsRan = 1;
}

// Section 3: the Q15 words become volts and amperes; the grid-point line
// voltages also become phase voltages.
void QTX_MeasConv(QtxFastStep& s) {
  const QtxInstanceBlock* b = s.b;
  const QtxFastHandOver& in = s.w.In;
  QtxFastWork& w = s.w;
  static constexpr int kAux[4] = {34, 36, 37, 35};
  for (int i = 0; i < 4; ++i) w.MeasAux[i] = static_cast<float>(meas_uword(b, kAux[i])) * in.MeasSclBrg;
  static constexpr int kDc[3] = {8, 12, 16};
  for (int i = 0; i < 3; ++i) w.BrgDcVol[i] = static_cast<float>(meas_word(b, kDc[i])) * in.MeasSclC;
  w.MeasStaWord = meas_uword(b, 26);
  w.MeasSyncSel = meas_word(b, 33);
  for (int p = 0; p < 3; ++p) {
    w.VolLL[p] = static_cast<float>(meas_word(b, 20 + p)) * in.MeasSclA2;
    w.Brg1Amp[p] = static_cast<float>(meas_word(b, 5 + p)) * in.MeasSclBrg;
    w.Brg2Amp[p] = static_cast<float>(meas_word(b, 9 + p)) * in.MeasSclBrg;
    w.Brg3Amp[p] = static_cast<float>(meas_word(b, 13 + p)) * in.MeasSclBrg;
    w.VolLLGri[p] = static_cast<float>(meas_word(b, 23 + p)) * in.MeasSclA;
    w.VolLLPk[p] = static_cast<float>(meas_word(b, 17 + p)) * in.MeasSclA3;
  }
  w.VolGriSumAbs = std::fabs(w.VolLLGri[0]) + std::fabs(w.VolLLGri[1]) + std::fabs(w.VolLLGri[2]);
  s.va = (w.VolLLGri[0] - w.VolLLGri[2]) * kQtxThird;
  s.vb = (w.VolLLGri[1] - w.VolLLGri[0]) * kQtxThird;
  s.vc = (w.VolLLGri[2] - w.VolLLGri[1]) * kQtxThird;
}

}  // namespace korva
