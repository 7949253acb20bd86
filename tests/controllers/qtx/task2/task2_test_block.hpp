// A set-up QTX block of instance 0 in case storage for the task-2 tests:
// the defaults, logging to the console; `call` runs the wrapper, `step`
// runs task 2 alone so that the inputs a test writes stay as written.
#pragma once

#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task2/task2.hpp"
#include "../qtx_test_util.hpp"

namespace korva::qtxtest {

struct T2Block {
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
  T2Block() {
    par.ModelCode = 0x102;
    par.GridCodeSet = 9;
    Console con;
    call(1);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) QTX_Task2Step(QTX_RecordOf(b()));
  }
  QtxTask2Ext ext() { return qtx_t2ext_get(b()); }
  QtxT2Snap snap() { return ext().ToT1.Snap.read(); }
};

}  // namespace korva::qtxtest
