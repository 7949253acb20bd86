// Services of other subsystems that the case-input readers call. Each is a
// thin forwarding function; the ones whose owner has not built the service
// yet do the least sensible thing (see seams.cpp).
#pragma once

#include <string>
#include <string_view>

#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "storage/rt_array.hpp"

namespace korva::seam {

// ---- messages and abort reporter: the run's own reporters, under the names
// some readers still call them by.
[[noreturn]] inline void ABNORMAL_END(std::string_view routine, int32 mode) { korva::ABNORMAL_END(routine, mode); }
inline void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 line_count, std::string_view text) {
  korva::COMP_MESSAGE(id1, id2, severity, line_count, text);
}
inline void COMP_WARNING(int32 id1, int32 id2, int32 line_count, std::string_view text) {
  korva::COMP_WARNING(id1, id2, line_count, text);
}
// Sets the component identity (0, 0 clears it).
inline void set_msg_args(int32 id1, int32 id2) { g_msg.MsgArgs = {id1, id2}; }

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

// ---- snapshots (forwards to the snapshot files)
void SNAPFILE(int32 mode);

}  // namespace korva::seam
