// Task 3's modulation values for the fast task: the delay compensation, the
// fixed modulation constants and the space-vector modulation mode, chosen
// by a chart from the setting, the load current and the balance of the two
// DC voltages, then merged with a selector and a commanded mode.
#include <cstring>

#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

// Model constants of the modulation.
constexpr int32_t kSvm_SecMod = 2;
constexpr uint16_t kSvm_VarSelA = 0;
constexpr uint16_t kSvm_VarSelB = 0;
constexpr float kSvm_FixK1 = 50.0f;
constexpr float kSvm_FixK2 = 1.0f;
constexpr float kSvm_AmpRefFac = 0.1f;

// The chart's state word: bit 0 the chart ran, bits 1-2 the top state,
// bits 3-4 the AUTO sub-state, bits 5-6 the HEAVY sub-state, bits 7-8 the
// BALANCE sub-state, bit 9 the merge ran.
constexpr uint32_t kFirst = 1u;
constexpr uint32_t kMerge = 1u << 9;
constexpr int kTopSh = 1, kAutoSh = 3, kHeavySh = 5, kBalSh = 7;
constexpr uint32_t kFixed = 1, kAuto = 2;
constexpr uint32_t kLight = 1, kHeavy = 2, kRelease = 3;
constexpr uint32_t kPlain = 1, kBalance = 2;
constexpr uint32_t kU0N = 1, kU7N = 2;

uint32_t field(uint32_t st, int sh) { return (st >> sh) & 3u; }
uint32_t with(uint32_t st, int sh, uint32_t v) { return (st & ~(3u << sh)) | (v << sh); }

}  // namespace

bool QTX_SvmChartStateOk(uint32_t st) {
  if ((st & ~0x3FFu) != 0) return false;
  const uint32_t top = field(st, kTopSh), sub = field(st, kAutoSh), heavy = field(st, kHeavySh),
                 bal = field(st, kBalSh);
  if ((st & kFirst) == 0) return (st & ~kMerge) == 0;
  if (top == kFixed) return sub == 0 && heavy == 0 && bal == 0;
  if (top != kAuto || sub == 0) return false;
  if (sub != kHeavy) return heavy == 0 && bal == 0;
  if (heavy == kPlain) return bal == 0;
  return heavy == kBalance && (bal == kU0N || bal == kU7N);
}

void QTX_SvmModeChart(int32_t mod, float isum, float amp_rtg, float dcvol2, float dcvol, uint32_t* state,
                      uint8_t* cnt, int32_t* m) {
  if (*cnt < 63) ++*cnt;
  const bool aut = mod == SVM_MODE_AUTO_U0N || mod == SVM_MODE_AUTO_U7N || mod == SVM_MODE_AUTO_BAL;
  const float hi = 0.45f * amp_rtg;
  const float lo = 0.3f * amp_rtg;
  uint32_t st = *state;
  const auto to_heavy = [&]() {
    st = with(st, kAutoSh, kHeavy);
    if (mod == SVM_MODE_AUTO_BAL)
      st = with(with(st, kHeavySh, kBalance), kBalSh, kU0N);
    else
      st = with(st, kHeavySh, kPlain);
  };
  const uint32_t clear_auto = st & (kFirst | kMerge);
  if ((st & kFirst) == 0) {
    st = (st & kMerge) | kFirst | (kFixed << kTopSh);
    *m = mod;
  } else if (field(st, kTopSh) == kFixed) {
    if (aut) {
      st = with(with(st, kTopSh, kAuto), kAutoSh, kLight);
      *m = 1;
    } else {
      *m = mod;
    }
  } else if (!aut) {
    st = clear_auto | (kFixed << kTopSh);
    *m = mod;
  } else {
    switch (field(st, kAutoSh)) {
      case kLight:
        if (isum > hi) to_heavy();
        break;
      case kHeavy:
        if (lo > isum) {
          st = with(with(with(st, kBalSh, 0), kHeavySh, 0), kAutoSh, kRelease);
          *cnt = 0;
        } else if (field(st, kHeavySh) == kPlain) {
          if (mod == SVM_MODE_AUTO_U0N)
            *m = 2;
          else if (mod == SVM_MODE_AUTO_U7N)
            *m = 3;
          else
            st = with(with(st, kHeavySh, kBalance), kBalSh, kU0N);
        } else if (mod != SVM_MODE_AUTO_BAL) {
          st = with(with(st, kBalSh, 0), kHeavySh, kPlain);
        } else if (field(st, kBalSh) == kU0N) {
          if (dcvol2 > (dcvol + 100.0f) * 0.6f) {
            *m = 1;
            st = with(st, kBalSh, kU7N);
          } else {
            *m = 2;
          }
        } else {
          if ((dcvol - 100.0f) * 0.4f > dcvol2) {
            *m = 1;
            st = with(st, kBalSh, kU0N);
          } else {
            *m = 3;
          }
        }
        break;
      default:  // RELEASE
        if (isum > hi) {
          to_heavy();
        } else if (*cnt >= 50) {
          st = with(st, kAutoSh, kLight);
          *m = 1;
        }
        break;
    }
  }
  *state = st;
}

int32_t QTX_SvmMerge(uint16_t sel, int32_t c, int32_t m, uint32_t* state) {
  if ((*state & kMerge) == 0) {
    *state |= kMerge;
    return 1;
  }
  if (sel == 0) return m;
  if (sel == 1) return 2;
  if (m == c || c == 1) return m;
  if (m == 1) return c;
  if (c == 2 || m == 2) return 2;
  if (c == 3 || m == 3) return 3;
  return 2;
}

void QTX_T3Modulation(QtxInstanceBlock* b, QtxTask3Work& t, QtxTask3Svm& s) {
  const QtxParameters& p = b->par;
  // Delay values and constants.
  float dl = p.AcCtl_IgbtDlTm * 0.00300012f;
  if (dl > 100000.0f)
    dl = 100000.0f;
  else if (1e-5f > dl)
    dl = 1e-5f;
  t.AcCtl_IgbtDlComp = dl;
  t.AcCtl_PhsAngDl = (0.0062831854f * p.HzRtg) * p.PhsAngDlTm_HALDO;
  t.Svm_AmpRefFac = kSvm_AmpRefFac;
  t.Svm_AmpRef = t.Svm_AmpRefFac * p.AmpRtgPk;
  t.Svm_FixK1 = kSvm_FixK1;
  t.Svm_FixK2 = kSvm_FixK2;
  t.Svm_FixK0Out = 0.0f;
  t.Svm_FixK1Out = t.Svm_FixK1;
  t.Svm_FixK2Out = t.Svm_FixK2;
  t.Svm_SecMod = kSvm_SecMod;
  t.Svm_VarSelA = kSvm_VarSelA;
  t.Svm_VarSelB = kSvm_VarSelB;
  t.Svm_FixVec[0] = 1.0f;
  t.Svm_FixVec[1] = 0.0f;
  t.Svm_FixVec[2] = 0.0f;
  const float vec[3] = {t.Svm_FixVec[0], t.Svm_FixVec[1], t.Svm_FixVec[2]};
  const uint8_t vs = s.Svm_FixVecPair.Idx == 0 ? 1 : 0;
  for (int i = 0; i < 3; ++i) s.Svm_FixVecPair.Slot[vs][i] = vec[i];
  s.Svm_FixVecPair.Idx = vs;
  qtx_pair_put(s.Svm_SecModPair, t.Svm_SecMod);
  qtx_pair_put(s.Svm_VarSelBPair, t.Svm_VarSelB);
  qtx_pair_put(s.Svm_VarSelAPair, t.Svm_VarSelA);
  // The mode chart on task 2's rms phase currents, read from task 2's copy
  // under its reading flag, and on the DC voltages task 2 publishes.
  qtx_ext_field_put<uint8_t>(b->T2Ext, offsetof(QtxTask2Ext, GriAmpRmsHold_Busy), 1);
  float hold[3];
  std::memcpy(hold, b->T2Ext + offsetof(QtxTask2Ext, GriAmpRmsHold), sizeof hold);
  qtx_ext_field_put<uint8_t>(b->T2Ext, offsetof(QtxTask2Ext, GriAmpRmsHold_Busy), 0);
  const float isum = hold[0] + hold[1] + hold[2];
  const std::size_t t0 = offsetof(QtxTask2Ext, ToT0);
  const float dcvol = qtx_ext_field_get<float>(b->T2Ext, t0 + offsetof(QtxT2ToT0, DcVolT0));
  const float dcvol2 = qtx_ext_field_get<float>(b->T2Ext, t0 + offsetof(QtxT2ToT0, DcVol2T0));
  int32_t m = qtx_work_get<int32_t>(b, kW_Svm_ChartMod);
  QTX_SvmModeChart(p.SvmMod, isum, p.AmpRtg, dcvol2, dcvol, &s.Svm_ChartState, &s.Svm_LoadCnt, &m);
  qtx_work_put<int32_t>(b, kW_Svm_ChartMod, m);
  // The merge with the selector, read under its flag, and the applied mode.
  s.Svm_ModSelBusy = 1;
  const uint16_t sel = s.Svm_ModSel;
  s.Svm_ModSelBusy = 0;
  t.Svm_ReqMod = QTX_SvmMerge(sel, s.Svm_CmdMod, m, &s.Svm_ChartState);
  qtx_work_put<int32_t>(b, kW_Svm_ActMod, t.Svm_ReqMod);
  t.Svm_SwapAct = 0;
  qtx_pair_put(s.Svm_ReqModPair, t.Svm_ReqMod);
  qtx_pair_put(s.Svm_ActModPair, t.Svm_ReqMod);
  qtx_pair_put(s.Svm_ChartModPair, m);
  qtx_pair_put(s.Svm_SwapActPair, t.Svm_SwapAct);
}

}  // namespace korva
