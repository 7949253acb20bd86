// A set-up QTX block of instance 0 in case storage for the task tests: the
// defaults (model code 0x102, grid-code set 9), logging to the console,
// called through the wrapper one call at a time; the set-up call is the
// instance's first.
#pragma once

#include <cstdint>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "qtx_test_util.hpp"

namespace korva::qtxtest {

struct QtxCaseBlock {
  std::vector<int32_t> stor = std::vector<int32_t>(20000, 0);
  QtxWrapIn in{};
  QtxWrapOut out{};
  QtxWrapPar par{};
  uint32_t calls = 0;
  QtxInstanceBlock* b() { return reinterpret_cast<QtxInstanceBlock*>(stor.data()); }
  void call(uint32_t init_req = 0) {
    in.InitReq = init_req;
    in.Time = calls * (1.0 / 6000.0);
    ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
    ++calls;
  }
  QtxCaseBlock() {
    par.ModelCode = 0x102;
    par.GridCodeSet = 9;
    Console con;
    call(1);
  }
  // Runs up to and including the next task-3 run.
  void run() {
    for (int i = 0; i < 600; ++i) call();
  }
};

}  // namespace korva::qtxtest
