// The coupled pi-section line: turns the sequence data of a short
// three-phase line into the self and mutual series values and the shunt
// capacitances of its section.
#include <cmath>

#include "lines/lines.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"

namespace korva {

namespace {

// A limit test that a value which is no number fails as well.
bool below(f64 v, f64 limit) { return !(v >= limit); }

// Reports under the component ids held in g_msg.MsgArgs, so these must be set before PI_SECTION is
// called.
void error(const char* text) { COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text); }

// A value that is not a number counts as not negligible.
bool negligible(f64 v) { return std::fabs(v) <= 1e-20; }

}  // namespace

// Checks the data for the chosen FORM, converts each sequence to r, l and c per unit length, then
// combines the sequences into self and mutual values times LENGTH. The meaning of X1, C1, X0 and
// C0 changes with FORM, and that of R0, X0 and C0 also with ZEROEST.
void PI_SECTION(int32& FORM, int32& SELFAVG, int32& ZEROEST, f64& VBASE, f64& MVABASE, f64& FREQ, f64& LENGTH,
                f64& R1, f64& X1, f64& C1, f64& R0, f64& X0, f64& C0, f64& RSELF, f64& LSELF, f64& CMUTUAL,
                f64& RMUTUAL, f64& LMUTUAL, f64& CSELF, int32& MUTUAL, int32& LMFLAG, int32& CSFLAG, int32& CMFLAG) {
  const char* R = "PI_SECTION";
  // The constant one third as the section's formulas have always used it.
  const f64 T = 0.333333333333333;

  // Only the five data forms are known.
  if (FORM < 0 || FORM > 4) {
    error("Unknown data form of the PI section (0 to 4)");
    ABNORMAL_END(R, 0);
  }
  // Collects failures so that both messages of a pair are given before the run is ended.
  bool bad = false;
  if (FORM != 4) {
    if (below(FREQ, 1e-6)) { error("Frequency too small"); bad = true; }
    if (below(LENGTH, 1e-6)) { error("Length too small"); bad = true; }
    // Form 4 gives inductance and capacitance directly, so it needs no frequency and its length
    // only has to be finite.
    if (bad) ABNORMAL_END(R, 0);
  } else if (!std::isfinite(LENGTH)) {
    error("Length too small");
    ABNORMAL_END(R, 0);
  }
  // These two forms are per unit and need both bases for the impedance base zb.
  if (FORM == 0 || FORM == 3) {
    if (below(VBASE, 1e-6)) { error("Voltage too small"); bad = true; }
    if (below(MVABASE, 1e-6)) { error("MVA too small"); bad = true; }
    if (bad) ABNORMAL_END(R, 0);
  }
  if (below(X1, 1e-32)) {
    error(FORM == 2 ? "Positive Sequence Travel Time too small" : "Positive Sequence Inductance too small");
    ABNORMAL_END(R, 0);
  }
  // Form 3 is left out because its C1 is a susceptance, which may be zero or negative; only a
  // value that is not a number is refused there.
  if (FORM != 3 && below(C1, 1e-32)) {
    error(FORM == 2   ? "Positive Sequence Surge Impedance too small"
          : FORM == 4 ? "Positive Sequence Capacitance too small"
                      : "Positive Sequence Capacitive Reactance too small");
    ABNORMAL_END(R, 0);
  }
  if (FORM == 3 && std::isnan(C1)) {
    error("Positive Sequence Susceptance is not a number");
    ABNORMAL_END(R, 0);
  }
  // With ZEROEST set, R0, X0 and C0 are ratios to the positive sequence, so the last branch tests
  // them alike for every form.
  if (ZEROEST == 0) {
    if (below(X0, 1e-32)) {
      error(FORM == 2 ? "Zero Sequence Travel Time too small" : "Zero Sequence Inductance too small");
      ABNORMAL_END(R, 0);
    }
    if (FORM != 3 && below(C0, 1e-32)) {
      error(FORM == 2   ? "Zero Sequence Surge Impedance too small"
            : FORM == 4 ? "Zero Sequence Capacitance too small"
                        : "Zero Sequence Capacitive Reactance too small");
      ABNORMAL_END(R, 0);
    }
    if (FORM == 3 && std::isnan(C0)) {
      error("Zero Sequence Susceptance is not a number");
      ABNORMAL_END(R, 0);
    }
  } else if (below(X0, 1e-32) || below(C0, 1e-32)) {
    error("Unrealistic Zero Sequence Estimation Parameters");
    ABNORMAL_END(R, 0);
  }
  // Only finiteness is required: zero and negative resistances pass.
  if (!std::isfinite(R1) || !std::isfinite(R0)) {
    error("Sequence resistance is not a number");
    ABNORMAL_END(R, 0);
  }

  // For example, VBASE 230 and MVABASE 100 give zb = 529. The other forms never read zb.
  const f64 zb = (FORM == 0 || FORM == 3) ? VBASE * VBASE / MVABASE : 0.0;
  const f64 w = 6.283185307179586 * FREQ;
  // r, l, c per unit length from one sequence's data.
  auto per_length = [&](f64 r, f64 x, f64 cc, bool positive, f64& ro, f64& lo, f64& co) {
    switch (FORM) {
      // Here cc is a capacitive reactance, hence the reciprocal; in form 3 it is a susceptance and
      // is divided by zb and w instead.
      case 0: ro = r * zb; lo = x * zb / w; co = 1.0 / (zb * cc * w); break;
      case 1: ro = r; lo = x / w; co = 1e-6 / (cc * w); break;
      case 2: ro = r; lo = x * cc / (LENGTH * 1000.0); co = (x / cc) / (LENGTH * 1000.0); break;
      case 3:
        ro = r * zb;
        lo = x * zb / w;
        co = cc / (zb * w);
        // A negative susceptance is cut to zero for the positive sequence only; the zero sequence
        // keeps its sign.
        if (positive && co < 0.0) co = 0.0;
        break;
      default: ro = r; lo = x; co = cc * 1e-6; break;
    }
  };
  f64 r1 = 0.0, l1 = 0.0, c1 = 0.0, r0 = 0.0, l0 = 0.0, c0 = 0.0;
  per_length(R1, X1, C1, true, r1, l1, c1);
  if (ZEROEST == 0) {
    per_length(R0, X0, C0, false, r0, l0, c0);
  } else {
    r0 = r1 * R0;
    // X0 acts as the travel-time ratio and C0 as the surge-impedance ratio: l0 * c0 grows by X0
    // squared and l0 / c0 by C0 squared. With X0 = 1.5 and C0 = 2, l0 = 3 * l1 and c0 = 0.75 * c1.
    l0 = l1 * X0 * C0;
    c0 = c1 * X0 / C0;
  }

  // The mutual value is a third of the sequence difference. With l1 = 1, l0 = 4 and LENGTH = 10,
  // lm is 10 and the averaged self value below is 20, so self minus mutual gives back l1 * LENGTH.
  const f64 lm = (l0 - l1) * T * LENGTH;
  const f64 rm = (r0 - r1) * T * LENGTH;
  // The factor is one half times 1e6: half the section's capacitance for each end, in microfarads.
  CSELF = c0 * 500000.0 * LENGTH;
  // This only warns; the negative mutual resistance is still passed on.
  if (rm < 0.0)
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "Zero Sequence Resistance is less than Positive Sequence Resistance");
  if (SELFAVG == 0) {
    RSELF = r1 * LENGTH;
    LSELF = l1 * LENGTH;
  } else {
    RSELF = LENGTH * T * (2.0 * r1 + r0);
    LSELF = LENGTH * T * (2.0 * l1 + l0);
  }
  // For c1 = 12e-9, c0 = 6e-9 and LENGTH = 10 this gives 0.01 beside a CSELF of 0.03. It turns
  // negative when c0 exceeds c1, and CMFLAG is still set because it tests the magnitude.
  CMUTUAL = (c0 - c1) * T * LENGTH * (-500000.0);
  RMUTUAL = negligible(rm) ? 0.0 : rm;
  if (!negligible(lm)) {
    MUTUAL = 1;
    LMUTUAL = lm;
  } else {
    // Resistance alone can still couple the phases. LMFLAG is written only in this branch;
    // otherwise the caller's value stands.
    MUTUAL = negligible(rm) ? 0 : 1;
    LMFLAG = 0;
    LMUTUAL = 0.0;
  }
  CSFLAG = std::fabs(CSELF) > 1e-20 ? 1 : 0;
  CMFLAG = std::fabs(CMUTUAL) > 1e-20 ? 1 : 0;
}

}  // namespace korva
