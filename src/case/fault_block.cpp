// The FaultBlock module: up to fifteen timed fault events on the module's
// piece of network. In every step the lowest-numbered active event (COUNT
// >= k and TS < TIME <= TS + TD) gives the fault record (start, duration,
// type, Z, X/R, C); with none active, or ENABLE other than 1, the no-fault
// record (0, 0, 100, 9999999, 1, 0). The record's type chooses the pattern
// of nine breakers (any type but 0 to 4 leaves all open), its impedance the
// six series R-L branches and its capacitance (held from 0.1 s after an
// event's start until 0.05 s after its end) the three capacitor branches.
// Each breaker's open state goes to the design environment as "BOpen".
//
// Network (one local subsystem, 12 nodes that the module never reads, 18
// branches from the branch base b): R-L b+1, b+8 .. b+12; capacitors b+13 ..
// b+15; breakers b+2 .. b+7, b+16 .. b+18.
//
// Solver slots in the order taken: STORF the 57 comparators of the event
// and type tests, delay line 1, delay line 2, comparator 58, delay line 3,
// comparators 59 to 61, the nine branch calls; STORI the delay lines and the
// breaker display memories; STORL the square-root warning; STOR the latch;
// RTCI the 16 record selectors, delay lines 1 and 2, the capacitance
// selector, the five pattern selectors, delay line 3; RTCF the delay lines
// and the nine breakers' current margins; RTCL the delay lines.
//
// Storage (base s = NSTOF, i = NSTOI on entry of the dynamics entry): STOF
// 1-76 the real and STOI 1-17 the integer parameters in argument order; the
// module's constant signals at the slots that both entries write in the
// first step of a run; the intermediate signals elsewhere in 77 .. 435 and
// 18 .. 258. Every other signal is recomputed in every step: the slots serve
// snapshots and monitoring.
#include <bit>
#include <cmath>
#include <cstdint>

#include "case/breaker_displays.hpp"
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "components/breakers.hpp"
#include "controls/comparators.hpp"
#include "controls/slots.hpp"
#include "controls/transport_delay.hpp"
#include "link/display.hpp"
#include "network/net_arrays.hpp"
#include "network/var_branch.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr const char* kFB = "FaultBlock";
constexpr int32 kSqrtId = 2071270126;

// A fault record: start, duration, type (as a real), Z, X/R, C.
struct FaultRecord {
  f64 start, duration, type, Z, XR, C;
};
constexpr FaultRecord kNoFault{0.0, 0.0, 100.0, 9999999.0, 1.0, 0.0};

// The nine breakers in call order: pattern element (P1 .. P9), branch,
// component id.
struct BreakerCall {
  int32 element, branch, id;
};
constexpr BreakerCall kBreakers[9] = {
    {9, 18, 1867043195}, {3, 7, 737123005},  {8, 17, 1640244187}, {2, 6, 712146858},  {7, 16, 228360876},
    {1, 5, 1532214641},  {6, 4, 230208412},  {5, 3, 520420120},   {4, 2, 35916684},
};

// Open patterns P1 .. P9 (1 open, 0 closed) of types 0 to 4.
constexpr int32 kPattern[5][9] = {
    {0, 0, 0, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 0, 0, 0},
};

// The arguments of events 1 to 15 (element 0 unused).
struct EventArgs {
  f64 FaultBlockParams::*start;
  f64 FaultBlockParams::*duration;
  int32 FaultBlockParams::*type;
  f64 FaultBlockParams::*Z;
  f64 FaultBlockParams::*XR;
  f64 FaultBlockParams::*C;
};
#define KORVA_FB_EVENT(k)                                                                                   \
  EventArgs {                                                                                               \
    &FaultBlockParams::TS##k, &FaultBlockParams::TD##k, &FaultBlockParams::FT##k, &FaultBlockParams::Z##k, \
        &FaultBlockParams::XR##k, &FaultBlockParams::C##k                                                   \
  }
constexpr EventArgs kEventArgs[16] = {
    EventArgs{},        KORVA_FB_EVENT(1),  KORVA_FB_EVENT(2),  KORVA_FB_EVENT(3),  KORVA_FB_EVENT(4),  KORVA_FB_EVENT(5),
    KORVA_FB_EVENT(6),  KORVA_FB_EVENT(7),  KORVA_FB_EVENT(8),  KORVA_FB_EVENT(9),  KORVA_FB_EVENT(10), KORVA_FB_EVENT(11),
    KORVA_FB_EVENT(12), KORVA_FB_EVENT(13), KORVA_FB_EVENT(14), KORVA_FB_EVENT(15)};
#undef KORVA_FB_EVENT

// The record of event k (1 to 15), or the no-fault record for k = 0.
FaultRecord event(const FaultBlockParams& p, int32 k) {
  if (k == 0) return kNoFault;
  const EventArgs& e = kEventArgs[k];
  return FaultRecord{p.*e.start, p.*e.duration, static_cast<f64>(p.*e.type), p.*e.Z, p.*e.XR, p.*e.C};
}

// A level comparator (interpolation off): high while a > b, else low.
// Its slot keeps a - b, as COMPARATOR keeps it (COMPARATOR_LEVEL).
[[gnu::always_inline]] inline f64 level_cmp(f64 a, f64 b, f64 high, f64 low) {
  return COMPARATOR_LEVEL(g_stor.STORF(take_slots(Pool::STORF, 1, "COMPARATOR")), a, b) ? high : low;
}

// The module's constant signals, written by both entries.
void store_constants(const Instance& I) {
  if (!g_run.FirstStep) return;  // constant slots: see case/contract.hpp
  struct Slot {
    int32 k;
    f64 v;
  };
  static constexpr Slot kReals[] = {
      {262, 100.0}, {263, 9999999.0}, {264, 1.0}, {304, 1.0}, {415, 1.0}, {265, 0.0}, {266, 0.0},
      {267, 0.0},   {283, -0.5},      {284, 0.5}, {288, 0.5}, {308, 0.5}, {287, 1.5}, {291, 1.5},
      {309, 1.5},   {292, 2.5},       {296, 2.5}, {310, 2.5}, {295, 3.5}, {311, 3.5}, {407, 3.5},
      {410, 3.5},   {312, 4.5},       {408, 4.5}, {409, 4.5}, {313, 5.5}, {314, 6.5}, {323, 7.5},
      {321, 8.5},   {320, 9.5},       {319, 10.5}, {318, 11.5}, {317, 12.5}, {316, 13.5}, {315, 14.5},
      {299, 6.283185307179586},       {417, 0.01}, {420, 0.01}, {429, 0.05},
  };
  for (const Slot& s : kReals) I.stof(s.k) = s.v;
  static constexpr int32 kZeros[] = {35, 36, 43, 50, 51, 52, 58, 231, 232, 233};
  for (int32 k : kZeros) I.stoi(k) = 0;
  static constexpr int32 kOnes[][2] = {{37, 42}, {44, 49}, {53, 57}, {59, 70}, {81, 89}, {234, 239}};
  for (const auto& r : kOnes)
    for (int32 k = r[0]; k <= r[1]; ++k) I.stoi(k) = 1;
}

// Slots of the intermediate signals.
enum : int32 {
  F_EVENT_CMP = 77,   // .. 121: the 45 event comparator outputs in call order
  F_TYPE_CMP = 122,   // .. 133: the 12 type comparator outputs
  F_RECORD = 134,     // .. 139: the fault record
  F_D1 = 140, F_Q, F_Z, F_R, F_D2, F_X, F_XCAP, F_XLIM, F_D3, F_W1, F_W2, F_CVAL, F_L, F_RLIM, F_HOLD,
  F_SELECTED = 155,   // .. 250: the records R_1 .. R_16 (6 each)
};
enum : int32 {
  I_ACTIVE = 18,      // .. 32: A_1 .. A_15
  I_TYPE4A = 33, I_TYPE4B = 34,
  I_TYPE3 = 71, I_TYPE2, I_TYPE1, I_TYPE0, I_HOLD,
  I_PATTERN = 90,     // .. 98: P1 .. P9
  I_EVENT_LEVEL = 99, // .. 143: the 45 event comparator levels
  I_TYPE_LEVEL = 144, // .. 155: the 12 type comparator levels
};

void store_arguments(f64* sf, int32* si, const FaultBlockParams& p) {
  const f64 reals[76] = {
      p.TS15, p.TD15, p.Z15, p.TS14, p.TD14, p.Z14, p.TS13, p.TD13, p.Z13, p.TS12, p.TD12, p.Z12, p.TS11,
      p.TD11, p.Z11, p.TS10, p.TD10, p.Z10, p.TS9,  p.TD9,  p.Z9,  p.TS8,  p.TD8,  p.Z8,  p.TS7,  p.TD7,
      p.Z7,   p.TS6, p.TD6,  p.Z6,   p.TS5, p.TD5,  p.Z5,   p.TS4, p.TD4,  p.Z4,   p.TS3, p.TD3,  p.Z3,
      p.TS2,  p.TD2, p.Z2,   p.XR15, p.XR14, p.XR13, p.XR12, p.XR11, p.XR10, p.XR9, p.XR8, p.XR7, p.XR6,
      p.XR5,  p.XR4, p.XR3,  p.XR2,  p.TS1, p.TD1,  p.Z1,   p.XR1,  p.FREQ, p.C1,  p.C2,   p.C3,  p.C4,
      p.C5,   p.C6,  p.C7,   p.C8,   p.C9,  p.C10,  p.C11,  p.C12,  p.C13, p.C14,  p.C15};
  const int32 ints[17] = {p.FT15, p.FT14, p.FT13, p.FT12, p.FT11, p.FT10, p.FT9,    p.FT8,   p.FT7,
                          p.FT6,  p.FT5,  p.FT4,  p.FT3,  p.FT2,  p.ENABLE, p.COUNT, p.FT1};
  for (int32 k = 0; k < 76; ++k) sf[k] = reals[k];
  for (int32 k = 0; k < 17; ++k) si[k] = ints[k];
}

}  // namespace

void FaultBlock_DSDYN(const FaultBlockParams& p) {
  const Instance I = enter_dynamics(footprints::kFaultBlock);
  const int32 n = I.n;
  const int32 ss = I.subsystem();
  const f64 TIME = g_run.TIME;
  // The instance's first real and integer slots: slot k at [k - 1].
  f64* const sf = &I.stof(1);
  int32* const si = &I.stoi(1);

  // 3. Event tests: N_k (COUNT >= k), S_k (TIME > TS_k), E_k (TIME <= TS_k +
  // TD_k), in the call order of the diagram. Each level (0 or 1) is the
  // comparator's output and its rounded level alike. The 57 comparators of
  // the event and type tests take their STORF slots in one block.
  f64* const monitor = &g_stor.STORF(take_slots(Pool::STORF, 57, "COMPARATOR"));
  int32 Nk[16], Sk[16], Ek[16];
  int32 call = 0;
  // The count tests compare two constants: their comparator slot, output
  // and level are constant signals, written in the first step of a run only
  // (see case/contract.hpp).
  const bool first = g_run.FirstStep;
  auto test = [&](int32 which, int32 k) {
    int32 l;
    if (which == 0 && !first) {
      Nk[k] = static_cast<f64>(p.COUNT) > k - 0.5 ? 1 : 0;
      ++call;
      return;
    }
    if (which == 0)
      l = COMPARATOR_LEVEL(monitor[call], static_cast<f64>(p.COUNT), k - 0.5) ? 1 : 0;
    else if (which == 1)
      l = COMPARATOR_LEVEL(monitor[call], TIME, p.*kEventArgs[k].start) ? 1 : 0;
    else
      l = COMPARATOR_LEVEL(monitor[call], TIME, p.*kEventArgs[k].start + p.*kEventArgs[k].duration) ? 0 : 1;
    (which == 0 ? Nk : which == 1 ? Sk : Ek)[k] = l;
    sf[F_EVENT_CMP - 1 + call] = static_cast<f64>(l);
    si[I_EVENT_LEVEL - 1 + call] = l;
    ++call;
  };
  for (int32 j = 1; j <= 7; ++j) {
    test(0, j + 8);
    test(1, j + 8);
    test(0, j);
    test(2, j + 8);
    test(1, j);
    test(2, j);
  }
  test(0, 8);
  test(1, 8);
  test(2, 8);
  // The levels of the step before (STOI A_1 .. A_15) tell whether the
  // selection below can differ from the one the slots hold.
  int32 active[16];
  bool same_active = !g_run.FirstStep;
  for (int32 k = 1; k <= 15; ++k) {
    active[k] = (Nk[k] != 0 && Sk[k] != 0 && Ek[k] != 0) ? 1 : 0;
    same_active = same_active && si[I_ACTIVE + k - 2] == active[k];
    si[I_ACTIVE + k - 2] = active[k];
  }

  // 4. Record selection: the lowest-numbered active event, if enabled. The
  // records R_1 .. R_16 of the chain depend on the levels only (the events
  // and the selector constants are the instance's constants), so with the
  // levels of the step before they hold already what they would be given.
  const int32 rs = take_slots(Pool::RTCI, 16, kFB);
  const RtArray<int32>& C = g_stor.RTCI;
  const int32* const cr = &C(rs);
  int32 selected = 0;
  auto keep = [&](int32 k, const FaultRecord& x) {
    f64* o = sf + (F_SELECTED - 1 + 6 * (k - 1));
    o[0] = x.start, o[1] = x.duration, o[2] = x.type, o[3] = x.Z, o[4] = x.XR, o[5] = x.C;
  };
  if (same_active) {
    for (int32 k = 15; k >= 1; --k)
      if (active[k] == cr[15 - k]) selected = k;
  } else {
    keep(16, kNoFault);
    for (int32 k = 15; k >= 1; --k) {
      if (active[k] == cr[15 - k]) selected = k;
      keep(k, event(p, selected));
    }
  }
  const FaultRecord F = p.ENABLE == cr[15] ? event(p, selected) : kNoFault;

  // 5. Type windows: each pair of comparators gives one flag. A record type
  // of the same bits as the step before's (its slot) gives the same
  // comparator slots, outputs and levels: the levels are then read back.
  auto same_bits = [](f64 a, f64 b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
  const f64 t = F.type;
  const bool type_as_before = !first && !g_run.ReadDataPass && same_bits(t, sf[F_RECORD + 2 - 1]);
  static constexpr f64 kWindow[6][2] = {{4.5, 3.5}, {4.5, 3.5}, {3.5, 2.5}, {2.5, 1.5}, {1.5, 0.5}, {0.5, -0.5}};
  int32 flag[6];
  for (int32 w = 0; w < 6; ++w) {
    if (type_as_before) {
      flag[w] = (si[I_TYPE_LEVEL - 1 + 2 * w] != 0 && si[I_TYPE_LEVEL + 2 * w] != 0) ? 1 : 0;
      continue;
    }
    const int32 a = COMPARATOR_LEVEL(monitor[45 + 2 * w], t, kWindow[w][0]) ? 0 : 1;  // t <= upper
    const int32 b = COMPARATOR_LEVEL(monitor[46 + 2 * w], t, kWindow[w][1]) ? 1 : 0;  // t > lower
    sf[F_TYPE_CMP - 1 + 2 * w] = static_cast<f64>(a);
    sf[F_TYPE_CMP + 2 * w] = static_cast<f64>(b);
    si[I_TYPE_LEVEL - 1 + 2 * w] = a;
    si[I_TYPE_LEVEL + 2 * w] = b;
    flag[w] = (a != 0 && b != 0) ? 1 : 0;
  }
  const int32 type4a = flag[0], type4b = flag[1];

  // 6-8. Start delayed; resistance from Z and X/R; duration delayed.
  f64 D1 = 0.0, D2 = 0.0, D3 = 0.0;
  TDELAY(F.start, D1);
  const f64 q = 1.0 + F.XR * F.XR;
  logical& warned = g_stor.STORL(take_slots(Pool::STORL, 1, kFB));
  f64 z;
  if (q < 0.0) {
    if (!is_true(warned)) {
      COMP_MESSAGE(n, kSqrtId, 1, 2, "A negative value is detected as an input to the Square Root function. ");
      COMP_MESSAGE(n, kSqrtId, 1, -1, "Input is treated as 0.0.");
      warned = kTrue;
    }
    z = 0.0;
  } else {
    z = std::sqrt(q);
  }
  const f64 Rf = guarded_div(F.Z, z);
  TDELAY(F.duration, D2);
  const f64 X = Rf * F.XR;

  // 9-11. Capacitance input, reactance floor, open pattern.
  const int32 rc = take_slots(Pool::RTCI, 1, kFB);
  const f64 Xcap = selector(type4a, C(rc), F.C, 1.0);
  const f64 Xlim = level_cmp(0.01, X, 0.01, X);
  const int32 rp = take_slots(Pool::RTCI, 5, kFB);
  const int32* pattern = nullptr;
  static constexpr int32 kAllOpen[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  pattern = kAllOpen;
  if (type4b == C(rp)) pattern = kPattern[4];
  for (int32 ty = 3; ty >= 0; --ty)
    if (flag[5 - ty] == C(rp + 4 - ty)) pattern = kPattern[ty];

  // 12-14. The capacitance latched while the event's window holds.
  TDELAY(F.start, D3);
  const f64 W1 = level_cmp(TIME, D3, 1.0, 0.0);
  const f64 W2 = level_cmp(0.05 + D1 + D2, TIME, 1.0, 0.0);
  const int32 hold = (round_int(W1) != 0 && round_int(W2) != 0) ? 1 : 0;
  f64 Cval = 0.0;
  LATCH_VALUE(Xcap, hold, 1, Cval);

  // 15-16. Inductance and resistance of the fault impedance.
  const f64 L = guarded_div(Xlim, 6.283185307179586 * p.FREQ);
  const f64 Rlim = level_cmp(0.01, Rf, 0.01, Rf);

  // 17. Breakers and branches in the diagram's order. The breakers' display
  // memories are the next nine STORI slots (nothing else between them takes
  // STORI), breaker c's at [c - 1].
  int32* const shown = &g_stor.STORI(take_slots(Pool::STORI, 9, kFB));
  const logical* const open = &g_branch.OPENBR(1, ss);  // branch b at [b - 1]
  // A breaker whose step would change nothing is passed over (see
  // breaker_step_keeps): only its margin slot is taken.
  static BreakerColumns kept_breaker_cols;
  const bool steady = !g_run.FirstStep && !g_run.ReadDataPass;
  const BreakerColumns& breaker_cols = breaker_columns(kept_breaker_cols, ss);
  auto breaker = [&](int32 c) __attribute__((always_inline)) {
    const BreakerCall& b = kBreakers[c - 1];
    int32& memory = shown[c - 1];
    const int32 br = I.br(b.branch);
    const int32 state = 1 - pattern[b.element - 1];
    if (breaker_step_keeps(steady, breaker_cols, br, 0.005, 1.0E6, state))
      g_ptrs.NRTCF += 1;  // the breaker's margin slot
    else
      BREAKER(ss, br, 0.005, 1.0E6, 0, state);
    const int32 v = is_true(open[br - 1]) ? 2 : 0;
    if (g_run.FirstStep || v != memory) DISP_INT(n, b.id, v, "BOpen");
    memory = v;
  };
  // The slots below still hold the resistance, inductance and capacitance
  // that the nine branch calls were given in the step before, and each call
  // stored what it was given. Given the same values bit for bit, every call
  // would find its branch unchanged and store its values again: then only
  // its slots are taken.
  const bool branches_as_before = !g_run.FirstStep && !g_run.ReadDataPass && same_bits(Rlim, sf[F_RLIM - 1]) &&
                                  same_bits(L, sf[F_L - 1]) && same_bits(Cval, sf[F_CVAL - 1]);
  auto rl = [&](int32 k) {
    if (branches_as_before)
      g_ptrs.NSTORF += 6;
    else
      VAR_RLC_BR2(I.br(k), ss, 1, 1, 0, Rlim, L, 1.0);
  };
  auto cap = [&](int32 k) {
    if (branches_as_before)
      g_ptrs.NSTORF += 6;
    else
      VAR_RLC_BR2(I.br(k), ss, 0, 0, 1, 1.0, 1.0, Cval);
  };
  for (int32 c = 1; c <= 6; ++c) breaker(c);
  cap(13);
  rl(12);
  cap(14);
  rl(11);
  cap(15);
  rl(10);
  breaker(7);
  rl(9);
  rl(8);
  breaker(8);
  breaker(9);
  rl(1);

  // 18. The instance's slots; the arguments are its constants, written in
  // the first step of a run only (see case/contract.hpp).
  if (g_run.FirstStep) store_arguments(sf, si, p);
  store_constants(I);
  const f64 rec[6] = {F.start, F.duration, F.type, F.Z, F.XR, F.C};
  for (int32 k = 0; k < 6; ++k) sf[F_RECORD + k - 1] = rec[k];
  sf[F_D1 - 1] = D1;
  sf[F_Q - 1] = q;
  sf[F_Z - 1] = z;
  sf[F_R - 1] = Rf;
  sf[F_D2 - 1] = D2;
  sf[F_X - 1] = X;
  sf[F_XCAP - 1] = Xcap;
  sf[F_XLIM - 1] = Xlim;
  sf[F_D3 - 1] = D3;
  sf[F_W1 - 1] = W1;
  sf[F_W2 - 1] = W2;
  sf[F_CVAL - 1] = Cval;
  sf[F_L - 1] = L;
  sf[F_RLIM - 1] = Rlim;
  sf[F_HOLD - 1] = hold;
  si[I_TYPE4A - 1] = type4a;
  si[I_TYPE4B - 1] = type4b;
  for (int32 ty = 3; ty >= 0; --ty) si[I_TYPE3 + (3 - ty) - 1] = flag[5 - ty];
  si[I_HOLD - 1] = hold;
  for (int32 k = 0; k < 9; ++k) si[I_PATTERN + k - 1] = pattern[k];
  finish_entry();
}

void FaultBlock_DSOUT() {
  const Instance& I = enter_output(footprints::kFaultBlock);
  store_constants(I);
  finish_entry();
}

void FaultBlock_DSDYN_BEGIN(const FaultBlockParams&) {
  const Instance I = enter_dynamics_begin(footprints::kFaultBlock);
  const int32 r1 = take_slots(Pool::RTCI, 16, kFB);
  for (int32 k = 0; k < 16; ++k) g_stor.RTCI(r1 + k) = 1;
  TDELAY_INIT(0, 100, 0, 0.1, 0.0);
  TDELAY_INIT(0, 100, 0, 0.1, 0.0);
  const int32 r2 = take_slots(Pool::RTCI, 6, kFB);
  for (int32 k = 0; k < 6; ++k) g_stor.RTCI(r2 + k) = 1;
  TDELAY_INIT(0, 100, 0, 0.1, 0.0);
  for (const BreakerCall& b : kBreakers) {
    SET_COMP_ID(I.n, b.id);
    BREAKER1(0.005, 1.0E6, 0.0);
  }
}

void FaultBlock_DSOUT_BEGIN(const FaultBlockParams&) { enter_output_begin(footprints::kFaultBlock); }

}  // namespace korva
