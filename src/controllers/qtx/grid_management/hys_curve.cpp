// The hysteresis characteristic of the grid-management task's curve
// charts: up to eight breakpoints read as a first branch (the leading run
// of non-decreasing x) and a second branch (the rest, falling x). One
// branch is plain interpolation clipped at its ends; two branches hold the
// output inside the band between them, following the first branch on one
// side and the second on the other (four sub-states, the last one kept as
// history across a change of breakpoints).
#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint32_t { kModeMask = 7u, kSubShift = 3, kHistShift = 6 };
enum : uint32_t { kEvalRise = 1u << 11, kEvalFall = 1u << 12, kRunHys = 1u << 13 };
enum : uint32_t { kFallUp = 1, kFallDown = 2, kRiseDown = 3, kRiseUp = 4 };
enum : uint32_t { kModeHys = 1, kModeOne = 2, kModeNone = 3, kModePoint = 4 };

uint16_t points(uint16_t n) { return n > 8 ? 8 : n; }

uint16_t split(uint16_t n, const float* x) {
  if (n <= 1) return n;
  uint16_t s = 0;
  while (s + 1 < n && x[s + 1] >= x[s]) ++s;
  return static_cast<uint16_t>(s + 1);
}

// The length of the first branch as stored, held inside the arrays (a
// restored record may carry any value).
int first_len(uint16_t s) { return s == 0 ? 1 : s > 8 ? 8 : s; }

// The first branch at u, clipped at its end points. The segment found has
// x[j] < u <= x[j+1], so its width is never 0.
float rise_val(const float* x, const float* y, uint16_t split_len, float u) {
  const int s = first_len(split_len);
  if (x[0] >= u) return y[0];
  if (u >= x[s - 1]) return y[s - 1];
  int j = 0;
  while (j < s - 2 && !(u <= x[j + 1])) ++j;
  return y[j] + (y[j + 1] - y[j]) / (x[j + 1] - x[j]) * (u - x[j]);
}

uint32_t sub_of(const QtxCrvChartState& s) { return (s.CrvFlags >> kSubShift) & 7u; }

// Sets the sub-state and its history.
void set_sub(QtxCrvChartState& s, uint32_t v) {
  s.CrvFlags = (s.CrvFlags & ~(0x3Fu << kSubShift)) | (v << kSubShift) | (v << kHistShift);
}

// The held value's rule of a sub-state.
void apply_rule(QtxCrvChartState& s, uint32_t v) {
  switch (v) {
    case kFallUp: s.CrvHeld = s.CrvHeld > s.CrvFall ? s.CrvHeld : s.CrvFall; break;
    case kFallDown: s.CrvHeld = s.CrvHeld < s.CrvFall ? s.CrvHeld : s.CrvFall; break;
    case kRiseDown: s.CrvHeld = s.CrvHeld < s.CrvRise ? s.CrvHeld : s.CrvRise; break;
    default: s.CrvHeld = s.CrvHeld > s.CrvRise ? s.CrvHeld : s.CrvRise; break;
  }
}

// Back to the start value on the first branch's side.
void reset_entry(const float* y, float start, QtxCrvChartState& s) {
  s.CrvHeld = start;
  const uint32_t v = y[first_len(s.CrvSplit) - 1] > y[0] ? kRiseUp : kRiseDown;
  set_sub(s, v);
  apply_rule(s, v);
  s.CrvOut = s.CrvHeld;
}

}  // namespace

void QTX_HysCrv_ModeSel(uint16_t n, const float* x, const float* y, float start, float u, QtxCrvChartState& s) {
  n = points(n);
  if ((s.CrvFlags & kModeMask) == kModeHys) s.CrvFlags &= ~((7u << kSubShift) | kEvalRise | kEvalFall | kRunHys);
  s.CrvSplit = split(n, x);
  uint32_t mode;
  if (n >= 2 && n > s.CrvSplit)
    mode = kModeHys;
  else if (n >= 2)
    mode = kModeOne;
  else if (n == 1)
    mode = kModePoint;
  else
    mode = kModeNone;
  s.CrvFlags = (s.CrvFlags & ~kModeMask) | mode;
  switch (mode) {
    case kModeHys: QTX_HysCrv_Enter(n, x, y, start, u, s); break;
    case kModeOne: s.CrvOut = rise_val(x, y, s.CrvSplit, u); break;
    case kModePoint: s.CrvOut = y[0]; break;
    default: s.CrvOut = start; break;
  }
}

void QTX_HysCrv_Fall(uint16_t n, const float* x, const float* y, float u, QtxCrvChartState& s) {
  n = points(n);
  const int sp = s.CrvSplit;
  const int l = n - 1;
  // A point count that no longer leaves a second branch (the chart calls
  // once with the new count before it analyses the layout again).
  if (sp == 0 || sp >= n) return;
  if (u > x[l] && u < x[sp]) {
    // Inside the branch: the segment with x[k] < u <= x[k-1].
    int k = l;
    while (u > x[k - 1] && k > sp) --k;
    s.CrvFall = y[k] + (y[k] - y[k - 1]) / (x[k] - x[k - 1]) * (u - x[k]);
  } else if (u > x[l]) {
    // Above the branch: the connecting segment from the first branch.
    s.CrvFall = x[sp - 1] != x[sp] ? y[sp] + (y[sp] - y[sp - 1]) / (x[sp] - x[sp - 1]) * (u - x[sp]) : y[sp];
  } else {
    // Below it: the closing segment back to point 0.
    s.CrvFall = x[0] < x[l] ? y[0] + (y[0] - y[l]) / (x[0] - x[l]) * (u - x[0]) : y[0];
  }
}

void QTX_HysCrv_Enter(uint16_t n, const float* x, const float* y, float start, float u, QtxCrvChartState& s) {
  n = points(n);
  s.CrvFlags |= kEvalRise;
  s.CrvRise = rise_val(x, y, s.CrvSplit, u);
  s.CrvFlags |= kEvalFall;
  QTX_HysCrv_Fall(n, x, y, u, s);
  s.CrvFlags |= kRunHys;
  const uint32_t hist = (s.CrvFlags >> kHistShift) & 7u;
  if (hist >= kFallUp && hist <= kRiseUp) {
    set_sub(s, hist);
    apply_rule(s, hist);
    s.CrvOut = s.CrvHeld;
  } else {
    reset_entry(y, start, s);
  }
}

void QTX_HysCrv_Run(uint16_t n, const float* x, const float* y, uint8_t reset, float start, float u,
                    QtxCrvChartState& s) {
  n = points(n);
  if (s.CrvRun == 0) {
    QTX_HysCrv_ModeSel(n, x, y, start, u, s);
    return;
  }
  if ((s.CrvFlags & kEvalRise) != 0) s.CrvRise = rise_val(x, y, s.CrvSplit, u);
  if ((s.CrvFlags & kEvalFall) != 0) QTX_HysCrv_Fall(n, x, y, u, s);
  if ((s.CrvFlags & kRunHys) == 0) return;
  float& h = s.CrvHeld;
  float& r = s.CrvRise;
  float& f = s.CrvFall;
  auto enter = [&](uint32_t v, float held) {
    set_sub(s, v);
    h = held;
  };
  switch (sub_of(s)) {
    case kFallUp:
      if (reset == 1) {
        reset_entry(y, start, s);
      } else if (h > r) {
        enter(kRiseDown, h < r ? h : r);
      } else {
        f = f < r ? f : r;
        h = h > f ? h : f;
      }
      break;
    case kFallDown:
      if (reset == 1) {
        reset_entry(y, start, s);
      } else if (r > h) {
        enter(kRiseUp, h > r ? h : r);
      } else {
        f = f > r ? f : r;
        h = h < f ? h : f;
      }
      break;
    case kRiseDown:
      if (f > h) {
        enter(kFallUp, f);
      } else if (reset == 1) {
        reset_entry(y, start, s);
      } else {
        f = f < r ? f : r;
        h = h < r ? h : r;
      }
      break;
    case kRiseUp:
      if (reset == 1) {
        reset_entry(y, start, s);
      } else if (h > f) {
        enter(kFallDown, f);
      } else {
        f = f > r ? f : r;
        h = h > r ? h : r;
      }
      break;
    default:
      s.CrvFlags &= ~(7u << kSubShift);
      return;
  }
  s.CrvOut = h;
}

void QTX_HysCrv(uint16_t n, const float* x, const float* y, uint8_t reset, float start, float u,
                QtxCrvChartState& s) {
  switch (s.CrvFlags & kModeMask) {
    case kModeHys: QTX_HysCrv_Run(n, x, y, reset, start, u, s); break;
    case kModeOne:
      if (s.CrvRun != 0)
        s.CrvOut = rise_val(x, y, s.CrvSplit, u);
      else
        QTX_HysCrv_ModeSel(n, x, y, start, u, s);
      break;
    case kModeNone:
    case kModePoint:
      if (s.CrvRun == 0) QTX_HysCrv_ModeSel(n, x, y, start, u, s);
      break;
    default: s.CrvFlags &= ~kModeMask; break;
  }
}

}  // namespace korva
