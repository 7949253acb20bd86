// Transmission lines and cables. The line models are not built yet: a line
// section is passed over with a notice, the per-step models have nothing to
// do, and the link messages carry empty tables.
#include "lines/lines.hpp"

#include "input/data_files.hpp"
#include "link/primitives.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

void SCTLINE() { GOTONEXTKEY(); }

void TLINE_RESET() {}

void DSLINT(int32&, int32&, int32&, int32&) {
  textio::FreeLine().text("READDATA: line and cable sections are not supported by this build; section skipped").write();
  GOTONEXTKEY();
}

// Without the line reader there are no running counters to clear.
void reset_page_line_counters() {}

void TLINE_STEP() {}
void TLINE_ENDSTEP() {}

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

int32 tlines_total() { return 0; }

bool line_current_out(int32, int32, int32, int32, f64&) { return false; }

}  // namespace korva
