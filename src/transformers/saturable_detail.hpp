// The saturation curve shared by the saturable transformer models.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva::satcurve {

inline constexpr f64 kTwoPi = 6.283185307179586;
inline constexpr f64 kSqrt2 = 1.414213562373095;

// The curve of one rating: air-core inductance L (H), peak magnetising
// current Ipk (kA), rated peak flux linkage lr (kV s), knee factor kf, knee
// K, the root rho of the quadratic that places the curve near (lr, Ipk),
// the coefficients c2 = 4 L rho, c3 = 1 / (2 L), c4 (i(0) = 0), S Ipk / V^2
// and the hold threshold Ih = 1.2 Ipk.
struct Curve {
  f64 L = 0, Ipk = 0, lr = 0, kf = 0, K = 0, rho = 0, c2 = 0, c3 = 0, c4 = 0, spv = 0, Ih = 0;
};

// Ends the run under `name` with a one-line component error.
[[noreturn]] void refuse(const char* name, std::string_view text);
// Refuses S, V or F that are not above 0 (every failure reported first).
void check_rating(const char* name, f64 S, f64 V, f64 F);
// The curve of S (MVA), V (kV), XAIR (pu), KNEE, F (Hz) and Im (pu, already
// clamped); refuses a rating not above 0 and a curve without a real root.
Curve form(const char* name, f64 S, f64 V, f64 XAIR, f64 KNEE, f64 F, f64 Im);
// Ends the run under `name` when a block would end past slot `last` of a
// storage array of `size` slots (the map file's dimension of that array).
void block_fits(const char* name, const char* array, int32 last, std::size_t size);

// Branch b of subsystem SS as a deferred branch of the model: no conductance
// of its own, and a harmonic row under `name`.
void defer_branch(const char* name, int32 b, int32 SS);

// Decay coefficient of the flux linkage for the time parameter T.
f64 decay(f64 T);

// The magnetising current of flux linkage lam, signed as lam.
inline f64 current(f64 lam, f64 c2, f64 c3, f64 c4, f64 K) {
  const f64 u = std::fabs(lam) - K;
  const f64 i = c3 * (std::sqrt(u * u + c2) + u) - c4;
  return lam < 0.0 ? -i : i;
}

// Slots 3 to 14 of the configuration block r: the air-core reactance XAIR
// (pu, at least 0.002), Im, the knee factor, TSAT, w, S and the curve's
// constants at factor 1.
inline void store_curve(f64* r, f64 XAIR, f64 Im, const Curve& c, f64 TSAT, f64 w, f64 S) {
  r[3] = std::fmax(0.002, std::fabs(XAIR));
  r[4] = Im;
  r[5] = c.kf;
  r[6] = TSAT;
  r[7] = w;
  r[8] = S;
  r[9] = c.c2;
  r[10] = c.c3;
  r[11] = c.K;
  r[12] = c.spv;
  r[13] = c.c4;
  r[14] = c.Ih;
}

// The curve of the configuration block r (RTCF slots 9 c2, 10 c3, 11 K,
// 12 S Ipk / V^2, 14 Ih at factor 1) rescaled for the factor f into the state
// block s (slots 2 c2, 3 c3, 4 c4, 5 K, 6, 9 Ih, 10 f).
inline void rescale(const f64* r, f64 f, f64* s) {
  s[5] = r[11] * f;
  s[2] = r[9] * f * f;
  s[3] = r[10] / (f * f);
  s[6] = r[12] / (f * f * f);
  s[4] = (std::sqrt(s[5] * s[5] + s[2]) - s[5]) * s[3];
  s[9] = r[14] / f;
  s[10] = f;
}

}  // namespace korva::satcurve
