// Transmission lines and cables: the line-section readers of the map file,
// the per-step line models, and the inter-project (XPL) line links.
#pragma once

#include <string>

#include "storage/rt_array.hpp"

namespace korva {

// The XPL naming settings of the run set-up (set-up message 27).
struct XplLinkState {
  bool SettingsReceived = false;  // set-up message 27 has arrived
  int32 Numbering = 0;            // 1 numbers line-constants files by instance, -1 by run
  std::string Name1;              // 26 characters
  std::string Name2;              // 26 characters
};
inline XplLinkState g_xpl_link;

// Line sections at the dimension pre-scan: counts the section's lines.
void SCTLINE();
// Clears the line counters before the line sections are read again.
void TLINE_RESET();
// Reads a "TLINES:" or "GLOBAL_TLINES:" section of a page.
void DSLINT(int32& map_base, int32& subsys_base, int32& cscs_offset, int32& cscr_offset);
// Sets to 0 the two running counters that DSLINT keeps across the pages of a
// run (the map-file reader calls it after the parameters are read).
void reset_page_line_counters();
// The per-step line models before the subsystems, and their end-of-step
// update after the last subsystem.
void TLINE_STEP();
void TLINE_ENDSTEP();
// Clears the inter-project link settings (program start).
void XPL_RESET();
// Sets up the case's inter-project line links (first step of a run).
void XPL_INIT();
// Run-time message 25: the design environment's XPL line table.
void REC_XPL_PORT();
// Link message 19: the spatial segment lengths of the case's MFDTD lines.
void MFDTD_DXMSG();

// The number of lines and cables of the case (TLINES-TOTAL of the map file).
int32 tlines_total();
// The current that conductor c of line L carries out of node n of subsystem
// ss; false when the line does not end there.
bool line_current_out(int32 line, int32 conductor, int32 ss, int32 node, f64& current);

}  // namespace korva
