// Extended equations of ideal branches. In this form subsystems with
// ideal-branch rows contribute only their node rows (the extended rows are
// not carried), and the controlled-source rows inject nothing.
#include "network/network.hpp"

namespace korva {

using namespace net;

void MNA_PROCESS(int32 /*ss*/) {}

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

}  // namespace korva
