// Transformers: the section reader of the map file and the transformer step
// of each subsystem inside the network solution.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Reads the "TRANSFORMERS:" section whose key line the record reader has just
// consumed and sets up the page's transformers (page map base by reference).
void DSMINT(int32& map_base);

// Transformer step of subsystem ss at the start of each history update: moves
// the nodal history currents into their previous values and clears them,
// then adds the transformers' history currents.
void DSMDYN(int32 ss);

}  // namespace korva
