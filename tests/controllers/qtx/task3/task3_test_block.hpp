// A set-up QTX instance of the task-3 tests: instance 0 in case storage
// with the defaults (model code 0x102, grid-code set 9), stepped through
// the wrapper one call at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "../qtx_case_block.hpp"

namespace korva::qtxtest {

using QtxT3Block = QtxCaseBlock;

// The parameter record after set-up.
inline QtxParameters qtx_t3_defaults() { return QtxT3Block().b()->par; }

}  // namespace korva::qtxtest
