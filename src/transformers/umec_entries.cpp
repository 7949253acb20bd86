// The UMEC set-up entries: a magnetic-circuit transformer from nameplate
// values and core proportions (areas and lengths as ratios to the winding
// limb). Each entry checks its data, normalises the core to the winding
// limb, fills the hand-over values and UmecWindingData (turns given as the
// rated winding voltage, leakage permeance per winding) and calls
// TRANSFORMER with table kind 3.
//
// The raw B-H curve (ten points: per-unit flux against percent magnetising
// current) must be in UmecInBhH / UmecInBhB before every call: the entries
// scale both axes in place.
#include <cmath>
#include <string_view>

#include "input/map_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "storage/storage.hpp"
#include "transformers/entry_checks.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

constexpr f64 kTwoPi = 6.283185307179586;
constexpr f64 kTiny = 1e-32;

// Steps 3, 4 and 6 of the single-phase entries with yoke length Lyp.
void single_phase_core(f64 Lyp, f64 Ay, f64 w, f64 I1, f64 V1, f64 Imp) {
  UmecHandOver& in = g_umecin;
  in.UmecInYokeLength = Lyp;
  in.UmecInYokeArea = Ay;
  in.UmecInMu = (Lyp / Ay + 2.0) / (Imp * V1 * w * I1);
  const f64 cH = 10.0 * 1.414213562373095 * V1 * I1 / (Lyp + 2.0);
  const f64 cB = 1414.2135623730949 / w;
  for (int32 k = 0; k < kBhPoints; ++k) {
    in.UmecInBhH[static_cast<std::size_t>(k)] *= cH;
    in.UmecInBhB[static_cast<std::size_t>(k)] *= cB;
  }
  in.UmecInLimbArea = 1.0;
  in.UmecInLimbLength = 1.0;
  in.UmecInOuterArea = 0.0;
  in.UmecInOuterLength = 0.0;
  in.UmecInAirPerm = 0.0;
}

// Winding k (1-based): turns V, leakage permeance p.
void winding(int32 k, f64 V, f64 p) {
  g_stor.UmecWindingData(k, 1) = V;
  g_stor.UmecWindingData(k, 2) = p;
}

// The frequency and the magnetising current divide the permeability and
// the curve's scale factors: a value not above 0 would hand non-finite
// data to the magnetic circuit.
void rating_checks(EntryChecks& c, f64 f, f64 Im) {
  c.check(!(f >= kTiny), "Unrealistic Transformer Frequency.");
  c.check(!(Im >= kTiny), "Unrealistic Transformer Magnetising Current.");
}

void common_checks(EntryChecks& c, int32 trf, int32 nw, f64 S, bool bad_v, f64 Ay, f64 Ly, f64 f, f64 Im) {
  c.declared(trf, nw);
  c.check(S < kTiny, "Unrealistic Transformer MVA Rating.");
  c.check(bad_v, "Unrealistic Transformer Voltage Rating.");
  c.check(Ay < kTiny || Ly < kTiny, "Unrealistic Ratio of Area or Length.");
  rating_checks(c, f, Im);
  c.end();
}

}  // namespace

void UMEC_TF_2WDG(int32 trf, f64 S, f64 f, f64 X, f64 V1, f64 V2, f64 Im, f64 Ay, f64 Ly) {
  EntryChecks c("UMEC_TF_2WDG", false);
  common_checks(c, trf, 2, S, V1 < kTiny || V2 < kTiny, Ay, Ly, f, Im);
  const f64 w = kTwoPi * f, I1 = S / V1, Zb1 = V1 / I1;
  single_phase_core(2.0 * Ly, Ay, w, I1, V1, 0.01 * Im);
  const f64 p = X * Zb1 / (2.0 * w * V1 * V1);
  winding(1, V1, p);
  winding(2, V2, p);
  check_declared_form("UMEC_TF_2WDG", trf, 3);
  TRANSFORMER(trf, 3);
}

void UMEC_TF_3WDG(int32 trf, f64 S, f64 f, f64 X, f64 V1, f64 V2, f64 V3, f64 Im, f64 Ay, f64 Ly) {
  EntryChecks c("UMEC_TF_3WDG", true);
  common_checks(c, trf, 3, S, V1 < kTiny || V2 < kTiny || V3 < kTiny, Ay, Ly, f, Im);
  const f64 w = kTwoPi * f, I1 = S / V1, Zb1 = V1 / I1;
  single_phase_core(Ly, Ay, w, I1, V1, 0.01 * Im);
  const f64 p = X * Zb1 / (2.0 * w * V1 * V1);
  winding(1, V1, p);
  winding(2, V2, p);
  winding(3, V3, p);
  check_declared_form("UMEC_TF_3WDG", trf, 3);
  TRANSFORMER(trf, 3);
}

void UMEC_TF_3WDG_2(int32 trf, f64 S, f64 f, f64 X12, f64 X13, f64 X23, f64 V1, f64 V2, f64 V3, f64 Im, f64 Ay,
                    f64 Ly) {
  EntryChecks c("UMEC_TF_3WDG", false);
  common_checks(c, trf, 3, S, V1 < kTiny || V2 < kTiny || V3 < kTiny, Ay, Ly, f, Im);
  const f64 w = kTwoPi * f, I1 = S / V1;
  single_phase_core(Ly, Ay, w, I1, V1, 0.01 * Im);
  winding(1, V1, (X12 + X13 - X23) * 0.5 / (S * w));
  winding(2, V2, (X12 - X13 + X23) * 0.5 / (S * w));
  winding(3, V3, (X13 - X12 + X23) * 0.5 / (S * w));
  check_declared_form("UMEC_TF_3WDG_2", trf, 3);
  TRANSFORMER(trf, 3);
}

void UMEC_TF_4WDG(int32 trf, f64 S, f64 f, f64 X, f64 V1, f64 V2, f64 V3, f64 V4, f64 Im, f64 Ay, f64 Ly) {
  EntryChecks c("UMEC_TF_4WDG", false);
  common_checks(c, trf, 4, S, V1 < kTiny || V2 < kTiny || V3 < kTiny || V4 < kTiny, Ay, Ly, f, Im);
  const f64 w = kTwoPi * f, I1 = S / V1, Zb1 = V1 / I1;
  single_phase_core(2.0 * Ly, Ay, w, I1, V1, 0.01 * Im);
  const f64 p = X * Zb1 / (2.0 * w * V1 * V1);
  winding(1, V1, p);
  winding(2, V2, p);
  winding(3, V3, p);
  winding(4, V4, p);
  check_declared_form("UMEC_TF_4WDG", trf, 3);
  TRANSFORMER(trf, 3);
}

void UMEC_TF_3P2W(int32 trf, int32 core, f64 S, f64 f, f64 X, f64 V1, f64 V2, f64 Im, f64 Ly, f64 Ay, f64 Lo,
                  f64 Ao) {
  EntryChecks c("UMEC_TF_3P2W", false);
  c.declared(trf, 6);
  c.check(S < kTiny, "Unrealistic Transformer MVA Rating.");
  c.check(V1 < kTiny || V2 < kTiny, "Unrealistic Transformer Voltage Rating.");
  c.check(Ay < kTiny || Ly < kTiny || Ao < kTiny || Lo < kTiny, "Unrealistic Ratio of Area or Length.");
  rating_checks(c, f, Im);
  c.end();
  const f64 w = kTwoPi * f, I1 = 0.333333333333333 * S / V1, Zb1 = V1 / I1, Imp = 0.01 * Im;
  UmecHandOver& in = g_umecin;
  const f64 Lyp = 2.0 * Ly;
  in.UmecInYokeLength = Lyp;
  in.UmecInYokeArea = Ay;
  f64 q = 1.0;
  if (core == 2) {
    in.UmecInOuterArea = Ay / Ao;
    in.UmecInOuterLength = 2.0 * Ly / Lo;
    q = 0.5;
  } else {
    in.UmecInOuterArea = 1.0;
    in.UmecInOuterLength = 1.0;
  }
  const f64 p = 2.0 + q * (2.0 * Ly) / Ay;
  in.UmecInMu = p / (V1 * w * I1 * Imp);
  const f64 cB = 1414.2135623730949 / w;
  for (std::size_t k = 0; k < kBhPoints; ++k) {
    const f64 H = in.UmecInBhH[k], B = in.UmecInBhB[k];
    const f64 d = H > 1e-20 ? 100.0 * p / (V1 * w * I1 * H) : p;
    f64 h = cB * B / d;
    if (B > 1e-20) h /= B;
    in.UmecInBhH[k] = h;
    in.UmecInBhB[k] = cB * B;
  }
  const f64 lp = X * Zb1 / (2.0 * w * V1 * V1);
  in.UmecInAirPerm = lp;
  in.UmecInLimbArea = 1.0;
  in.UmecInLimbLength = 1.0;
  for (int32 ph = 0; ph < 3; ++ph) {
    winding(2 * ph + 1, V1, lp);
    winding(2 * ph + 2, V2, lp);
  }
  check_declared_form("UMEC_TF_3P2W", trf, 3);
  TRANSFORMER(trf, 3);
}

}  // namespace korva
