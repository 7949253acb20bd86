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
// so the outputs hold too. Both records are rewritten in every step; the
// output entries rewrite only their constant slots.
#include <cmath>

#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"
#include "controls/freq_scanner.hpp"
#include "controls/slots.hpp"
#include "network/net_arrays.hpp"
#include "run/component_messages.hpp"

namespace korva {

namespace {

constexpr f64 kAlpha1 = 2.0943951;
constexpr f64 kAlpha2 = 4.1887902;

// One scan's results: the window mean and harmonics 1 to 7. Its record in
// STOF is 15 slots: mean, magnitudes 1 to 7, phases 1 to 7.
struct Scan {
  f64 mean = 0.0;
  f64 mag[7]{};
  f64 ph[7]{};
  f64 M() const { return mag[0]; }
  f64 theta() const { return ph[0]; }
};

void restore_scan(const Instance& I, int32 at, Scan& s) {
  s.mean = I.stof(at);
  for (int32 h = 0; h < 7; ++h) {
    s.mag[h] = I.stof(at + 1 + h);
    s.ph[h] = I.stof(at + 8 + h);
  }
}

void save_scan(const Instance& I, int32 at, const Scan& s) {
  I.stof(at) = s.mean;
  for (int32 h = 0; h < 7; ++h) {
    I.stof(at + 1 + h) = s.mag[h];
    I.stof(at + 8 + h) = s.ph[h];
  }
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

struct Angle {
  f64 v, s, c;  // the angle, its sine and cosine
  explicit Angle(f64 a) : v(a), s(std::sin(a)), c(std::cos(a)) {}
};

// A complex sum and its squared magnitude.
struct Sum {
  f64 re, im, re2, im2, S;
  Sum(f64 r, f64 i) : re(r), im(i), re2(r * r), im2(i * i), S(r * r + i * i) {}
};

// The three sums of lengths La, Lb, Lc at the angles pa, pb, pc (phases a,
// b, c), with the rotated angles they need.
struct Sequences {
  f64 La, Lb, Lc;
  Angle a, b, c;
  Angle b1, b2, c1, c2;  // pb + alpha1, pb + alpha2, pc + alpha1, pc + alpha2
  Sum neg, pos, zero;
  f64 root[3] = {};  // square roots 1 (negative), 2 (positive), 3 (zero)
  f64 out[3] = {};

  Sequences(f64 la, f64 pa, f64 lb, f64 pb, f64 lc, f64 pc)
      : La(la), Lb(lb), Lc(lc), a(pa), b(pb), c(pc),
        b1(pb + kAlpha1), b2(pb + kAlpha2), c1(pc + kAlpha1), c2(pc + kAlpha2),
        neg(La * a.c + Lb * b2.c + Lc * c1.c, La * a.s + Lb * b2.s + Lc * c1.s),
        pos(La * a.c + Lb * b1.c + Lc * c2.c, La * a.s + Lb * b1.s + Lc * c2.s),
        zero(La * a.c + Lb * b.c + Lc * c.c, La * a.s + Lb * b.s + Lc * c.s) {}

  // The magnitudes under the square-root rule, with the module's three
  // flags from the next STORL slots.
  void magnitudes(int32 page, const int32 (&ids)[3]) {
    const int32 l = take_slots(Pool::STORL, 3, "square root");
    const f64 S[3] = {neg.S, pos.S, zero.S};
    for (int32 k = 0; k < 3; ++k) {
      root[k] = module_sqrt(page, ids[k], S[k], g_stor.STORL(l + k));
      out[k] = root[k] / 3.0;
    }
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

void constants_1_1(const Instance& I) {
  I.stof(13) = I.stof(47) = I.stof(54) = 3.0;
  I.stof(27) = I.stof(29) = kAlpha2;
  I.stof(28) = I.stof(31) = kAlpha1;
}

// --- SymmetricalComponentsCalc ---

enum : int32 { kRecA4 = 8, kRecA5 = 23, kRecA6 = 39 };
constexpr int32 kScanIds[3] = {95111471, 1761129337, 2049775284};
constexpr int32 kRootIds[3] = {1910578618, 1357403854, 1148924766};

void constants(const Instance& I) {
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
  restore_scan(I, kRec4, s4), restore_scan(I, kRec5, s5), restore_scan(I, kRec6, s6);
  restore_scan(I, kRec7, s7), restore_scan(I, kRec8, s8), restore_scan(I, kRec9, s9);

  scan(page, kScanIds11[0], F, in6, s6);
  scan(page, kScanIds11[1], F, in5, s5);
  scan(page, kScanIds11[2], F, in4, s4);
  scan(page, kScanIds11[3], F, in9, s9);
  scan(page, kScanIds11[4], F, in8, s8);
  scan(page, kScanIds11[5], F, in7, s7);

  // The measured fundamental's part 90 degrees ahead of the reference's.
  const f64 dA = s9.theta() - s6.theta(), dB = s8.theta() - s5.theta(), dC = s7.theta() - s4.theta();
  const f64 sinA = std::sin(dA), sinB = std::sin(dB), sinC = std::sin(dC);
  const f64 A = s9.M() * sinA, B = s8.M() * sinB, C = s7.M() * sinC;
  Sequences q(A, s6.theta(), B, s5.theta(), C, s4.theta());
  q.magnitudes(page, kRootIds11);
  out1 = q.out[0], out2 = q.out[1], out3 = q.out[2];

  write_channels(I, {out1, out2, out3, s7.theta(), s7.M(), s8.theta(), s8.M(), s9.theta(), s9.M(), s4.theta(),
                     s4.M(), s5.theta(), s5.M(), s6.theta(), s6.M()});

  I.stof(1) = out1, I.stof(2) = out2, I.stof(3) = out3;
  I.stof(4) = in4, I.stof(5) = in5, I.stof(6) = in6, I.stof(7) = in7, I.stof(8) = in8, I.stof(9) = in9;
  I.stof(10) = F;
  I.stof(11) = q.neg.im, I.stof(12) = q.neg.im2;
  I.stof(14) = q.root[0], I.stof(15) = q.neg.S;
  I.stof(16) = q.neg.re2, I.stof(17) = q.neg.re;
  I.stof(18) = q.a.s, I.stof(19) = q.a.v, I.stof(20) = q.a.c;
  I.stof(21) = q.c1.s, I.stof(22) = q.c1.v, I.stof(23) = q.c1.c;
  I.stof(24) = q.b2.c, I.stof(25) = q.b2.v, I.stof(26) = q.b2.s;
  I.stof(30) = q.c2.v;
  I.stof(32) = q.b1.v, I.stof(33) = q.b1.s, I.stof(34) = q.b1.c;
  I.stof(35) = q.c2.c, I.stof(36) = q.c2.s;
  I.stof(37) = q.a.c, I.stof(38) = q.a.s;
  I.stof(39) = A * q.a.c, I.stof(40) = B * q.b1.c, I.stof(41) = C * q.c2.c;
  I.stof(42) = q.pos.re, I.stof(43) = q.pos.re2, I.stof(44) = q.pos.im2;
  I.stof(45) = q.pos.S, I.stof(46) = q.root[1];
  I.stof(48) = q.pos.im;
  I.stof(49) = A * q.a.s, I.stof(50) = B * q.b1.s, I.stof(51) = C * q.c2.s;
  I.stof(52) = q.zero.im, I.stof(53) = q.zero.im2;
  I.stof(55) = q.root[2], I.stof(56) = q.zero.S;
  I.stof(57) = q.zero.re2, I.stof(58) = q.zero.re;
  I.stof(59) = q.a.s, I.stof(60) = q.a.c;
  I.stof(61) = A * q.a.c, I.stof(62) = A * q.a.s;
  I.stof(63) = q.c.s, I.stof(64) = q.c.c;
  I.stof(65) = C * q.c.c, I.stof(66) = C * q.c.s;
  I.stof(67) = B * q.b.s, I.stof(68) = q.b.s, I.stof(69) = B * q.b.c, I.stof(70) = q.b.c;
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
  I.stof(181) = A * q.a.c, I.stof(182) = A * q.a.s;
  I.stof(183) = C * q.c1.c, I.stof(184) = C * q.c1.s;
  I.stof(185) = B * q.b2.s, I.stof(186) = B * q.b2.c;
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
  restore_scan(I, kRecA4, s4), restore_scan(I, kRecA5, s5), restore_scan(I, kRecA6, s6);

  scan(page, kScanIds[0], F, in6, s6);
  scan(page, kScanIds[1], F, in5, s5);
  scan(page, kScanIds[2], F, in4, s4);

  const f64 M4 = s4.M(), M5 = s5.M(), M6 = s6.M();
  Sequences q(M6, s6.theta(), M5, s5.theta(), M4, s4.theta());
  q.magnitudes(page, kRootIds);
  out1 = q.out[0], out2 = q.out[1], out3 = q.out[2];

  write_channels(I, {out1, s4.theta(), out2, M4, s5.theta(), M5, s6.theta(), M6, out3});

  I.stof(1) = out1, I.stof(2) = out2, I.stof(3) = out3;
  I.stof(4) = in4, I.stof(5) = in5, I.stof(6) = in6;
  I.stof(7) = F;
  save_scan(I, kRecA4, s4), save_scan(I, kRecA5, s5);
  I.stof(38) = M6;
  save_scan(I, kRecA6, s6);
  I.stof(54) = M5, I.stof(55) = M4;
  I.stof(56) = q.neg.im, I.stof(57) = q.neg.im2;
  I.stof(59) = q.root[0], I.stof(60) = q.neg.S;
  I.stof(61) = q.neg.re2, I.stof(62) = q.neg.re;
  I.stof(63) = q.a.s, I.stof(64) = q.a.c;
  I.stof(65) = M6 * q.a.c, I.stof(66) = M6 * q.a.s;
  I.stof(67) = q.c1.s, I.stof(68) = q.c1.v, I.stof(69) = q.c1.c;
  I.stof(70) = M4 * q.c1.c, I.stof(71) = M4 * q.c1.s;
  I.stof(72) = M5 * q.b2.s, I.stof(73) = q.b2.s, I.stof(74) = M5 * q.b2.c, I.stof(75) = q.b2.c;
  I.stof(76) = q.b2.v;
  I.stof(80) = q.c2.v;
  I.stof(82) = q.b1.v, I.stof(83) = q.b1.s, I.stof(84) = q.b1.c;
  I.stof(85) = q.c2.s, I.stof(86) = q.c2.c;
  I.stof(87) = q.a.s, I.stof(88) = q.a.c;
  I.stof(89) = M6 * q.a.c, I.stof(90) = M5 * q.b1.c, I.stof(91) = M4 * q.c2.c;
  I.stof(92) = q.pos.re, I.stof(93) = q.pos.re2, I.stof(94) = q.pos.im2;
  I.stof(95) = q.pos.S, I.stof(96) = q.root[1];
  I.stof(98) = q.pos.im;
  I.stof(99) = M6 * q.a.s, I.stof(100) = M5 * q.b1.s, I.stof(101) = M4 * q.c2.s;
  I.stof(102) = q.zero.im, I.stof(103) = q.zero.im2;
  I.stof(105) = q.root[2], I.stof(106) = q.zero.S;
  I.stof(107) = q.zero.re2, I.stof(108) = q.zero.re;
  I.stof(109) = q.a.s, I.stof(110) = q.a.v, I.stof(111) = q.a.c;
  I.stof(112) = M6 * q.a.c, I.stof(113) = M6 * q.a.s;
  I.stof(114) = q.c.s, I.stof(115) = q.c.v, I.stof(116) = q.c.c;
  I.stof(117) = M4 * q.c.c, I.stof(118) = M4 * q.c.s;
  I.stof(119) = M5 * q.b.s, I.stof(120) = q.b.s, I.stof(121) = M5 * q.b.c, I.stof(122) = q.b.c;
  I.stof(123) = q.b.v;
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
