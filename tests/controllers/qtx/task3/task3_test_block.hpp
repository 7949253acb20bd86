// A set-up QTX instance of the task-3 tests: instance 0 in case storage
// with the defaults (model code 0x102, grid-code set 9), stepped through
// the wrapper one call at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "../qtx_test_util.hpp"

namespace korva::qtxtest {

struct QtxT3Block {
  std::vector<int32_t> stor = std::vector<int32_t>(20000, 0);
  QtxWrapIn in{};
  QtxWrapOut out{};
  QtxWrapPar par{};
  uint32_t calls = 0;
  QtxInstanceBlock* b() { return reinterpret_cast<QtxInstanceBlock*>(stor.data()); }
  void call() {
    in.InitReq = calls == 0 ? 1 : 0;
    in.Time = calls * (1.0 / 6000.0);
    ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
    ++calls;
  }
  QtxT3Block() {
    par.ModelCode = 0x102;
    par.GridCodeSet = 9;
    Console con;
    call();  // the set-up call
  }
  // Runs up to and including the next task-3 run.
  void run() {
    for (int i = 0; i < 600; ++i) call();
  }
};

// The parameter record after set-up.
inline QtxParameters qtx_t3_defaults() { return QtxT3Block().b()->par; }

}  // namespace korva::qtxtest
