// Transformer windings at the reached instant. In this form the winding
// currents are left as they are.
#include "network/network.hpp"

namespace korva {

using namespace net;

void INCALC_WINDINGS(int32 /*ss*/, f64 /*F*/, bool /*Interpolated*/, bool /*StartSolve*/, bool /*InstantSolve*/) {}

}  // namespace korva
