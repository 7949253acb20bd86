// The plausibility supervision of the stacks and measurements: the stack
// DC voltages against each other and the DC link, the two voltage
// measurements of each phase, two sets of phase values that must sum to
// little, the two phase rotation values, the active power against the DC
// power, the stacks' sensor pairs and the stacks' current sharing. Each
// check is debounced by an up/down counter into its bit of StkSupvBits.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

constexpr int16_t kSnsMax = 470;
constexpr int16_t kSnsMin = -131;
constexpr uint32_t kSnsCnt = 1000;
constexpr float kShareTol = 300.0f;
constexpr uint32_t kShareCnt = 2000;
constexpr float kPwrFac = 0.97f;

// A bit is set once its condition has held for more than n periods and is
// cleared at the first period without it.
template <class C>
void debounce(uint32_t& bits, int b, bool cond, uint32_t n, C& c) {
  if (cond) {
    if (c <= n)
      ++c;
    else
      bits |= 1u << b;
  } else if (c > 0) {
    --c;
    bits &= ~(1u << b);
  }
}

bool stack_on(const QtxOpOut& sta, int k) { return sta.OpOut_BrgRunSt[k] == 2; }

// 1 when a pair of the stack's six sensor words is out of range on both
// values.
int16_t rng_chk6(const QtxT1Step& t, int stack) {
  const QtxT2ToT1 d = QTX_T2Slot(t.b);
  const int16_t* v = d.StkSnsVal + 6 * stack;
  auto out = [](int16_t x) { return x > kSnsMax || x < kSnsMin; };
  for (int i = 0; i < 6; i += 2)
    if (out(v[i]) && out(v[i + 1])) return 1;
  return 0;
}

}  // namespace

int16_t QTX_RngChk6A(const QtxT1Step& t) { return rng_chk6(t, 0); }
int16_t QTX_RngChk6B(const QtxT1Step& t) { return rng_chk6(t, 1); }
int16_t QTX_RngChk6C(const QtxT1Step& t) { return rng_chk6(t, 2); }

void QTX_StkVolDifChk(const QtxOpOut& sta, QtxT1Step& t, QtxGriMngHelperWork& h) {
  QtxGriMngWork& g = t.g;
  const float dc = QTX_T2Slot(t.b).DcVol;
  float s[3];
  std::memcpy(s, &g.Snap.Published[kSnapW_BrgDcVol], sizeof s);
  const float lim = t.p.Hw_Const08;
  auto d = [lim](float x, float y) { return std::fabs(x - y) > lim; };
  const bool on1 = stack_on(sta, 0), on2 = stack_on(sta, 1), on3 = stack_on(sta, 2);
  int f1 = 0, f2 = 0, f3 = 0, fl = 0;
  if (on1 && d(s[0], dc)) f1 = fl = 1;
  if (on2) {
    if (d(s[1], dc)) {
      f2 = 1;
      ++fl;
    }
    if (on1 && d(s[0], s[1])) {
      ++f1;
      ++f2;
    }
  }
  if (on3) {
    if (d(s[2], dc)) {
      f3 = 1;
      ++fl;
    }
    // Stacks 3 and 1 are compared only while stack 2 is on as well.
    if (on2) {
      if (d(s[1], s[2])) {
        ++f2;
        ++f3;
      }
      if (on1 && d(s[2], s[0])) {
        ++f3;
        ++f1;
      }
    }
  }
  const uint32_t n = static_cast<uint32_t>(t.p.StkSupv_VolDifCnt);
  const int f[4] = {f1, f2, f3, fl};
  for (int b = 0; b < 4; ++b) debounce(g.StkSupvBits, b, f[b] >= 2, n, h.StkSupv_Cnt[b]);
}

void QTX_StkSupv(QtxOpOut& sta, QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(t.b);
  uint32_t& bits = g.StkSupvBits;
  QTX_StkVolDifChk(sta, t, h);
  // The phase checks while the switch is closed and both loops are locked.
  const uint32_t pll = qtx_rec_field_get<QtxOpChartWork, uint32_t>(t.b, offsetof(QtxOpChartWork, PllStt));
  const uint32_t pll2 = qtx_rec_field_get<QtxOpChartWork, uint32_t>(t.b, offsetof(QtxOpChartWork, PllStt2));
  const bool closed = g.MainSw_FbB == 1;
  const bool phs = (closed || sta.OpSttCode == 74) && pll == 3 && pll2 == 3;
  const uint32_t n_pu = static_cast<uint32_t>(p.StkSupv_PuDifCnt);
  for (int i = 0; i < 3; ++i)
    debounce(bits, 5 + i, phs && std::fabs(g.PhsVolPuB[i] - g.PhsVolPuA[i]) > p.StkSupv_PuDifLim, n_pu,
             h.StkSupv_Cnt[5 + i]);
  const uint32_t n_sum = static_cast<uint32_t>(p.StkSupv_SumCnt);
  const float sum_a = g.PhsSetA[0] + g.PhsSetA[1] + g.PhsSetA[2];
  const float sum_b = g.PhsSetB[0] + g.PhsSetB[1] + g.PhsSetB[2];
  debounce(bits, 8, std::fabs(sum_a) > p.Hw_Const09, n_sum, h.StkSupv_Cnt[8]);
  debounce(bits, 9, std::fabs(sum_b) > p.Hw_Const09, n_sum, h.StkSupv_Cnt[9]);
  debounce(bits, 12, phs && g.GriRotDir2 != g.GriRotDir, static_cast<uint32_t>(p.StkSupv_RotCnt),
           h.StkSupv_Cnt[12]);
  debounce(bits, 10, closed && 0.0f > p.StkSupv_Lim10, static_cast<uint32_t>(p.StkSupv_Cnt10), h.StkSupv_Cnt[10]);
  const QtxT2ToT1 d = QTX_T2Slot(t.b);
  debounce(bits, 11, closed && std::fabs(g.ChartIn.WAct - kPwrFac * d.DcPwr) > p.StkSupv_PwrDifLim,
           static_cast<uint32_t>(p.StkSupv_PwrDifCnt), h.StkSupv_Cnt[11]);
  debounce(bits, 13, QTX_RngChk6A(t) == 1, kSnsCnt, h.StkSupv_Cnt[13]);
  debounce(bits, 14, QTX_RngChk6B(t) == 1, kSnsCnt, h.StkSupv_Cnt[14]);
  debounce(bits, 15, QTX_RngChk6C(t) == 1, kSnsCnt, h.StkSupv_Cnt[15]);
  // Current sharing: against the average of the active stacks, or between
  // the two running stacks of the hardware mask.
  bool share[3] = {false, false, false};
  const float* a = d.StkDcAmp;
  if (sta.StkCntAct != 0) {
    // No stack counted: no average to compare with.
    const float avg = d.StkDcAmpSum / static_cast<float>(sta.StkCnt);
    for (int k = 0; k < 3 && sta.StkCnt != 0; ++k)
      if ((sta.StkActMsk & (1u << k)) != 0) share[k] = avg > a[k] + kShareTol || a[k] - kShareTol > avg;
  } else {
    auto pair = [&](int i, int j) { share[i] = share[j] = std::fabs(a[i] - a[j]) > kShareTol; };
    switch (g.ChartIn.StkHwMsk) {
      case 6: pair(1, 2); break;
      case 5: pair(0, 2); break;
      case 3: pair(0, 1); break;
      default: break;
    }
  }
  for (int k = 0; k < 3; ++k) debounce(bits, 16 + k, share[k], kShareCnt, h.StkSupv_ShareCnt[k]);
  qtx_rec_put(t.b, h);
}

}  // namespace korva
