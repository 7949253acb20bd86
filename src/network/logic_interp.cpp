// Logic functions that watch signals for zero crossings between the previous
// and the present sample, and the small timers and latches that go with them.
#include "network/logic_interp.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "controls/crossing.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// Event time of a started event: never exactly 0, so that the caller sees
// that something happened in this step.
inline f64 event_floor(f64 t) {
  const f64 lo = 1e-5 * g_run.DELT;
  return t > lo ? t : lo;
}

// The two lines an obsolete form prints at every call.
void obsolete_notice(std::string_view old_name, std::string_view new_name) {
  std::string head = "Obsolete Function: ";
  head += old_name;
  textio::FreeLine().text(head).write();
  std::string use = "  Use Subroutine ";
  use += new_name;
  use += " instead.";
  textio::FreeLine().text(use).write();
}

// Switch-on pulse: STOR(NEXC+1) crossing test, STORF(NSTORF) value,
// STORF(NSTORF+1) end time.
f64 sonon(f64 x, f64 width, int32 enable, f64& t) {
  f64& v = g_stor.STORF(g_ptrs.NSTORF);
  f64& e = g_stor.STORF(g_ptrs.NSTORF + 1);
  f64 tc = 0.0;
  const int32 flag = crossing_rule(g_nodes.STOR(g_ptrs.NEXC + 1), x, tc);
  if (flag == 1 && enable != 0 && !g_run.ReadDataPass) {
    v = 1.0;
    e = g_run.TIME + 1e-6 * g_run.DELT + width;
    t = event_floor(tc);
  } else {
    t = 0.0;
  }
  if (g_run.TIME > e) v = 0.0;
  const f64 result = v;
  g_ptrs.NEXC += 1;
  g_ptrs.NSTORF += 2;
  return result;
}

// On and blocking latch: STOR(NEXC+1) crossing test of xon, STOR(NEXC+2)
// that of xoff, STORF(NSTORF) the latch value.
f64 binon(f64 xon, f64 xoff, int32 enable, f64& t) {
  f64& v = g_stor.STORF(g_ptrs.NSTORF);
  f64 ton = 0.0;
  f64 toff = 0.0;
  const int32 con = crossing_rule(g_nodes.STOR(g_ptrs.NEXC + 1), xon, ton);
  const int32 coff = crossing_rule(g_nodes.STOR(g_ptrs.NEXC + 2), xoff, toff);
  if (enable == 0) {
    v = 0.0;
    t = 0.0;
  } else if (coff == 1) {
    v = 0.0;
    t = event_floor(toff);
  } else if (con == 1) {
    v = 1.0;
    t = event_floor(ton);
  } else {
    t = 0.0;
  }
  const f64 result = v;
  g_ptrs.NEXC += 2;
  g_ptrs.NSTORF += 1;
  return result;
}

int32 zcd(f64 x, f64& t) {
  const int32 flag = crossing_rule(g_nodes.STOR(g_ptrs.NEXC + 1), x, t);
  g_ptrs.NEXC += 1;
  return flag;
}

// Stored whole numbers (states held as reals) read back.
inline int32 stored_int(f64 v) { return static_cast<int32>(std::lround(v)); }

}  // namespace

f64 SONON3(f64 x, f64 width, int32 enable, f64& t) {
  const f64 v = sonon(x, width, enable, t);
  obsolete_notice("SONON3", "KORVA_SONON");
  return v;
}

void KORVA_SONON(f64 a, f64 b, f64 width, int32 enable, f64* out) {
  f64 t = 0.0;
  out[0] = sonon(a - b, width, enable, t);
  out[1] = t;
}

f64 BINON3(f64 xon, f64 xoff, int32 enable, f64& t) {
  const f64 v = binon(xon, xoff, enable, t);
  obsolete_notice("BINON3", "KORVA_BINON");
  return v;
}

void KORVA_BINON(f64 a1, f64 a2, f64 b1, f64 b2, int32 enable, f64* out) {
  f64 t = 0.0;
  out[0] = binon(a1 - a2, b1 - b2, enable, t);
  out[1] = t;
}

f64 HARM_THD(int32 n, int32 percent, const f64* h, f64* p) {
  if (n < 1 || std::fabs(h[0]) < 1e-20) return 0.0;
  p[0] = 1.0;
  for (int32 i = 1; i < n; ++i) p[i] = h[i] / h[0];
  f64 sum = 0.0;
  for (int32 i = 1; i < n; ++i) sum += p[i] * p[i];
  const f64 d = std::sqrt(sum);
  if (percent >= 1) {
    for (int32 i = 0; i < n; ++i) p[i] *= 100.0;
    return 100.0 * d;
  }
  return d;
}

int32 ZCD_FLAG(f64 x) {
  f64 t = 0.0;
  return zcd(x, t);
}

void KORVA_ZCD(f64 x, f64* out) {
  f64 t = 0.0;
  out[0] = zcd(x, t);
  out[1] = t;
}

int32 IZCD1(f64 x, f64& t) {
  const int32 flag = zcd(x, t);
  obsolete_notice("IZCD1", "KORVA_ZCD");
  return flag;
}

// STOR(NEXC+1) state, STOR(NEXC+2) end time.
int32 PULSE_LEVEL(int32 trigger, f64 width) {
  f64& sp = g_nodes.STOR(g_ptrs.NEXC + 1);
  f64& ep = g_nodes.STOR(g_ptrs.NEXC + 2);
  int32 s = stored_int(sp);
  f64 e = ep;
  if (trigger > 0) {
    s = 1;
    e = g_run.TIME + width;
  }
  const int32 state = e > g_run.TIME ? s : 0;
  sp = state;
  ep = e;
  g_ptrs.NEXC += 2;
  return state;
}

int32 LOGIC_EQV(int32 a, int32 b) { return ((a == 0 && b == 0) || (a > 0 && b > 0)) ? 1 : 0; }

// STOR(NEXC+1) crossing test of (trigger - 0.5), STOR(NEXC+2) state,
// STOR(NEXC+3) end time.
int32 PULSE_EDGE(int32 trigger, f64 width) {
  f64 t = 0.0;
  const int32 flag = crossing_rule(g_nodes.STOR(g_ptrs.NEXC + 1), trigger - 0.5, t);
  f64& sp = g_nodes.STOR(g_ptrs.NEXC + 2);
  f64& ep = g_nodes.STOR(g_ptrs.NEXC + 3);
  int32 s = stored_int(sp);
  f64 e = ep;
  if (flag == 1) {
    s = 1;
    e = g_run.TIME + width;
  }
  const int32 state = e > g_run.TIME ? s : 0;
  sp = state;
  ep = e;
  g_ptrs.NEXC += 3;
  return state;
}

// STOR(NEXC+1) stored output, STOR(NEXC+2) crossing test of (CLK - 0.5).
void FLIPFLOP_SR(int32 S, int32 R, int32 PRE, int32 CLR, int32 CLK, int32& Q, int32& QN) {
  f64& q0p = g_nodes.STOR(g_ptrs.NEXC + 1);
  const int32 q0 = stored_int(q0p);
  int32 q = q0;
  int32 qn = 1 - q0;
  f64 t = 0.0;
  if (crossing_rule(g_nodes.STOR(g_ptrs.NEXC + 2), CLK - 0.5, t) == 1) {
    if (S >= 1 && R < 1) {
      q = 1;
      qn = 0;
    } else if (S < 1 && R >= 1) {
      q = 0;
      qn = 1;
    }
  }
  if (PRE >= 1 && CLR < 1) {
    q = 1;
    qn = 0;
  } else if (PRE < 1 && CLR >= 1) {
    q = 0;
    qn = 1;
  }
  // Preset and clear asserted together (PRE x CLR >= 1, formed in 64 bits
  // so that large inputs cannot overflow) hold the stored output.
  if (static_cast<std::int64_t>(PRE) * CLR >= 1) {
    Q = q0;
    QN = 1 - q0;
  } else {
    Q = q;
    QN = qn;
  }
  q0p = Q;
  g_ptrs.NEXC += 2;
}

// STOR(NEXC+1) remaining time.
int32 ON_TIMER(int32 enable, f64 period) {
  f64& r = g_nodes.STOR(g_ptrs.NEXC + 1);
  g_ptrs.NEXC += 1;
  if (g_run.ReadDataPass) r = period;
  if (enable < 1) {
    r = period;
    return 0;
  }
  r -= g_run.DELT;
  return r <= 0.0 ? 1 : 0;
}

int32 MAX_PRODUCT(int32 a, int32 b, int32 c, int32 d) {
  // Products in 64 bits; a result beyond the 32-bit range saturates.
  const std::int64_t p1 = static_cast<std::int64_t>(a) * b;
  const std::int64_t p2 = static_cast<std::int64_t>(c) * d;
  const std::int64_t m = p1 > p2 ? p1 : p2;
  constexpr std::int64_t hi = std::numeric_limits<int32>::max();
  constexpr std::int64_t lo = std::numeric_limits<int32>::min();
  return static_cast<int32>(m > hi ? hi : (m < lo ? lo : m));
}

// STOR(NEXC+1) previous output, STOR(NEXC+2) previous input.
f64 LAG_LIMITED(f64 x, f64 T, f64 lo, f64 hi) {
  f64& y0 = g_nodes.STOR(g_ptrs.NEXC + 1);
  f64& x0 = g_nodes.STOR(g_ptrs.NEXC + 2);
  const f64 h = g_run.DELT / 2.0;
  f64 y = ((x0 + x) * h + (T - h) * y0) / (T + h);
  if (y > hi) y = hi;
  if (y < lo) y = lo;
  y0 = y;
  x0 = x;
  g_ptrs.NEXC += 2;
  return y;
}

// STORI(NSTORI) state: 0 off, 1 turning on, 2 on, 3 turning off;
// STORF(NSTORF) the delay still to run.
void DELAY_SWITCH(int32 on, int32 off, f64 dOn, f64 dOff, int32 init, int32& out) {
  int32& state = g_stor.STORI(g_ptrs.NSTORI);
  f64& timer = g_stor.STORF(g_ptrs.NSTORF);
  if (g_run.ReadDataPass) {
    if (init == 0)
      state = 0;
    else if (init == 1)
      state = 2;
  }
  const f64 half = g_run.DELT / 2.0;
  switch (state) {
    case 0:
      out = 0;
      if (on > 0) {
        state = 1;
        timer = dOn;
      }
      break;
    case 1:
      timer -= g_run.DELT;
      if (timer >= half) {
        out = 0;
      } else {
        state = 2;
        out = 1;
      }
      break;
    case 2:
      out = 1;
      if (off > 0) {
        state = 3;
        timer = dOff;
      }
      break;
    case 3:
      timer -= g_run.DELT;
      if (timer >= half) {
        out = 1;
      } else {
        state = 0;
        out = 0;
      }
      break;
    default:
      out = 0;
      break;
  }
  g_ptrs.NSTORI += 1;
  g_ptrs.NSTORF += 1;
}

// STOR(NEXC+1) sign, STOR(NEXC+2) crossing test of (A - 0.5), STOR(NEXC+3)
// crossing test of (X - 0.5).
void XOR_INTERP(f64 a, f64 b, f64& out) {
  f64& g = g_nodes.STOR(g_ptrs.NEXC + 1);
  const f64 A = a > 0.0 ? 1.0 : 0.0;
  const f64 B = b > 0.0 ? 1.0 : 0.0;
  f64 X = A * (1.0 - B) + B * (1.0 - A);
  if (X > 1.0) X = 1.0;
  f64 ta = 0.0;
  f64 tx = 0.0;
  const int32 ca = crossing_rule(g_nodes.STOR(g_ptrs.NEXC + 2), A - 0.5, ta);
  const int32 cx = crossing_rule(g_nodes.STOR(g_ptrs.NEXC + 3), X - 0.5, tx);
  if (cx == 1) g = ca != 0 ? 1.0 : -1.0;
  out = X * g;
  g_ptrs.NEXC += 3;
}

}  // namespace korva
