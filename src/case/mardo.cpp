// The plant-controller module Mardo with its pair selector PQ_Select.
//
// Mardo samples the inverter units' feedback at 10 Hz, forms per-unit bases
// and presence flags, chooses each unit's reported pair or the pair that
// Main prefers (two PQ_Select), calls the Mardo controller (CALL_MARDO) in
// the first step of a run from data files and then every N-th step,
// N = NINT(period / DELT), holds its 50 outputs in between and turns them
// into the two units' set-point vectors.
//
// PQ_Select storage (STOF base of the dynamics entry): 1, 2 the outputs, 3-6
// arguments 3 to 6, 7 |argument 6|, 8 |argument 5|, 9 0.01, 10 the level of
// argument 6, 11 0.01, 12 the level of argument 5; STOI 1 the selection
// flag.
//
// Mardo storage: STOF 1-158 the real arguments in argument order, then the
// internal signals at the F_* slots below, the 48 constant-valued signals
// at the end (F_CONST .. 1127); STOI 1-6 A12, A13, A15, A12, A13 and the
// controller mode. Solver slots: STORF the comparators G1, G2, PQ1's two,
// G3, G4, V, PQ2's two, then the held outputs Y[0..49]; STORI the call
// counter, the first-call flag and the controller's 100,000-word state
// buffer; STOR the 40 samplers; STORL one slot after each limiter; RTCI
// PQ1's and PQ2's constants, then the module's 15.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controls/comparators.hpp"
#include "controls/linear_blocks.hpp"
#include "controls/sampler_blocks.hpp"
#include "controls/slots.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

constexpr const char* kPQ = "PQ_Select";
constexpr const char* kMD = "Mardo";

// Controller state words the module reserves (the controller uses 64,414).
constexpr int32 kMardoStateWords = 100000;

// Mardo's STOF slots.
enum : int32 {
  F_A1 = 1, F_A2 = 12, F_A3 = 24, F_A4 = 28, F_A5 = 48, F_A6 = 68, F_A7 = 78, F_A8 = 88, F_A9 = 92, F_A10 = 102,
  F_A11 = 142, F_A14 = 152, F_A16 = 153,  // .. 158: arguments 16 to 21
  // Internal signals.
  F_SCALED = 159,             // 15: 1000 A2[0..2, 6..11], 1000 A3[0..2], 1000 A8[0..2]
  F_SAMPLES = F_SCALED + 15,  // 40: S6, S7, S9, S11
  F_SUMS = F_SAMPLES + 40,    // 4: S7 + S9 of elements 0, 1, 4, 5
  F_BASES = F_SUMS + 4,       // 5: B1 .. B5
  F_FLAGS = F_BASES + 5,      // 5: G1 .. G4, V as reals
  F_PQ = F_FLAGS + 5,         // 4: PQ1's first and second, PQ2's first and second output
  F_SELECTED = F_PQ + 4,      // 10: the numerators of A4[0], A4[1], A5[0], A5[1], A5[6..8], the mode code, N, the mode
  F_IN = F_SELECTED + 10,     // 100: the input vector
  F_Y = F_IN + 100,           // 50: the held output vector
  F_P = F_Y + 50,             // 6: the parameter vector
  F_USED = F_P + 6,
  F_CONST = 1127 - 48 + 1,  // 48 constant-valued signals
};
static_assert(F_USED <= F_CONST);

// The constant-valued signals of the diagram, in their slot order.
constexpr f64 kConstants[48] = {
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1, 1.0, 4.0, 100.0, 381.0, 21416.0, 21521.0};

void write_constants(const Instance& I) {
  if (!g_run.FirstStep) return;  // constant slots: see case/contract.hpp
  for (int32 k = 0; k < 48; ++k) I.stof(F_CONST + k) = kConstants[k];
}

// A plain comparator's level: 1 when a > b, else 0 (one STORF slot).
int32 level_above(f64 a, f64 b, f64& value) {
  f64 c[2];
  COMPARATOR(0, 0, a, b, 1.0, 0.0, 0.0, c);
  value = c[0];
  return round_int(c[0]);
}

// A limiter call with the STORL slot that the module takes after it.
f64 limited(f64 lo, f64 hi, f64 x) {
  const f64 y = LIMITER(lo, hi, x);
  take_slots(Pool::STORL, 1, kMD);
  return y;
}

// The value truncated toward zero, within the 32-bit range (NaN gives 0).
int32 trunc_int(f64 v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32>(v);
}

}  // namespace

// --- logic on the controller's outputs ---------------------------------

int32 mardo_call_steps(f64 period, f64 delt) { return round_int(guarded_div(period, delt)); }

MardoCounterCheck mardo_check_counter(int32 counter, int32 N) {
  const int32 top = std::max(N, 0);
  if (counter >= 0 && counter <= top) return {counter, false};
  return {0, true};
}

bool mardo_restored_later(int64_t calls, int32 snap_step, int32 N) {
  if (N <= 0 || snap_step < 0) return false;
  return calls > 1 + static_cast<int64_t>(snap_step / N);
}

f64 mardo_mode_code(int32 mode, const int32* c, f64 a15) {
  f64 code = 381.0;
  code = selector(mode, c[2], a15, code);
  code = selector(mode, c[1], 21521.0, code);
  return selector(mode, c[0], 21521.0, code);
}

void mardo_setpoints(const f64* Y, const MardoUnitState& u, const int32* c, const MardoSubstitutes& s, f64* A4,
                     f64* A5) {
  // c[k] is the module's selector constant k (RTCI r + 4 + k).
  auto per_unit = [](int32 present, int32 c_present, f64 numerator, f64 base) {
    return selector(present, c_present, LIMITER(-1.0, 1.0, guarded_div(numerator, base)), 0.0);
  };
  const int32 V = u.V;
  A4[0] = per_unit(u.G1, c[13], selector(V, c[9], Y[0], s.A18), u.B1);
  A4[1] = per_unit(u.G2, c[1], selector(V, c[0], Y[1], s.A19), u.B2);
  A4[2] = 1.0;
  A4[3] = guarded_div(Y[6], 100.0);
  A4[4] = s.A14;
  A4[5] = mardo_mode_code(trunc_int(Y[7]), c + 10, static_cast<f64>(s.A15));
  for (int32 k = 6; k < 10; ++k) A4[k] = 0.0;
  A4[10] = Y[9];
  A4[11] = Y[10];
  A4[12] = Y[11];
  for (int32 k = 13; k < 20; ++k) A4[k] = 0.0;

  A5[0] = per_unit(u.G3, c[3], selector(V, c[2], Y[2], s.A20), u.B3);
  A5[1] = per_unit(u.G4, c[5], selector(V, c[4], Y[3], s.A21), u.B4);
  A5[2] = 1.0;
  A5[3] = 1.0;
  A5[4] = s.A14;
  A5[5] = 21416.0;
  A5[6] = selector(u.S9_0, c[14], 0.0, guarded_div(selector(V, c[8], Y[0], 0.0), u.B5));
  A5[7] = guarded_div(selector(V, c[7], Y[5], 0.0), u.B5);
  A5[8] = guarded_div(selector(V, c[6], Y[4], 0.0), u.B5);
  for (int32 k = 9; k < 20; ++k) A5[k] = 0.0;
}

void CALL_MARDO(const f64* p, const f64* in, f64* Y, int32& spare) {
  mardo::mrd_Mardo_CInterface(p, in, Y, spare, &g_stor.STORI(g_ptrs.NSTORI));
}

// --- PQ_Select ----------------------------------------------------------

void PQ_Select_DSDYN(f64& out1, f64& out2, f64 a3, f64 a4, f64 a5, f64 a6) {
  const Instance& I = enter_dynamics(footprints::kPQ_Select);
  out1 = I.stof(1);
  out2 = I.stof(2);
  f64 c6 = 0.0, c5 = 0.0;
  const int32 l6 = level_above(std::fabs(a6), 0.01, c6);
  const int32 l5 = level_above(std::fabs(a5), 0.01, c5);
  const int32 flag = l6 != 0 || l5 != 0 ? 1 : 0;
  const int32 r = take_slots(Pool::RTCI, 2, kPQ);
  out1 = selector(flag, g_stor.RTCI(r), a5, a3);
  out2 = selector(flag, g_stor.RTCI(r + 1), a6, a4);
  const f64 s[12] = {out1, out2, a3, a4, a5, a6, std::fabs(a6), std::fabs(a5), 0.01, c6, 0.01, c5};
  for (int32 k = 0; k < 12; ++k) I.stof(1 + k) = s[k];
  I.stoi(1) = flag;
  finish_entry();
}

void PQ_Select_DSOUT() {
  const Instance& I = enter_output(footprints::kPQ_Select);
  I.stof(9) = 0.01;
  I.stof(11) = 0.01;
  finish_entry();
}

void PQ_Select_DSDYN_BEGIN() {
  enter_dynamics_begin(footprints::kPQ_Select);
  const int32 r = take_slots(Pool::RTCI, 2, kPQ);
  g_stor.RTCI(r) = 1;
  g_stor.RTCI(r + 1) = 1;
}

void PQ_Select_DSOUT_BEGIN() { enter_output_begin(footprints::kPQ_Select); }

// --- Mardo --------------------------------------------------------------

void Mardo_DSDYN(const f64* A1, const f64* A2, const f64* A3, f64* A4, f64* A5, const f64* A6, const f64* A7,
                 const f64* A8, const f64* A9, f64* A10, const f64* A11, int32 A12, int32 A13, f64 A14, int32 A15,
                 f64 A16, f64 A17, f64 A18, f64 A19, f64 A20, f64 A21) {
  const Instance I = enter_dynamics(footprints::kMardo);
  const f64 TIME = g_run.TIME;
  // A4, A5 and A10 are written whole below (step 10), before anything reads
  // them: their old values are not read back. This rests on the caller
  // passing them apart from every input array, as the case's module does.

  // 3. Scaling.
  f64 sc2[12], sc3[3], sc8[3];
  for (int32 k = 0; k < 12; ++k) sc2[k] = 1000.0 * A2[k];
  for (int32 k = 0; k < 3; ++k) {
    sc3[k] = 1000.0 * A3[k];
    sc8[k] = 1000.0 * A8[k];
  }

  // 4. Sampling at 10 Hz.
  f64 S6[10], S7[10], S9[10], S11[10];
  SAMPLERS(10, A6, S6, 10.0, 0, 0.0, 0);
  SAMPLERS(10, A7, S7, 10.0, 0, 0.0, 0);
  SAMPLERS(10, A9, S9, 10.0, 0, 0.0, 0);
  SAMPLERS(10, A11, S11, 10.0, 0, 0.0, 0);

  // 5. Sums.
  const f64 sum0 = S7[0] + S9[0], sum1 = S7[1] + S9[1], sum4 = S7[4] + S9[4], sum5 = S7[5] + S9[5];

  // 6. Bases, flags, the gate and the pair selectors.
  MardoUnitState u{};
  f64 cmp[5];
  u.B1 = limited(1.0, 1e9, S6[0]);
  u.G1 = level_above(S6[0], 1.0, cmp[0]);
  u.B2 = limited(1.0, 1e9, S6[1]);
  u.G2 = level_above(S6[1], 1.0, cmp[1]);
  f64 pq1_first = 0.0, pq1_second = 0.0;
  PQ_Select_DSDYN(pq1_first, pq1_second, S6[5], S6[4], sc8[1], sc8[0]);
  u.B3 = limited(1.0, 1e9, sum0);
  u.G3 = level_above(sum0, 1.0, cmp[2]);
  u.B4 = limited(1.0, 1e9, sum1);
  u.G4 = level_above(sum1, 1.0, cmp[3]);
  // Three equal limiters on S9[0], one for each of A5[8], A5[7], A5[6].
  u.B5 = limited(1.0, 1e9, S9[0]);
  limited(1.0, 1e9, S9[0]);
  limited(1.0, 1e9, S9[0]);
  u.V = level_above(TIME, A17 + 0.1, cmp[4]);
  f64 pq2_first = 0.0, pq2_second = 0.0;
  PQ_Select_DSDYN(pq2_first, pq2_second, sum5, sum4, sc3[1], sc3[0]);
  u.S9_0 = round_int(S9[0]);

  // 7. The input vector, formed in its signal slots. Its entries that no
  // input feeds hold 0: written in the first step of a run only (as the
  // constant slots are).
  f64* const in = &I.stof(F_IN);
  if (g_run.FirstStep)
    for (int32 k = 0; k < 100; ++k) in[k] = 0.0;
  in[0] = 4.0;
  in[1] = A1[0];
  in[2] = A1[1];
  for (int32 k = 3; k <= 10; ++k) in[k] = A1[k];
  in[11] = A1[2];
  for (int32 k = 0; k < 3; ++k) {
    in[20 + k] = sc2[k];
    in[23 + k] = A2[3 + k];
    in[26 + k] = sc2[6 + k];
    in[80 + k] = sc2[9 + k];
  }
  in[30] = pq2_second;
  in[31] = pq2_first;
  in[32] = sc3[2];
  in[33] = A3[3];
  in[34] = pq1_second;
  in[35] = pq1_first;
  in[36] = sc8[2];
  in[37] = A8[3];
  for (int32 k = 0; k < 6; ++k) {
    in[40 + k] = S6[k];
    in[50 + k] = S7[k];
    in[70 + k] = S11[k];
  }
  for (int32 k = 0; k < 8; ++k) in[60 + k] = S9[k];

  // 9. The call schedule. The counter, the flag and the controller's buffer
  // are taken as one checked take, so that a small map stops in the first
  // step before the controller writes.
  const int32 N = mardo_call_steps(A16, g_run.DELT);
  const int32 F0 = take_slots(Pool::STORF, 50, kMD);
  const int32 q = take_slots(Pool::STORI, 2 + kMardoStateWords, kMD);
  RtArray<int32>& SI = g_stor.STORI;
  RtArray<f64>& SF = g_stor.STORF;
  if (g_run.FirstStep && !g_run.ReadDataPass) {
    // A counter restored from a snapshot outside 0 .. N would call too
    // late (or, negative, not for a long time): it restarts at 0.
    const MardoCounterCheck chk = mardo_check_counter(SI(q), N);
    if (chk.restarted)
      textio::FreeLine()
          .text("Mardo, page " + std::to_string(I.n) + ": restored call counter " + std::to_string(SI(q)) +
                " outside 0 to " + std::to_string(std::max(N, 0)) + ", restarted at 0")
          .write();
    SI(q) = chk.counter;
    // The controller's block (the state buffer after the two call words)
    // counts its calls: more than the schedule gives by the snapshot's step
    // is a state of a later time.
    std::uint32_t calls = 0;
    std::memcpy(&calls,
                reinterpret_cast<const unsigned char*>(&SI(q + 2)) + offsetof(mardo::MardoBlockContents, CallCounter),
                sizeof calls);
    if (mardo_restored_later(calls, g_run.SNAP_IIISNP, N))
      restored_state_of_later_time(
          kMD, I.n,
          {"its controller has made " + std::to_string(calls) + " calls; its schedule gives at most " +
               std::to_string(1 + g_run.SNAP_IIISNP / N),
           "by the snapshot's step " + std::to_string(g_run.SNAP_IIISNP) + "."});
  }
  SI(q) = g_run.ReadDataPass ? N : SI(q) + 1;
  if (g_run.FirstStep) SI(q + 1) = 1;
  // The held outputs stay in their solver slots; a call replaces them there.
  f64* const Y = &SF(F0);
  f64 p[6] = {static_cast<f64>(A12), static_cast<f64>(A13), 0.0, TIME, A17, A16};
  const bool called = g_run.ReadDataPass || SI(q) >= N;
  if (called) {
    p[2] = static_cast<f64>(SI(q + 1));
    SI(q) = 0;
    SI(q + 1) = 0;
    int32 spare = 0;
    g_ptrs.NSTORI = q + 2;
    CALL_MARDO(p, in, Y, spare);
  }
  g_ptrs.NSTORI = q + 2 + kMardoStateWords;

  // 10. The set-point vectors from the held outputs.
  const int32 r = take_slots(Pool::RTCI, 15, kMD);
  int32 c[15];
  for (int32 k = 0; k < 15; ++k) c[k] = g_stor.RTCI(r + k);
  const MardoSubstitutes s{A14, A15, A18, A19, A20, A21};
  for (int32 k = 0; k < 4; ++k) take_slots(Pool::STORL, 1, kMD);  // the four set-point limiters
  mardo_setpoints(Y, u, c, s, A4, A5);
  for (int32 k = 0; k < 28; ++k) A10[k] = Y[20 + k];
  for (int32 k = 28; k < 40; ++k) A10[k] = 0.0;

  // 11-12. Integer slots, arguments and internal signals.
  const int32 mode = trunc_int(Y[7]);
  const int32 ints[6] = {A12, A13, A15, A12, A13, mode};
  for (int32 k = 0; k < 6; ++k) I.stoi(1 + k) = ints[k];
  auto put = [&](int32 slot, const f64* v, int32 n) {
    for (int32 k = 0; k < n; ++k) I.stof(slot + k) = v[k];
  };
  put(F_A1, A1, 11);
  put(F_A2, A2, 12);
  put(F_A3, A3, 4);
  put(F_A4, A4, 20);
  put(F_A5, A5, 20);
  put(F_A6, A6, 10);
  put(F_A7, A7, 10);
  put(F_A8, A8, 4);
  put(F_A9, A9, 10);
  // A10 and the held outputs change only with a controller call: between
  // calls their record slots hold them already (only this entry writes
  // them, and the first step of a run writes them whole).
  const bool held = !called && !g_run.FirstStep;
  if (!held) put(F_A10, A10, 40);
  put(F_A11, A11, 10);
  I.stof(F_A14) = A14;
  const f64 tail[6] = {A16, A17, A18, A19, A20, A21};
  put(F_A16, tail, 6);
  const f64 scaled[15] = {sc2[0], sc2[1], sc2[2], sc2[6], sc2[7], sc2[8], sc2[9], sc2[10],
                          sc2[11], sc3[0], sc3[1], sc3[2], sc8[0], sc8[1], sc8[2]};
  put(F_SCALED, scaled, 15);
  put(F_SAMPLES, S6, 10);
  put(F_SAMPLES + 10, S7, 10);
  put(F_SAMPLES + 20, S9, 10);
  put(F_SAMPLES + 30, S11, 10);
  const f64 sums[4] = {sum0, sum1, sum4, sum5};
  put(F_SUMS, sums, 4);
  const f64 bases[5] = {u.B1, u.B2, u.B3, u.B4, u.B5};
  put(F_BASES, bases, 5);
  put(F_FLAGS, cmp, 5);
  const f64 pq[4] = {pq1_first, pq1_second, pq2_first, pq2_second};
  put(F_PQ, pq, 4);
  const f64 selected[10] = {selector(u.V, c[9], Y[0], A18), selector(u.V, c[0], Y[1], A19),
                            selector(u.V, c[2], Y[2], A20), selector(u.V, c[4], Y[3], A21),
                            selector(u.V, c[8], Y[0], 0.0), selector(u.V, c[7], Y[5], 0.0),
                            selector(u.V, c[6], Y[4], 0.0), A4[5],
                            static_cast<f64>(N), static_cast<f64>(mode)};
  put(F_SELECTED, selected, 10);
  if (!held) std::memcpy(&I.stof(F_Y), Y, 50 * sizeof(f64));
  put(F_P, p, 6);
  // The slots between the named signals and the constants hold no signal:
  // cleared once a run.
  if (g_run.FirstStep)
    for (int32 k = F_USED; k < F_CONST; ++k) I.stof(k) = 0.0;
  write_constants(I);

  // 13. Output channels.
  RtArray<f64>& pgb = g_nodes.PGB;
  // Block copies: the slots of in and Y are of other arrays than pgb's.
  std::memcpy(&pgb(I.PGB + 1), in, 100 * sizeof(f64));
  pgb(I.PGB + 101) = A5[1];
  pgb(I.PGB + 102) = A5[0];
  pgb(I.PGB + 103) = A4[1];
  pgb(I.PGB + 104) = A4[0];
  // The held outputs' channels hold them already between calls (as their
  // record slots do).
  if (!held) std::memcpy(&pgb(I.PGB + 105), Y, 50 * sizeof(f64));
  finish_entry();
}

void Mardo_DSOUT() {
  const Instance& I = enter_output(footprints::kMardo);
  PQ_Select_DSOUT();
  PQ_Select_DSOUT();
  write_constants(I);
  finish_entry();
}

void Mardo_DSDYN_BEGIN() {
  enter_dynamics_begin(footprints::kMardo);
  PQ_Select_DSDYN_BEGIN();
  PQ_Select_DSDYN_BEGIN();
  const int32 r = take_slots(Pool::RTCI, 15, kMD);
  constexpr int32 kSelectors[15] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 0};
  for (int32 k = 0; k < 15; ++k) g_stor.RTCI(r + k) = kSelectors[k];
}

void Mardo_DSOUT_BEGIN() {
  enter_output_begin(footprints::kMardo);
  PQ_Select_DSOUT_BEGIN();
  PQ_Select_DSOUT_BEGIN();
}

}  // namespace korva
