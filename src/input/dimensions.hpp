// The DIMENSIONS: section: required sizes of every family of solver arrays,
// the pre-scan of the line sections, the size check and the dimension report.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

void RDDIM();
// N(N-1)/2 + 1 for N nodes, held to 2147483647.
int32 sparsity_default(int32 nodes);
void NDCHECK();
void WRITEDIM(int32 unit);

}  // namespace korva
