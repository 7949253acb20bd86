// The cached curve evaluation and the curve chart of the characteristic
// functions: the curve on the hysteresis characteristic's body, re-analysed
// when its points change; the value at the reference point; the turn-on
// delay that keeps the reference value until the curve has left it long
// enough; the track-and-hold stage.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// Bits of CrvFlags above the characteristic's own.
enum : uint32_t { kEntered = 1u << 16, kEval = 1u << 17, kCached = 1u << 18, kCheck = 1u << 19 };
// Bits of CrvSelFlags (bit 1, found, lets the nearest-point selection run).
enum : uint32_t { kRefEntered = 1u, kRefFound = 2u, kRefEval = 4u, kRefCheck = 8u, kRefCached = 16u };
enum : uint8_t { kDlOn = 1, kDlOff = 2, kDlWait = 3 };

// A point count as used: at most the eight points of the arrays.
uint16_t used(uint16_t n) { return n > 8 ? 8 : n; }

bool same(uint16_t n, const float* x, const float* y, uint16_t n0, const float* x0, const float* y0) {
  return n == n0 && std::memcmp(x, x0, 8 * sizeof(float)) == 0 && std::memcmp(y, y0, 8 * sizeof(float)) == 0;
}

// The characteristic's step with an event word: −1 ordinary, 0 settings
// changed (the layout is analysed again).
void crv_step(int32_t ev, uint16_t n, const float* x, const float* y, uint8_t flag, float def, float u,
              QtxCrvChartState& s) {
  s.CrvRun = ev;
  QTX_HysCrv(n, x, y, flag, def, u, s);
  s.CrvRun = -1;
}

}  // namespace

void QTX_CrvEval(uint16_t n, const float* x, const float* y, uint8_t flag, float def, float u, float* out,
                 QtxCrvChartState& s) {
  n = used(n);
  s.CrvRun = -1;
  if ((s.CrvFlags & kEntered) == 0) {
    s.CrvFlags |= kEntered | kEval;
    QTX_HysCrv_ModeSel(n, x, y, def, u, s);
    s.CrvFlags |= kCached | kCheck;
  } else {
    if ((s.CrvFlags & kEval) != 0) crv_step(-1, n, x, y, flag, def, u, s);
    if ((s.CrvFlags & (kCached | kCheck)) == (kCached | kCheck) &&
        !same(n, x, y, static_cast<uint16_t>(s.CrvNumPt), s.CrvX, s.CrvY)) {
      crv_step(0, n, x, y, flag, def, u, s);
      s.CrvFlags |= kCheck;
    }
  }
  *out = s.CrvOut;
  s.CrvNumPt = n;
  std::memcpy(s.CrvX, x, sizeof s.CrvX);
  std::memcpy(s.CrvY, y, sizeof s.CrvY);
}

void QTX_OnDelayChart(uint8_t in, uint32_t delay, uint8_t* out, QtxCrvChartWExt& e) {
  if (e.DlCnt < 4294967295u) ++e.DlCnt;
  auto go = [&](uint8_t st, uint8_t o) {
    e.DlState = st;
    *out = o;
  };
  switch (e.DlState) {
    case kDlOn:
      *out = 1;
      if (!in) go(kDlOff, 0);
      break;
    case kDlWait:
      if (e.DlCnt >= delay)
        go(kDlOn, 1);
      else if (!in)
        go(kDlOff, 0);
      break;
    case kDlOff:
      *out = 0;
      [[fallthrough]];
    default:  // the first call, and a state it does not know
      if (!in) {
        go(kDlOff, 0);
      } else if (delay == 0) {
        go(kDlOn, 1);
      } else {
        e.DlState = kDlWait;
        e.DlCnt = 0;
      }
      break;
  }
}

namespace {

// The body of the curve charts: the watt chart's and the var chart's differ
// only in the copy of the nearest-breakpoint selection they call.
void crv_chart(bool var, uint16_t n, const float* x, const float* y, uint8_t flag, float def, float u, float x0,
               uint32_t delay, float* out, uint8_t* active, QtxCrvChartState& s, QtxCrvChartWExt& e) {
  const auto select = [&](uint32_t* ev, uint16_t m) {
    if (var)
      QTX_NearBpSel2(ev, m, x, y, x0, s);
    else
      QTX_NearBpSel(ev, m, x, y, x0, s);
  };
  QTX_CrvEval(n, x, y, flag, def, u, &e.Target, s);
  n = used(n);
  uint32_t ev = 0;
  if ((s.CrvSelFlags & kRefEntered) == 0) {
    s.CrvSelFlags |= kRefEntered | kRefEval | kRefFound;
    select(&ev, n);
    s.CrvSelFlags |= kRefCached | kRefCheck;
  } else {
    ev = 0xFFFFFFFFu;  // an ordinary step: the reference stays
    if ((s.CrvSelFlags & kRefEval) != 0) select(&ev, n);
    if ((s.CrvSelFlags & (kRefCached | kRefCheck)) == (kRefCached | kRefCheck) &&
        !same(n, x, y, e.RefNumPt, e.RefX, e.RefY)) {
      ev = 0;
      select(&ev, n);
      s.CrvSelFlags |= kRefCheck;
    }
  }
  e.SelVal = s.CrvSelNearY;
  *active = std::fabs(e.Target - e.SelVal) > 0.0001f ? 1 : 0;
  QTX_OnDelayChart(*active, delay, &e.Hold, e);
  *out = e.Hold ? e.Target : e.SelVal;
  e.RefNumPt = n;
  std::memcpy(e.RefX, x, sizeof e.RefX);
  std::memcpy(e.RefY, y, sizeof e.RefY);
}

}  // namespace

void QTX_CrvChartW(uint16_t n, const float* x, const float* y, uint8_t flag, float def, float u, float x0,
                   uint32_t delay, float* out, uint8_t* active, QtxCrvChartState& s, QtxCrvChartWExt& e) {
  crv_chart(false, n, x, y, flag, def, u, x0, delay, out, active, s, e);
}

void QTX_CrvChartVAr(uint16_t n, const float* x, const float* y, uint8_t flag, float def, float u, float x0,
                     uint32_t delay, float* out, uint8_t* active, QtxCrvChartState& s, QtxCrvChartWExt& e) {
  crv_chart(true, n, x, y, flag, def, u, x0, delay, out, active, s, e);
}

void QTX_CrvChartW_Reset(QtxCrvChartState& s, QtxCrvChartWExt& e) {
  s = QtxCrvChartState{};
  s.CrvRun = -1;
  e = QtxCrvChartWExt{};
}

float QTX_TrackHold(float x, uint8_t flag, const QtxTrackHoldState& s) {
  return (s.First ? flag : s.Flag) ? x : s.Held;
}

void QTX_TrackHold_Update(uint8_t flag, float value, QtxTrackHoldState& s) {
  s.First = 0;
  s.Flag = flag;
  s.Held = value;
}

void QTX_TrackHold_Reset(QtxTrackHoldState& s) {
  s.First = 1;
  s.Flag = 0;
  s.Held = 0.0f;
}

float QTX_WLimVol(float x, uint8_t flag, float latch_val, float& latch, uint8_t& prev_flag, float a, float b, float k,
                  int32_t mode, int32_t mode_ref, float hi, float lo) {
  if (flag != 0 && prev_flag != 1) latch = latch_val;
  prev_flag = flag;
  const float s = std::clamp(k * x, -1.0f, 1.0f);
  const float g = std::fabs(s > 0.0f ? b : a);
  float r = g;
  if (mode == 1)
    r = flag ? latch : g;
  else if (mode != 0)
    r = (flag ? latch : g) - a;
  r = std::max(r, 0.0f);
  float y = s * r + (mode == mode_ref ? a : 0.0f);
  if (y > hi)
    y = hi;
  else if (y < lo)
    y = lo;
  return y;
}

void QTX_VolPhsSel(const float* x, float divisor, float* out, uint16_t mode) {
  *out = mode == 1 ? std::max({x[0], x[1], x[2]}) / divisor : (x[0] + x[1] + x[2]) * 0.33333334f / divisor;
}

}  // namespace korva
