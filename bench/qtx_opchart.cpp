// The QTX operating chart on a set-up instance: one plain call in Stop,
// one in GriFeed (standard mode under command 3, where a run spends its
// time), one in Standby, one in the command-9 mode's run, and a fault
// event from Stop (the chart exit, the Fault entry, the first Fault period
// and the way back to Stop through the records).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "controllers/qtx/opchart/opchart.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "textio/textio.hpp"
#include "qtx_bench_block.hpp"

namespace {

using namespace korva;

struct Instance {
  std::vector<int32_t> stor = std::vector<int32_t>(20000, 0);
  QtxInstanceBlock* b = qtx_bench_setup(stor);
  QtxGriMngWork g{};
  QtxGriMngProt s{};
  QtxGriMngProtElems e{};
  QtxGriMngWindows win{};
  QtxGriMngStatus st{};
  Instance() {
    g = qtx_rec_get<QtxGriMngWork>(b);
    g.ChartIn.StkCfgMsk = g.ChartIn.StkOkMsk = g.ChartIn.StkRtgMsk = 7;
    g.ChartIn.StkHwMsk = 7;
    QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(b);
    w.OpChartStt = kOpStop;
    QTX_OpEnterN(w.OpOut, 2);
    qtx_rec_put(b, w);
  }
  QtxT1Step step() { return QtxT1Step{b, b->par, g, s, e, win, st}; }
  // The timed loop: one plain chart period a round.
  void periods(benchmark::State& state) {
    QtxT1Step t = step();
    for (auto _ : state) {
      QTX_OpChart(t);
      benchmark::DoNotOptimize(stor[(kWork + 8748) / 4]);
    }
  }
  void event(int32_t evt) {
    QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(b);
    w.OpChartEvt = evt;
    qtx_rec_put(b, w);
  }
};

void BM_QtxOpChartStop(benchmark::State& state) {
  Instance x;
  x.periods(state);
}
BENCHMARK(BM_QtxOpChartStop);

void BM_QtxOpChartGriFeed(benchmark::State& state) {
  Instance x;
  x.g.ChartIn.OpCmd = 3;
  QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(x.b);
  w.OpChartStt = kOpGriFeed;
  w.OpOut.OpCtlTyp = 2;
  QTX_OpEnterN(w.OpOut, 7);
  qtx_rec_put(x.b, w);
  QtxOpChartSub sub{};
  sub.FeedModStt = kModStd;
  qtx_rec_put(x.b, sub);
  x.periods(state);
}
BENCHMARK(BM_QtxOpChartGriFeed);

// Standby in DcVolWait with a cause held: the low-DC check, the wait's
// time-out flag and the error-output accumulation each period.
void BM_QtxOpChartStandby(benchmark::State& state) {
  Instance x;
  x.g.ChartIn.OpCmd = 3;
  x.g.ChartIn.DcVolWaitTm = 1200000;
  QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(x.b);
  w.OpChartStt = kOpStandby | (kStbyDcVolWait << kOpFldStby.shift);
  w.ErrWord = 1u << 4;
  w.DcVolRstLim = 1.0e6f;
  QTX_OpEnterN(w.OpOut, 14);
  qtx_rec_put(x.b, w);
  x.periods(state);
}
BENCHMARK(BM_QtxOpChartStandby);

// The command-9 mode running: the stay check, the mode's dispatch and the
// frequency ramp each period.
void BM_QtxOpChartCwgRun(benchmark::State& state) {
  Instance x;
  x.g.ChartIn.OpCmd = 9;
  x.g.ChartIn.HzSptIn = 50.0f;
  x.g.ChartIn.VolAmpNom = 326.6f;
  QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(x.b);
  w.OpChartStt = kOpSpecialMod | (2u << kOpFldSpc.shift);
  w.OpOut.OpHzSpt = 53.0f;
  QTX_OpEnterN(w.OpOut, 20);
  qtx_rec_put(x.b, w);
  QtxOpChartSub sub{};
  sub.CwgStt = kCwgRun;
  qtx_rec_put(x.b, sub);
  x.periods(state);
}
BENCHMARK(BM_QtxOpChartCwgRun);

void BM_QtxOpChartFaultEntry(benchmark::State& state) {
  Instance x;
  QtxT1Step t = x.step();
  for (auto _ : state) {
    x.event(0);
    QTX_OpChart(t);
    x.event(-1);
    benchmark::DoNotOptimize(x.stor[(kWork + 8748) / 4]);
  }
}
BENCHMARK(BM_QtxOpChartFaultEntry);

}  // namespace
