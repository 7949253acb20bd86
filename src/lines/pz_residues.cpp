// Fitted line functions in partial fractions: the conversion of a gain,
// zeros and poles into a constant term and one residue per pole, and the
// pole offsets of the terms of a frequency-dependent transformation.
#include "lines/lines.hpp"
#include "storage/storage.hpp"

namespace korva {

void PZ_RESIDUES(int32& NZ, int32& NP, f64& K, f64& D, int32& FLAG) {
  LineGroup& g = g_lines;
  const RtArray<f64>& Z = g.PzZeros;
  const RtArray<f64>& P = g.PzPoles;
  RtArray<f64>& R = g.PzResidues;
  // The leading coefficient of the factored form.
  f64 G = K;
  if (FLAG == 1)
    for (int32 i = 1; i <= NP; ++i) G = i <= NZ ? P(i) * G / Z(i) : G * P(i);
  for (int32 j = 1; j <= NP; ++j) {
    f64 r = G;
    for (int32 m = 1; m <= NP; ++m) {
      if (m <= NZ)
        r = m == j ? (Z(m) - P(j)) * r : (Z(m) - P(j)) * r / (P(m) - P(j));
      else if (m != j)
        r = r / (P(m) - P(j));
    }
    R(j) = r;
  }
  if (NZ < NP) {
    D = 0.0;
    return;
  }
  // The value at s = 0 less the residues' share there: the limit for large s.
  D = G;
  for (int32 i = 1; i <= NZ; ++i) D = Z(i) * D / P(i);
  for (int32 i = 1; i <= NP; ++i) D -= R(i) / P(i);
}

int32 TI_POLE_OFFS(int32& n, int32& base, int32& row, int32& column) {
  const RtArray<int32>& poles = g_lines.TiPoleCount;
  const bool inside = row >= 1 && row <= n && column >= 1 && column <= n;
  const int32 before = inside ? (column - 1) * n + row - 1 : n * n;
  int32 sum = base;
  for (int32 t = 1; t <= before; ++t) sum += poles(base + t);
  return sum;
}

}  // namespace korva
