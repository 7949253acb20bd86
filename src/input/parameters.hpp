// The PARAMETERS: section: time step, print step, finish time, title,
// snapshot position, screen-plot limits and solution options.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

void RDPARM();
void WRITEPARM(int32 unit);

}  // namespace korva
