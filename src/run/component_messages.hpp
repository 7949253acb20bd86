// The component message reporter.
//
// Components, solver routines and the case code report errors (severity 2),
// warnings (1) and notes (any other value) here. A message of n lines is n
// calls with line counts n, 0, ..., 0, -1; a one-line message is one call
// with line count 1. On a run without link every call writes console lines;
// on a linked run the lines of one message travel as one link message 14.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

// The console lines of one call (each without line end).
std::vector<std::string> component_message_lines(int32 id1, int32 id2, int32 severity,
                                                 int32 line_count, std::string_view text);

void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 line_count, std::string_view text);
void COMP_WARNING(int32 id1, int32 id2, int32 line_count, std::string_view text);

// Sets the component identity when both ids are above 0.
void SET_COMP_ID(int32 id1, int32 id2);

// Longest text of one line sent on the link.
inline constexpr std::size_t kLinkTextLimit = 512;

}  // namespace korva
