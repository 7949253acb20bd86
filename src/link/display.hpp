// Display values: case modules show values on the design environment's
// meters and numeric displays. Each routine sends the value (while linked
// and displays are on) and records it in the record output file.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// The name is the whole field, trailing blanks included.
void DISP_REAL(int32 id1, int32 id2, f64 value, std::string_view name);
void DISP_REAL1(int32 id, f64 value, std::string_view name);
void DISP_INT(int32 id1, int32 id2, int32 value, std::string_view name);
void DISP_INT1(int32 id, int32 value, std::string_view name);
void DISP_RTEXT(int32 id1, int32 id2, f64 value, std::string_view name);
void DISP_RTEXT1(int32 id, f64 value, std::string_view name);

}  // namespace korva
