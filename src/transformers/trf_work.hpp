// Small matrix steps shared by the transformer set-ups (the section reader,
// the core set-up and the tap changers) on the ND3 x ND3 work matrices.
#pragma once

#include "storage/rt_array.hpp"

namespace korva::trfwork {

// Sets every element to 0.
void clear(RtArray<f64>& a);
// C(1..n, 1..n) := A B over the leading n x n blocks (C distinct from A, B).
void matmul(RtArray<f64>& C, RtArray<f64>& A, RtArray<f64>& B, int32 n);
// TrfHistIMat(:, :, trf) := I - 2 W R (identity on the first n places) and
// TrfHistVMat(:, :, trf) := W, over the whole ND3 x ND3 sections.
void history_matrices(int32 trf, RtArray<f64>& W, RtArray<f64>& R, int32 n);
// W = Y0 (I - (I + R Y0)^-1 R Y0) = (R + Y0^-1)^-1 of the admittance form
// with resistances: Y0 in TrfWorkMat, R in TrfWorkR, W to TrfWorkZ (TrfWorkA
// and TrfWorkB used). Returns false on a pivot below 1e-20.
bool series_admittance(int32 nw);
// Cleans the B-H curve of transformer trf: shifts it to its first point of
// positive H, removes points whose slope does not fall (a rise by more than
// 1 ppm sets `unrealistic`) and sets UmecMu to B/H of the first point.
// Returns false, leaving the curve as it is, when no point has positive H.
bool bh_normalise(int32 trf, bool& unrealistic);

}  // namespace korva::trfwork
