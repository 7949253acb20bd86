// Custom harmonics file: a header record and one record of three numbers per
// harmonic, read at time zero into three columns of n values in RTCF.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// Reads n harmonics from the named file; NRTCF advances by 3n. A negative n
// counts as 0.
void CUS_HARM_CFG(int32 n, std::string_view name);

}  // namespace korva
