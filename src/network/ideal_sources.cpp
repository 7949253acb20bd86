// Ideal voltage sources: node merging in the matrix and on the right-hand
// side. In this form no node is merged.
#include "network/network.hpp"

namespace korva {

using namespace net;

void IDLSRC(int32 /*ss*/) {}
void IDLSRC_RHS(int32 /*ss*/, f64, bool, bool, bool) {}

}  // namespace korva
