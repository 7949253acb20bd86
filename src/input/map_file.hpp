// The map-file reader: dimensions, parameters, then page by page the node
// map and the sections of each page file, up to ENDCASE:.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

void READDATA();

// Section handlers of the map-file reader.
void RDMPGB();
void RDIPGB();
void RDPGBLIST();
void DATASTRUCT();
void ENDPAGE();
void ENDCASE();

}  // namespace korva
