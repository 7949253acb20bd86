// Numbered messages: the solver's fixed texts written with fixed fields.
//
// A caller names the message by number and hands over up to three integers,
// two reals and a text; OUTMSG writes the message's lines to the message
// output unit (the console) on linked and stand-alone runs alike. A message
// ends there, or with "EXECUTION CONTINUING", or with "EXECUTION TERMINATING"
// and the abort reporter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

enum class NumberedEnding { None, Continuing, Terminating };

struct NumberedMessage {
  std::vector<std::string> lines;  // every line written, the ending's included
  NumberedEnding ending = NumberedEnding::None;
};

// The lines of message N; the dimension report shows the available sizes
// ND(n) of the dimensions block.
NumberedMessage numbered_message_lines(int32 N, int32 I1, int32 I2, int32 I3, f64 R1, f64 R2,
                                       std::string_view TEXT);

// Writes message N; returns for messages that end "none" or "continuing",
// ends the run through the abort reporter for terminating ones.
void OUTMSG(int32 N, int32 I1, int32 I2, int32 I3, f64 R1, f64 R2, std::string_view TEXT);

// The last data line read (72 characters).
std::string GET_DATALINE();

// Answers an invalid console answer; the fourth in one dialogue ends the run.
void RETRY_PROMPT();

// The version shown by the start banner, message 231, is R1.

}  // namespace korva
