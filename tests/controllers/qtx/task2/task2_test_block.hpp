// A set-up QTX block of instance 0 in case storage for the task-2 tests:
// the defaults, logging to the console; `call` runs the wrapper, `step`
// runs task 2 alone so that the inputs a test writes stay as written.
#pragma once

#include <vector>

#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task2/task2.hpp"
#include "../qtx_case_block.hpp"

namespace korva::qtxtest {

struct T2Block : QtxCaseBlock {
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) QTX_Task2Step(QTX_RecordOf(b()));
  }
  QtxTask2Ext ext() { return qtx_t2ext_get(b()); }
  QtxT2Snap snap() { return ext().ToT1.Snap.read(); }
};

}  // namespace korva::qtxtest
