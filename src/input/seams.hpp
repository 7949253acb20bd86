// Services of other subsystems that the case-input readers call. Each is a
// thin forwarding function; the ones whose owner has not built the service
// yet do the least sensible thing (see seams.cpp).
#pragma once

#include <string>

#include "storage/rt_array.hpp"

namespace korva::seam {

// ---- lines and cables
void SCTLINE();
void TLINE_RESET();
void DSLINT(int32& map_base, int32& subsys_base, int32& cscs_offset, int32& cscr_offset);
void reset_page_line_counters();
bool xpl_settings_received();

// ---- transformers
void DSMINT(int32& map_base);

// ---- network solution
void MNA_ALLOC();

// ---- control blocks
f64 BR_VOLTAGE(int32 ss, int32 br);

// ---- design-environment link
void outfile_define(const std::string& text, int32 length);
void send_code18();

// ---- snapshots
void SNAPFILE(int32 mode);

}  // namespace korva::seam
