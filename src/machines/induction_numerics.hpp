// Numerics of the induction machine models: the Park transform, the transfer
// of a small square matrix to and from STOR, the per-unit winding inductance
// matrix of up to five windings per axis, its inversion and one Heun step of
// the flux linkages.
//
// Matrices are 5 x 5 work matrices indexed (row, column) from 1; a routine
// that takes an order n uses the leading n x n part. Vectors are indexed
// from 1. Winding 1 is the stator, winding 2 the rotor winding whose
// terminals can be brought out, windings 3 to n further rotor circuits.
#pragma once

#include <array>

#include "storage/rt_array.hpp"

namespace korva {

// Most windings per axis the work areas hold.
inline constexpr int32 kImcMaxWindings = 5;

struct ImcMatrix {
  std::array<f64, 25> a{};
  f64& operator()(int32 i, int32 j) { return a[static_cast<std::size_t>((i - 1) * 5 + (j - 1))]; }
  f64 operator()(int32 i, int32 j) const { return a[static_cast<std::size_t>((i - 1) * 5 + (j - 1))]; }
};

template <int32 N>
struct ImcVector {
  std::array<f64, static_cast<std::size_t>(N)> a{};
  f64& operator()(int32 k) { return a[static_cast<std::size_t>(k - 1)]; }
  f64 operator()(int32 k) const { return a[static_cast<std::size_t>(k - 1)]; }
};
// Per-winding vector (1..5), the reactance vector X(1..12): X(1) the
// magnetising reactance, X(2)..X(6) the leakages of windings 1..5, X(7)..X(12)
// the mutual leakages of the rotor pairs (2,3) (2,4) (2,5) (3,4) (3,5) (4,5);
// and a phase or axis triple (1..3).
using ImcWindings = ImcVector<5>;
using ImcReactances = ImcVector<12>;
using Imc3 = ImcVector<3>;

// dir > 0: dq0 from abc; dir <= 0: abc from dq0. The other triple is unchanged.
void IMC_PARK(Imc3& abc, Imc3& dq0, f64 theta, int32 dir);
// dir > 0 stores M row after row into STOR(NEXC + offset + 1) onwards;
// dir <= 0 loads it from there. n < 1 does nothing.
void IMC_MATSTOR(ImcMatrix& M, int32 offset, int32 dir, int32 n);
// The n x n inductance matrix L = X / wb of the windings.
void IMC_LMATRIX(const ImcReactances& X, f64 wb, ImcMatrix& L, int32 n);
// Ainv := inverse of A (Gauss-Jordan, row exchange only at tiny pivots). A
// singular matrix is reported under "INDUCMC" and ends the run.
void IMC_INVERT(const ImcMatrix& A, ImcMatrix& Ainv, int32 n);
// The winding currents i = Gamma psi of both axes (1..n).
void imc_currents(const ImcMatrix& Gamma, const ImcWindings& psi_d, const ImcWindings& psi_q, ImcWindings& i_d,
                  ImcWindings& i_q, int32 n);
// Gamma := the inverse of the n x n inductance matrix L of the windings'
// reactances X, stored row after row into STOR(NEXC + offset + 1) onwards.
void imc_store_gamma(const ImcReactances& X, f64 wb, ImcMatrix& L, ImcMatrix& Gamma, int32 offset, int32 n);
// The winding currents i = Gamma psi of both axes (1..n), the zero-sequence
// current wb psi_0 / Xs, returned, and the phase currents iabc of the stator
// currents at rotor angle theta.
f64 imc_stator_currents(const ImcMatrix& Gamma, const ImcWindings& psi_d, const ImcWindings& psi_q, ImcWindings& i_d,
                        ImcWindings& i_q, f64 psi_0, f64 wb, f64 Xs, f64 theta, Imc3& iabc, int32 n);
// One Heun step over DELT of the flux linkages psi_d, psi_q (1..n) and psi_0
// from their start derivatives e, at the end-of-step speed w and stator
// voltages v (d, q, 0), with the rotor winding voltages va, vb.
void IMC_FLUXSTEP(const ImcWindings& R, f64 Xs, const ImcMatrix& Gamma, ImcWindings& psi_d, ImcWindings& psi_q,
                  f64& psi_0, const ImcWindings& e_d, const ImcWindings& e_q, f64 e_0, f64 w, const Imc3& v, f64 wb,
                  f64 v_alpha, f64 v_beta, int32 n);

}  // namespace korva
