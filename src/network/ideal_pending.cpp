// Parts of the solution that subsystems with switchings inside the step,
// ideal branches, surge arresters and transformers need. In this form no
// switching instant is ever found inside a step, and subsystems with ideal
// branches or extended equations contribute nothing beyond their node rows.
#include "network/network.hpp"

namespace korva {

using namespace net;


void MNA_PROCESS(int32 /*ss*/) {}
void IDLSRC(int32 /*ss*/) {}
void IDLSRC_RHS(int32 /*ss*/, f64, bool, bool, bool) {}

void MNA_RHS(int32 ss, f64, bool, bool, bool) {
  const int32 NN = BusCount(ss);
  MnaRhs.fill(0.0);
  for (int32 n = 1; n <= NN; ++n) MnaRhs(n) = RhsWork(n);
}

void MNA_STORE(int32 ss) {
  const int32 NN = BusCount(ss);
  for (int32 n = 1; n <= NN; ++n) SolVoltage(n) = MnaSol(n);
}

void IDLBR_CURR(int32 /*ss*/) {}
f64 IDLBR_LOOKUP(int32 /*node*/, int32 /*ss*/) { return 0.0; }
void INCALC_WINDINGS(int32 /*ss*/, f64 /*F*/, bool /*Interpolated*/, bool /*StartSolve*/, bool /*InstantSolve*/) {}

}  // namespace korva
