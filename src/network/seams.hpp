// Services of other subsystems that the network solution and the electrical
// components call. Each has a default definition in seams.cpp that does the
// least sensible thing; the owning subsystem replaces it.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva::netseam {

// Component message reporter: one line of a component message (lines: the
// line count on the first line, 0 in the middle, -1 on the last; 1 alone).
void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 lines, std::string_view text);
inline void COMP_WARNING(int32 id1, int32 id2, int32 lines, std::string_view text) {
  COMP_MESSAGE(id1, id2, 1, lines, text);
}
// The component identity set by the case code (page, instance).
void current_component(int32& id1, int32& id2);

// Abort reporter: prints the framed report naming the routine and ends the run.
[[noreturn]] void ABNORMAL_END(std::string_view name, int32 mode);

// One finished console line (a free-format record already laid out).
void console_line(std::string_view line);

// Progress display or design-environment link active (the chatter detector
// writes its lines only then).
bool show_progress_or_link();

// Transformer step of one subsystem at the start of each history update.
void DSMDYN(int32 ss);
// Travelling-wave lines and cables before and after the subsystems.
void TLINE_STEP();
void TLINE_ENDSTEP();
// TLINES-TOTAL of the map file.
int32 tlines_total();

}  // namespace korva::netseam
