// The fast control task's test harness: a set-up block whose measurement
// words a test writes before each step, with the slower tasks' values from
// the stand-ins; and a rig that calls one section on the step's copies.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "fast_task_standins.hpp"
#include "qtx_test_util.hpp"

namespace korva::qtxtest {

struct Harness {
  std::vector<int32_t> stor = std::vector<int32_t>(20000, 0);
  QtxWrapIn in{};
  QtxWrapOut out{};
  QtxWrapPar par{};
  long n = 0;  // steps run
  QtxInstanceBlock* b() { return reinterpret_cast<QtxInstanceBlock*>(stor.data()); }
  explicit Harness(bool standins = true) {
    par.ModelCode = 0x102;
    par.GridCodeSet = 9;
    Console con;
    in.InitReq = 1;
    ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
    if (standins) fast_task_standins(b());
  }
  void word(int i, int16_t v) { qtx_put<int16_t>(b(), kMeasIn + 2 * i, v); }
  // A balanced line-voltage set of rms v_ll at angle th (phase a's angle)
  // into the grid-point words; seq -1 swaps phases b and c.
  void grid(double v_ll, double th, int seq = 1, int first_word = 23) {
    const double vp = v_ll * std::sqrt(2.0 / 3.0);
    constexpr double pi = 3.14159265358979323846;
    const double a = vp * std::cos(th), bb = vp * std::cos(th - seq * 2 * pi / 3), c = vp * std::cos(th + seq * 2 * pi / 3);
    const double scale = 32767.0 / b()->par.ScalVolAc;
    const double ll[3] = {a - bb, bb - c, c - a};
    for (int k = 0; k < 3; ++k) word(first_word + k, static_cast<int16_t>(std::lround(ll[k] * scale)));
  }
  void step() {
    qtx_static_put<float>(kSt_PwmPrdFac, 1.0f);
    QTX_Task0Step(QTX_RecordOf(b()));
    ++n;
  }
  QtxFastWork w() { return qtx_rec_get<QtxFastWork>(b()); }
  QtxFastSyncWork y() { return qtx_rec_get<QtxFastSyncWork>(b()); }
  QtxPllOut pub() { return qtx_rec_get<QtxFastSnapshot>(b()).PllGriMonPub; }
  uint16_t rate(int i) { return qtx_get<uint16_t>(b(), kRec_RateCnt1 + 2 * i); }
};

struct SectionRig {
  Harness h;
  QtxFastStep s{h.b()};
  SectionRig() {
    s.b = h.b();
    s.w = h.w();
    s.h = qtx_rec_get<QtxFastHandOverB>(h.b());
    s.t3g = qtx_rec_get<QtxTask3Gains>(h.b());
  }
};

}  // namespace korva::qtxtest
