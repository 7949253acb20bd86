// The QTX benchmarks' instance: instance 0 set up in case storage with the
// defaults (model code 0x102, grid-code set 9); the set-up call's console
// lines are kept out of the benchmark's output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "textio/textio.hpp"

namespace korva {

inline QtxInstanceBlock* qtx_bench_setup(std::vector<int32_t>& stor) {
  QtxWrapIn in{};
  QtxWrapOut out{};
  QtxWrapPar par{};
  par.ModelCode = 0x102;
  par.GridCodeSet = 9;
  in.InitReq = 1;
  std::string sink;
  textio::set_console_capture(&sink);
  ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
  textio::set_console_capture(nullptr);
  return reinterpret_cast<QtxInstanceBlock*>(stor.data());
}

}  // namespace korva
