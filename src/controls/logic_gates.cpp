#include "controls/logic_gates.hpp"

#include <algorithm>
#include <cstdlib>

#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"

namespace korva {
namespace {

constexpr int32 kGateInputs = 9;

// Whether the clock acts: falling edge (mode 0), rising edge (1), high (2).
inline bool clock_acts(int32 mode, int32 c, int32 stored) {
  switch (mode) {
    case 0: return c == 0 && stored != 0;
    case 1: return c != 0 && stored == 0;
    case 2: return c != 0;
    default: return false;
  }
}

// The set/reset table of the flip-flop kinds.
int32 next_state(int32 kind, bool s, bool r, int32 q) {
  const int32 toggle = q != 0 ? 0 : 1;
  if (!s && !r) return kind == 2 ? 0 : q;
  if (!s && r) return 0;
  if (s && !r) return kind == 3 ? toggle : 1;
  switch (kind) {  // S and R both set
    case 0: return toggle;
    case 1: return q;
    default: return 0;
  }
}

void flip_flop(int32 i, int32 initial, int32 mode, int32 kind, int32 interp, const f64* S, const f64* R,
               const f64* C, f64* out) {
  auto& I = g_stor.STORI;
  const int32 s = round_int(S[0]), r = round_int(R[0]), c = round_int(C[0]);
  if (g_run.ReadDataPass) {
    I(i) = initial;
    I(i + 1) = c;
    I(i + 2) = s;
    I(i + 3) = r;
  }
  int32 q = I(i);
  f64 time = 0.0;
  if (clock_acts(mode, c, I(i + 1))) {
    int32 su = I(i + 2), ru = I(i + 3);
    const f64 tS = S[1], tR = R[1], tC = C[1];
    if (interp == 1 && (s != su || r != ru)) {
      // The values in force at the clock event: a change that came before
      // the clock counts, one that came after does not.
      if (tC >= tS && tC >= tR) {
      } else if (tS > tC && tC > tR && tR != 0.0) {
        su = s;
      } else if (tR > tC && tC > tS && tS != 0.0) {
        ru = r;
      } else {
        su = s;
        ru = r;
      }
    }
    const int32 qn = next_state(kind, su != 0, ru != 0, q);
    if (qn != q && interp == 1) time = tC;
    q = qn;
  }
  I(i) = q;
  I(i + 1) = c;
  I(i + 2) = s;
  I(i + 3) = r;
  out[0] = static_cast<f64>(q);
  out[1] = time;
}

}  // namespace

void LOGIC_GATE(int32 kind, int32 n, const f64* in, f64* out) {
  const int32 i = take_slots(Pool::STORI, 10, "LOGIC_GATE");
  auto& I = g_stor.STORI;
  if (n > kGateInputs) {
    // The inputs hold nine values and nine times: more inputs would read
    // times as values and store past the block's slots.
    if (g_run.FirstStep) {
      COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1,
                   "LOGIC_GATE - Number of inputs must not be greater than 9.");
      ABNORMAL_END("LOGIC_GATE", 0);
    }
    n = kGateInputs;
  }
  const int32 state = I(i);
  out[0] = static_cast<f64>(state);
  out[1] = 0.0;
  if (n < 1) return;
  int32 v[kGateInputs];
  int32 changed = 0;
  bool all = true, any = false;
  f64 tmax = 0.0, tmin = g_run.DELT;
  for (int32 j = 0; j < n; ++j) {
    v[j] = round_int(in[j]);
    all = all && v[j] != 0;
    any = any || v[j] != 0;
    if (v[j] != I(i + 1 + j)) {
      ++changed;
      tmax = std::max(tmax, in[kGateInputs + j]);
      tmin = std::min(tmin, in[kGateInputs + j]);
    }
  }
  if (changed == 0) return;
  f64 value = static_cast<f64>(state), time = 0.0;
  switch (kind) {
    case 0:  // AND: falls with the earliest change, rises with the latest
      value = all ? 1.0 : 0.0;
      if (value < state) time = tmax;
      else if (value > state) time = tmin;
      break;
    case 1:  // OR: falls with the latest change, rises with the earliest
      value = any ? 1.0 : 0.0;
      if (value < state) time = tmin;
      else if (value > state) time = tmax;
      break;
    case 2:  // toggle on an odd number of changes
      if (changed % 2 == 1) {
        value = 1.0 - state;
        time = tmin;
      }
      break;
    default:
      break;
  }
  out[0] = value;
  out[1] = time;
  I(i) = round_int(value);
  for (int32 j = 0; j < n; ++j) I(i + 1 + j) = v[j];
}

void FLIP_FLOP(int32 initial, int32 clock_mode, int32 kind, int32 interp, const f64* S, const f64* R, const f64* C,
               f64* out) {
  const int32 i = take_slots(Pool::STORI, 4, "FLIP_FLOP");
  flip_flop(i, initial, clock_mode, kind, interp, S, R, C, out);
}

void FF_SETUP(int32 clock_mode, int32 kind, int32 interp, int32 initial) {
  const int32 r = take_slots(Pool::RTCI, 4, "FF_SETUP");
  g_stor.RTCI(r) = clock_mode;
  g_stor.RTCI(r + 1) = kind;
  g_stor.RTCI(r + 2) = interp;
  g_stor.RTCI(r + 3) = initial;
}

void FF_STEP(const f64* S, const f64* R, const f64* C, f64* out) {
  const int32 i = take_slots(Pool::STORI, 4, "FF_STEP");
  const int32 r = take_slots(Pool::RTCI, 4, "FF_STEP");
  auto& K = g_stor.RTCI;
  flip_flop(i, K(r + 3), K(r), K(r + 1), K(r + 2), S, R, C, out);
}

void SHIFT_REG(int32 n, int32 clock_mode, int32 interp, int32 pattern, const f64* C, const f64* D, f64* out) {
  if (n < 1) return;
  const int32 base = take_slots(Pool::STORI, 4 * std::int64_t{n}, "SHIFT_REG");
  auto& I = g_stor.STORI;
  const int32 c = round_int(C[0]);
  const f64 tC = C[1];
  int32 bits = pattern;
  for (int32 k = 0; k < n; ++k) {
    const int32 i = base + 4 * k;
    // Stage 1 reads the data pair, every later one the output pair as the
    // stage before has just written it.
    const f64* data = k == 0 ? D : out;
    const int32 d = round_int(data[0]);
    const f64 td = data[1];
    if (g_run.ReadDataPass) {
      I(i) = std::abs(bits % 2);
      bits /= 2;
      I(i + 1) = c;
      I(i + 2) = d;
    }
    int32 q = I(i);
    f64 time = 0.0;
    if (clock_acts(clock_mode, c, I(i + 1))) {
      int32 taken = I(i + 2);
      if (interp == 1 && d != taken && td > tC) taken = d;
      const int32 qn = taken != 0 ? 1 : 0;
      if (qn != q && interp == 1) time = tC;
      q = qn;
    }
    I(i) = q;
    I(i + 1) = c;
    I(i + 2) = d;
    I(i + 3) = 0;
    out[0] = static_cast<f64>(q);
    out[1] = time;
  }
}

}  // namespace korva
