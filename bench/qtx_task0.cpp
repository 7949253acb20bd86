// Time of one fast-task step (QTX_Task0Step) on a set-up instance whose
// grid-monitoring loop is locked to a clean 50 Hz sine, the slower tasks'
// values written once as the tests' stand-ins write them. The argument is
// the operating mode whose blocks the stand-ins switch on: 2 none of the
// grid-forming blocks, 5 current control on task 1's reference pair with
// the vector-length control and the DC-side limits (DC mode 5), 8 grid
// forming with the current limitation and the DC bands.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "textio/textio.hpp"
#include "../tests/controllers/qtx/fast_task_standins.hpp"
#include "qtx_bench_block.hpp"

namespace {

using namespace korva;

void BM_QtxTask0Step(benchmark::State& state) {
  std::vector<int32_t> stor(20000, 0);
  QtxInstanceBlock* b = qtx_bench_setup(stor);
  qtxtest::fast_task_standins(b);
  const int mode = static_cast<int>(state.range(0));
  if (mode == 5) qtxtest::fast_task_amp_standins(b, 1000.0f, 300.0f, 0.0f, 0.0f);
  {
    QtxFastWork w = qtx_rec_get<QtxFastWork>(b);
    QtxFastHandOverB h = qtx_rec_get<QtxFastHandOverB>(b);
    QtxDcBandIn db = qtx_rec_get<QtxDcBandIn>(b);
    w.In.GriMng_OpMod = mode;
    if (mode == 5) w.In.Dcs_LimEnaA = 1, w.In.GriMng_DcMod = 5;
    if (mode == 8) h.OvAmp_GfmAct = 1, h.GriForm_AcCtl_AmpLimEna = 1, db.DcCtl_DclVolLimEna = 1;
    qtx_rec_put(b, w);
    qtx_rec_put(b, h);
    qtx_rec_put(b, db);
  }
  unsigned char* rec = QTX_RecordOf(b);
  const double vp = b->par.VolRtg * std::sqrt(2.0 / 3.0), scale = 32767.0 / b->par.ScalVolAc;
  std::vector<int16_t> words(3 * 120);
  for (int n = 0; n < 120; ++n) {
    const double th = 2 * 3.14159265358979323846 * n / 120.0;
    const double a = vp * std::cos(th), bb = vp * std::cos(th - 2.0943951), c = vp * std::cos(th + 2.0943951);
    words[3 * n] = static_cast<int16_t>(std::lround((a - bb) * scale));
    words[3 * n + 1] = static_cast<int16_t>(std::lround((bb - c) * scale));
    words[3 * n + 2] = static_cast<int16_t>(std::lround((c - a) * scale));
  }
  long n = 0;
  auto one = [&]() {
    const int k = static_cast<int>(n++ % 120);
    for (int i = 0; i < 3; ++i) qtx_put<int16_t>(b, kMeasIn + 2 * (23 + i), words[3 * k + i]);
    QTX_Task0Step(rec);
  };
  for (int i = 0; i < 12000; ++i) one();  // locked
  for (auto _ : state) {
    one();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtxTask0Step)->Arg(2)->Arg(5)->Arg(8);

}  // namespace
