// Services of other subsystems that the case-input readers call. Each is a
// thin forwarding function; the ones whose owner has not built the service
// yet do the least sensible thing (see seams.cpp).
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva::seam {

// ---- messages and abort reporter
[[noreturn]] void ABNORMAL_END(std::string_view routine, int32 mode);
void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 line_count, std::string_view text);
void COMP_WARNING(int32 id1, int32 id2, int32 line_count, std::string_view text);
void OUTMSG(int32 n, std::string_view text = {}, f64 r1 = 0.0);
void RETRY_PROMPT();
void get_msg_args(int32& id1, int32& id2);
void set_msg_args(int32 id1, int32 id2);

// ---- storage and dimensions
int32& NDUSED(int32 n);
int32& ND(int32 n);
void ALLOC_DIMS(int32& status);
void ALLOC_SSDIM(int32 n, int32& status);
void ALLOC_TLINES();
void FREE_TLINES();
void ALLOCATION(int32 nsubsys, int32& status);
void RESET_RUN();
// Per-subsystem solution options (index 1 .. ND(2)).
int32& SsSolution(int32 ss);
f64& SsChatterLevel(int32 ss);
f64& SsShortCircuit(int32 ss);
logical& SsInterpolate(int32 ss);
logical& SsRemoveChatter(int32 ss);
logical& SsDetectChatter(int32 ss);
logical& SsExtrapolate(int32 ss);

// Output-channel tables (index 1 .. ND(13)).
void set_MPGBS(int32 i, int32 v);
void set_IPGBS(int32 i, int32 v);
void set_PGBNAME(int32 i, const std::string& record);
// Running storage pointers of the module-call protocol.
int32& NNODE();
int32& NSUBS();
int32& NVAR();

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
