// Component records of sources in the storage arrays, the source-branch
// voltage that the network solution calls back, deferred branches, a ramped
// AC or DC current source, the branch-value setter and two impedance
// conversions.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// SourceRecord codes (first integer of the record).
inline constexpr int32 kSourceRecordAC = 101;
inline constexpr int32 kSourceRecordDC = 0;

// Evaluates the SourceRecord at CurCompRec and writes EBR of its branch.
void SRC_EBR();
// Pointers kept in the first slots of the record at CurCompRec.
void COMP_REC_OPEN(int32& c, int32& l, int32& i, int32& f);
// Advances the storage pointers and points CurCompRec at the next record.
void STOR_RESERVE(int32 nC, int32 nF, int32 nI, int32 nL);
// Marks a branch as driven by a model (conductance and history set by it).
void DEFER_BR(int32 br, int32 ss);
// Configuration record of a ramped AC (mode 1) or DC current source.
void CSRC_CFG(int32 mode, f64 M, f64 f, f64 phase, f64 Tr);
// Per-step current source on a deferred branch.
void CSRC_STEP(int32 br, int32 ss);
// Sets the companion conductance and history current of a model-driven branch.
void BR_SET_GI(int32 br, int32 ss, f64 g, f64 i);
// Series <-> parallel impedance conversions.
void SER2PAR(f64 R, f64 X, f64& Rp, f64& Xp);
void PAR2SER(f64 Rp, f64 Xp, f64& R, f64& X);

}  // namespace korva
