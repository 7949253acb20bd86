// The inter-project (XPL) line links and the link message of the MFDTD
// lines. The links themselves (their start-up and per-step exchanges) are
// not part of this version: a case without XPL lines needs nothing here.
#include "lines/lines.hpp"

#include "link/primitives.hpp"

namespace korva {

void XPL_RESET() { g_xpl_link = XplLinkState{}; }
void XPL_INIT() {}
void REC_XPL_PORT() {}

// Without MFDTD lines in the case the message carries two zero counts.
void MFDTD_DXMSG() {
  link_send_int(0, 19);
  link_send_int(0, 0);
  link_send_int(0, 0);
  link_send_message(0);
}

}  // namespace korva
