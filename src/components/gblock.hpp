// Addition of a block of constant conductances (the nodal admittance matrix
// of a small network, packed lower triangle by rows) to a subsystem's GM.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Time zero only.
void KORVA_ADD_GM(int32 npacked, int32 n, int32 ss, const int32* nodes, const f64* P);
// Time zero as KORVA_ADD_GM; later calls add to the converted matrix and
// lower MXINV for the re-triangularisation.
void KORVA_UPD_GM(int32 npacked, int32 n, int32 ss, const int32* nodes, const f64* P);

}  // namespace korva
