// The symmetrical-components modules: negative-, positive- and
// zero-sequence magnitudes of three phasors found by on-line frequency
// scans (seven harmonics, RMS magnitudes, radians, input filter on, base
// frequency F; the fundamental is element 1 of each scan).
//
// SymmetricalComponentsCalc_1_1 scans a reference set (arguments 4 to 6)
// and a measured set (7 to 9) and forms, for each phase, the component of
// the measured fundamental 90 degrees ahead of the reference's, placed at
// the reference's angle. SymmetricalComponentsCalc transforms the
// fundamentals of one set (4 to 6) directly. Argument 6 (with 9) is phase a,
// 5 (with 8) phase b, 4 (with 7) phase c.
//
// The transform rotates by the module's eight-digit constants 2.0943951 and
// 4.1887902, so a balanced set leaves a residue of about 1.4e-9 of its
// magnitude in the sequence it does not hold. Each magnitude is the square
// root of the squared sum, by the modules' square-root rule (a negative
// input gives 0 and one warning per block), divided by 3.
//
// Between the scans' sample instants the scans return their held results,
// so the outputs hold too. In a step whose scan results are, bit for bit,
// those that the record keeps from the step before, the transform would
// compute and store again exactly what the record holds: it is passed over
// (its square roots' flag slots still taken) and the outputs are the
// record's. The first step of a run, from data or from a snapshot, always
// computes. The inputs and the channels are written in every step; the
// output entries write only the constant slots.
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "controls/freq_scanner.hpp"
#include "controls/slots.hpp"
#include "network/net_arrays.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {

constexpr f64 kAlpha1 = 2.0943951;
constexpr f64 kAlpha2 = 4.1887902;

// One scan's results: the window mean and harmonics 1 to 7. Its record in
// STOF is 15 slots in the same order: mean, magnitudes 1 to 7, phases 1 to
// 7. The scan writes every value in every call (its held results between
// its sample instants), so a Scan needs no initial values.
struct Scan {
  f64 mean;
  f64 mag[7];
  f64 ph[7];
  f64 M() const { return mag[0]; }
  f64 theta() const { return ph[0]; }
};
static_assert(sizeof(Scan) == 15 * sizeof(f64), "a scan is compared bit for bit with its record");

void save_scan(const Instance& I, int32 at, const Scan& s) {
  I.stof(at) = s.mean;
  for (int32 h = 0; h < 7; ++h) {
    I.stof(at + 1 + h) = s.mag[h];
    I.stof(at + 8 + h) = s.ph[h];
  }
}

// Whether every scan returned, bit for bit, what its record (at the STOF
// slots at) holds from the step before.
template <std::size_t N>
bool scans_held(const Instance& I, const int32 (&at)[N], const Scan* const (&now)[N]) {
  if (g_run.FirstStep) return false;
  for (std::size_t k = 0; k < N; ++k)
    if (std::memcmp(&I.stof(at[k]), now[k], sizeof(Scan)) != 0) return false;
  return true;
}

void scan(int32 page, int32 id, f64 F, f64 x, Scan& s) {
  SET_COMP_ID(page, id);
  int32 sample = 0;
  ON_LINE_FFT(0, 0, 7, 1, F, F, x, sample, s.mag, s.ph, s.mean);
}

// A square-root block: 0 for a negative input, reported once through the
// block's STORL flag.
f64 module_sqrt(int32 page, int32 id, f64 x, logical& reported) {
  if (x >= 0.0) return std::sqrt(x);
  if (!is_true(reported)) {
    COMP_MESSAGE(page, id, 1, 2, "A negative value is detected as an input to the Square Root function. ");
    COMP_MESSAGE(page, id, 1, -1, "Input is treated as 0.0.");
    reported = kTrue;
  }
  return 0.0;
}

// The transform's values that the records keep, each module at slots of
// its own: the three sums (real and imaginary parts, their squares, the
// squared magnitude and its root), the angles of phases a, b, c and the
// rotated angles of b and c with their sines and cosines, and the products
// of the lengths La, Lb, Lc with those.
enum Term : int {
  NegRe, NegIm, NegRe2, NegIm2, S1, Root1,
  PosRe, PosIm, PosRe2, PosIm2, S2, Root2,
  ZeroRe, ZeroIm, ZeroRe2, ZeroIm2, S3, Root3,
  AngA, SinA, CosA, AngB, SinB, CosB, AngC, SinC, CosC,
  AngB1, SinB1, CosB1, AngB2, SinB2, CosB2, AngC1, SinC1, CosC1, AngC2, SinC2, CosC2,
  LaCosA, LaSinA, LbCosB, LbSinB, LcCosC, LcSinC,
  LbCosB1, LbSinB1, LbCosB2, LbSinB2, LcCosC1, LcSinC1, LcCosC2, LcSinC2,
  kTerms
};

// A record slot and the value it keeps.
struct Placed {
  int32 slot;
  Term term;
};

// The STORL slots of the three square roots' flags.
int32 take_root_flags() { return take_slots(Pool::STORL, 3, "square root"); }

// The three sums of lengths La, Lb, Lc at the angles pa, pb, pc (phases a,
// b, c): negative La/pa + Lb/(pb + alpha2) + Lc/(pc + alpha1), positive
// with alpha1 and alpha2 swapped, zero without rotation.
struct Sequences {
  std::array<f64, kTerms> v{};
  f64 out[3] = {};

  Sequences(f64 La, f64 pa, f64 Lb, f64 pb, f64 Lc, f64 pc) {
    auto angle = [this](Term at, f64 a) {
      v[at] = a;
      v[at + 1] = std::sin(a);
      v[at + 2] = std::cos(a);
    };
    angle(AngA, pa), angle(AngB, pb), angle(AngC, pc);
    angle(AngB1, pb + kAlpha1), angle(AngB2, pb + kAlpha2), angle(AngC1, pc + kAlpha1), angle(AngC2, pc + kAlpha2);
    v[LaCosA] = La * v[CosA], v[LaSinA] = La * v[SinA];
    v[LbCosB] = Lb * v[CosB], v[LbSinB] = Lb * v[SinB];
    v[LcCosC] = Lc * v[CosC], v[LcSinC] = Lc * v[SinC];
    v[LbCosB1] = Lb * v[CosB1], v[LbSinB1] = Lb * v[SinB1], v[LbCosB2] = Lb * v[CosB2], v[LbSinB2] = Lb * v[SinB2];
    v[LcCosC1] = Lc * v[CosC1], v[LcSinC1] = Lc * v[SinC1], v[LcCosC2] = Lc * v[CosC2], v[LcSinC2] = Lc * v[SinC2];
    auto sum = [this](Term at, f64 re, f64 im) {
      v[at] = re, v[at + 1] = im, v[at + 2] = re * re, v[at + 3] = im * im, v[at + 4] = re * re + im * im;
    };
    sum(NegRe, v[LaCosA] + v[LbCosB2] + v[LcCosC1], v[LaSinA] + v[LbSinB2] + v[LcSinC1]);
    sum(PosRe, v[LaCosA] + v[LbCosB1] + v[LcCosC2], v[LaSinA] + v[LbSinB1] + v[LcSinC2]);
    sum(ZeroRe, v[LaCosA] + v[LbCosB] + v[LcCosC], v[LaSinA] + v[LbSinB] + v[LcSinC]);
  }

  // The magnitudes under the square-root rule, with the module's three
  // flags from the next STORL slots.
  void magnitudes(int32 page, const int32 (&ids)[3]) {
    const int32 l = take_root_flags();
    const Term S[3] = {S1, S2, S3};
    for (int32 k = 0; k < 3; ++k) {
      const f64 root = module_sqrt(page, ids[k], v[S[k]], g_stor.STORL(l + k));
      v[S[k] + 1] = root;
      out[k] = root / 3.0;
    }
  }

  template <std::size_t N>
  void save(const Instance& I, const Placed (&record)[N]) const {
    for (const Placed& p : record) I.stof(p.slot) = v[p.term];
  }
};

void write_channels(const Instance& I, std::initializer_list<f64> values) {
  int32 k = I.PGB;
  for (const f64 v : values) g_nodes.PGB(++k) = v;
}

// --- SymmetricalComponentsCalc_1_1 ---

// Scan records in STOF.
enum : int32 { kRec7 = 71, kRec8 = 86, kRec9 = 101, kRec4 = 116, kRec5 = 131, kRec6 = 147 };
// Scans in call order (inputs 6, 5, 4, 9, 8, 7) and square roots 1 to 3.
constexpr int32 kScanIds11[6] = {1098588360, 1554191260, 2094087978, 338121159, 1465750597, 1125832482};
constexpr int32 kRootIds11[3] = {81336497, 1309481577, 114485024};

// The transform's slots in the record (lengths A, B, C at the reference
// angles).
constexpr Placed kRecord11[] = {
    {11, NegIm},   {12, NegIm2},  {14, Root1},   {15, S1},       {16, NegRe2},  {17, NegRe},   {18, SinA},
    {19, AngA},    {20, CosA},    {21, SinC1},   {22, AngC1},    {23, CosC1},   {24, CosB2},   {25, AngB2},
    {26, SinB2},   {30, AngC2},   {32, AngB1},   {33, SinB1},    {34, CosB1},   {35, CosC2},   {36, SinC2},
    {37, CosA},    {38, SinA},    {39, LaCosA},  {40, LbCosB1},  {41, LcCosC2}, {42, PosRe},   {43, PosRe2},
    {44, PosIm2},  {45, S2},      {46, Root2},   {48, PosIm},    {49, LaSinA},  {50, LbSinB1}, {51, LcSinC2},
    {52, ZeroIm},  {53, ZeroIm2}, {55, Root3},   {56, S3},       {57, ZeroRe2}, {58, ZeroRe},  {59, SinA},
    {60, CosA},    {61, LaCosA},  {62, LaSinA},  {63, SinC},     {64, CosC},    {65, LcCosC},  {66, LcSinC},
    {67, LbSinB},  {68, SinB},    {69, LbCosB},  {70, CosB},     {181, LaCosA}, {182, LaSinA}, {183, LcCosC1},
    {184, LcSinC1}, {185, LbSinB2}, {186, LbCosB2},
};
static_assert(std::size(kRecord11) == 59);

void constants_1_1(const Instance& I) {
  if (!g_run.FirstStep) return;  // constant slots: see case/contract.hpp
  I.stof(13) = I.stof(47) = I.stof(54) = 3.0;
  I.stof(27) = I.stof(29) = kAlpha2;
  I.stof(28) = I.stof(31) = kAlpha1;
}

// --- SymmetricalComponentsCalc ---

enum : int32 { kRecA4 = 8, kRecA5 = 23, kRecA6 = 39 };
constexpr int32 kScanIds[3] = {95111471, 1761129337, 2049775284};
constexpr int32 kRootIds[3] = {1910578618, 1357403854, 1148924766};

// The transform's slots in the record (lengths M6, M5, M4).
constexpr Placed kRecord[] = {
    {56, NegIm},    {57, NegIm2},   {59, Root1},   {60, S1},       {61, NegRe2},   {62, NegRe},   {63, SinA},
    {64, CosA},     {65, LaCosA},   {66, LaSinA},  {67, SinC1},    {68, AngC1},    {69, CosC1},   {70, LcCosC1},
    {71, LcSinC1},  {72, LbSinB2},  {73, SinB2},   {74, LbCosB2},  {75, CosB2},    {76, AngB2},   {80, AngC2},
    {82, AngB1},    {83, SinB1},    {84, CosB1},   {85, SinC2},    {86, CosC2},    {87, SinA},    {88, CosA},
    {89, LaCosA},   {90, LbCosB1},  {91, LcCosC2}, {92, PosRe},    {93, PosRe2},   {94, PosIm2},  {95, S2},
    {96, Root2},    {98, PosIm},    {99, LaSinA},  {100, LbSinB1}, {101, LcSinC2}, {102, ZeroIm}, {103, ZeroIm2},
    {105, Root3},   {106, S3},      {107, ZeroRe2}, {108, ZeroRe}, {109, SinA},    {110, AngA},   {111, CosA},
    {112, LaCosA},  {113, LaSinA},  {114, SinC},   {115, AngC},    {116, CosC},    {117, LcCosC}, {118, LcSinC},
    {119, LbSinB},  {120, SinB},    {121, LbCosB}, {122, CosB},    {123, AngB},
};
static_assert(std::size(kRecord) == 61);

void constants(const Instance& I) {
  if (!g_run.FirstStep) return;  // constant slots: see case/contract.hpp
  I.stof(58) = I.stof(97) = I.stof(104) = 3.0;
  I.stof(77) = I.stof(79) = kAlpha2;
  I.stof(78) = I.stof(81) = kAlpha1;
}

}  // namespace

void SymmetricalComponentsCalc_1_1_DSDYN(f64& out1, f64& out2, f64& out3, f64 in4, f64 in5, f64 in6, f64 in7,
                                         f64 in8, f64 in9, f64 F) {
  const Instance I = enter_dynamics(footprints::kSymmetricalComponentsCalc_1_1);
  const int32 page = I.n;
  out1 = I.stof(1), out2 = I.stof(2), out3 = I.stof(3);
  Scan s4, s5, s6, s7, s8, s9;

  scan(page, kScanIds11[0], F, in6, s6);
  scan(page, kScanIds11[1], F, in5, s5);
  scan(page, kScanIds11[2], F, in4, s4);
  scan(page, kScanIds11[3], F, in9, s9);
  scan(page, kScanIds11[4], F, in8, s8);
  scan(page, kScanIds11[5], F, in7, s7);

  if (scans_held(I, {kRec6, kRec5, kRec4, kRec9, kRec8, kRec7}, {&s6, &s5, &s4, &s9, &s8, &s7})) {
    take_root_flags();
  } else {
    // The measured fundamental's part 90 degrees ahead of the reference's.
    const f64 dA = s9.theta() - s6.theta(), dB = s8.theta() - s5.theta(), dC = s7.theta() - s4.theta();
    const f64 sinA = std::sin(dA), sinB = std::sin(dB), sinC = std::sin(dC);
    const f64 A = s9.M() * sinA, B = s8.M() * sinB, C = s7.M() * sinC;
    Sequences q(A, s6.theta(), B, s5.theta(), C, s4.theta());
    q.magnitudes(page, kRootIds11);
    out1 = q.out[0], out2 = q.out[1], out3 = q.out[2];

    I.stof(1) = out1, I.stof(2) = out2, I.stof(3) = out3;
    q.save(I, kRecord11);
    save_scan(I, kRec7, s7), save_scan(I, kRec8, s8), save_scan(I, kRec9, s9);
    save_scan(I, kRec4, s4), save_scan(I, kRec5, s5);
    I.stof(146) = s6.M();
    save_scan(I, kRec6, s6);
    I.stof(162) = s5.M(), I.stof(163) = s4.M();
    I.stof(164) = sinA, I.stof(165) = dA, I.stof(166) = A, I.stof(167) = s9.M(), I.stof(168) = s9.theta();
    I.stof(169) = sinB, I.stof(170) = dB, I.stof(171) = B, I.stof(172) = s8.M(), I.stof(173) = s8.theta();
    I.stof(174) = s5.theta();
    I.stof(175) = sinC, I.stof(176) = dC, I.stof(177) = C, I.stof(178) = s7.M(), I.stof(179) = s7.theta();
    I.stof(180) = s4.theta();
  }

  write_channels(I, {out1, out2, out3, s7.theta(), s7.M(), s8.theta(), s8.M(), s9.theta(), s9.M(), s4.theta(),
                     s4.M(), s5.theta(), s5.M(), s6.theta(), s6.M()});
  I.stof(4) = in4, I.stof(5) = in5, I.stof(6) = in6, I.stof(7) = in7, I.stof(8) = in8, I.stof(9) = in9;
  I.stof(10) = F;
  constants_1_1(I);
  finish_entry();
}

void SymmetricalComponentsCalc_1_1_DSOUT() {
  constants_1_1(enter_output(footprints::kSymmetricalComponentsCalc_1_1));
  finish_entry();
}

void SymmetricalComponentsCalc_1_1_DSDYN_BEGIN() {
  enter_dynamics_begin(footprints::kSymmetricalComponentsCalc_1_1);
}

void SymmetricalComponentsCalc_1_1_DSOUT_BEGIN() {
  enter_output_begin(footprints::kSymmetricalComponentsCalc_1_1);
}

void SymmetricalComponentsCalc_DSDYN(f64& out1, f64& out2, f64& out3, f64 in4, f64 in5, f64 in6, f64 F) {
  const Instance I = enter_dynamics(footprints::kSymmetricalComponentsCalc);
  const int32 page = I.n;
  out1 = I.stof(1), out2 = I.stof(2), out3 = I.stof(3);
  Scan s4, s5, s6;

  scan(page, kScanIds[0], F, in6, s6);
  scan(page, kScanIds[1], F, in5, s5);
  scan(page, kScanIds[2], F, in4, s4);

  const f64 M4 = s4.M(), M5 = s5.M(), M6 = s6.M();
  if (scans_held(I, {kRecA6, kRecA5, kRecA4}, {&s6, &s5, &s4})) {
    take_root_flags();
  } else {
    Sequences q(M6, s6.theta(), M5, s5.theta(), M4, s4.theta());
    q.magnitudes(page, kRootIds);
    out1 = q.out[0], out2 = q.out[1], out3 = q.out[2];

    I.stof(1) = out1, I.stof(2) = out2, I.stof(3) = out3;
    save_scan(I, kRecA4, s4), save_scan(I, kRecA5, s5);
    I.stof(38) = M6;
    save_scan(I, kRecA6, s6);
    I.stof(54) = M5, I.stof(55) = M4;
    q.save(I, kRecord);
  }

  write_channels(I, {out1, s4.theta(), out2, M4, s5.theta(), M5, s6.theta(), M6, out3});
  I.stof(4) = in4, I.stof(5) = in5, I.stof(6) = in6;
  I.stof(7) = F;
  constants(I);
  finish_entry();
}

void SymmetricalComponentsCalc_DSOUT() {
  constants(enter_output(footprints::kSymmetricalComponentsCalc));
  finish_entry();
}

void SymmetricalComponentsCalc_DSDYN_BEGIN() { enter_dynamics_begin(footprints::kSymmetricalComponentsCalc); }

void SymmetricalComponentsCalc_DSOUT_BEGIN() { enter_output_begin(footprints::kSymmetricalComponentsCalc); }

}  // namespace korva
