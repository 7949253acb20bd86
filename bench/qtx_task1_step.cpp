// The QTX grid-management task's step (task 1) on a set-up instance (grid-
// code set 9) with a balanced 385 V, 50 Hz snapshot: the sections as far as
// they are built, with the records copied in and out of the block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/task3.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "textio/textio.hpp"
#include "qtx_bench_block.hpp"

namespace {

using namespace korva;

void BM_QtxTask1Step(benchmark::State& state) {
  std::vector<int32_t> stor(20000, 0);
  QtxInstanceBlock* b = qtx_bench_setup(stor);
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  g.SnapBuf.Words.PllGriMonPub.Hz = 50.0f;
  g.SnapBuf.Words.PllGriMonPub.HzFil = 50.0f;
  g.SnapBuf.Words.PllGriMonPub.PllSt = 3.0f;
  const double m = 385.0 * std::sqrt(2.0);
  for (int i = 0; i < 3; ++i) {
    const float re = static_cast<float>(m * std::cos(-2.0943951023931953 * i));
    const float im = static_cast<float>(m * std::sin(-2.0943951023931953 * i));
    for (int first : {kSnapW_VolLLGriFund, kSnapW_VolLLFund}) {
      std::memcpy(&g.SnapBuf.Words.Published[first + i], &re, 4);
      std::memcpy(&g.SnapBuf.Words.Published[first + 3 + i], &im, 4);
    }
  }
  const float one = 1.0f;
  std::memcpy(&g.SnapBuf.Words.Published[kSnapW_VolGriRatio], &one, 4);
  std::memcpy(&g.SnapBuf.Words.Published[kSnapW_VolLLGriCorr], &one, 4);
  qtx_rec_put(b, g);
  unsigned char* record = reinterpret_cast<unsigned char*>(b) + kRec;
  for (auto _ : state) {
    QTX_Task1Step(record);
    benchmark::DoNotOptimize(stor[(kWork + 18232) / 4]);
  }
}
BENCHMARK(BM_QtxTask1Step);

// The power sections of a feeding step (feed mode 2, the volt-var
// characteristic selected, the grid at 1.06 pu): the active-power
// functions, the reactive-power functions, the derating with the current
// set-points and outputs, and the reactive-power closing updates, on the
// loaded records as the step runs them; task 3's reactive-power values
// formed once before.
void BM_QtxTask1FeedingPower(benchmark::State& state) {
  std::vector<int32_t> stor(20000, 0);
  QtxInstanceBlock* b = qtx_bench_setup(stor);
  QtxTask3CoefExt ce = qtx_t3coef_get<QtxTask3CoefExt>(b, 0);
  QtxTask3Work t3 = qtx_rec_get<QtxTask3Work>(b);
  QTX_T3PwrReactive(b->par, ce.Pwr);
  QTX_T3VArCoef(b->par, ce.VAr, t3.ToT1);
  QTX_T3PfCurve(b->par, t3);
  qtx_t3coef_put(b, 0, ce);
  qtx_rec_put(b, t3);
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  QtxGriMngProt s = qtx_rec_get<QtxGriMngProt>(b);
  QtxGriMngProtElems e = qtx_rec_get<QtxGriMngProtElems>(b);
  QtxGriMngWindows win = qtx_rec_get<QtxGriMngWindows>(b);
  QtxGriMngStatus st = qtx_rec_get<QtxGriMngStatus>(b);
  QtxT1Step t{b, b->par, g, s, e, win, st};
  QtxGriMngOvAmpExt ov = qtx_gmovamp_get(b);
  g.GriMngOut.GriMng_FeedMod = 2;
  g.GriMngOut.InvVArModAct = GRIMNG_INVVARMOD_VARCTLVOL;
  g.GriMngOut.GriMng_WSpt = 0.5f * b->par.WRtg;
  g.GriMng_VAMax = b->par.VARtg;
  g.GriMng_AmpMax = b->par.AmpRtg;
  g.GriMng_VolNomSpt = 1.0f;
  g.Snap.PllInvOut.VolMagNom = 1.06f;
  g.Snap.PllInvOut.PllSt = 3.0f;
  g.Snap.PllInvOut.VolPsDQ[0] = 315.0f;
  int n = 0;
  for (auto _ : state) {
    const bool sub100 = n++ % 100 == 0;
    QTX_ActivePower(t, sub100, ov);
    QTX_ReactivePower(t, sub100, ov);
    QTX_PowerOutputs(t, sub100, ov);
    QTX_VArClosing(t);
    float q = g.VArSpt_Tot;  // a copy: the barrier on the member itself changed its value
    benchmark::DoNotOptimize(q);
  }
}
BENCHMARK(BM_QtxTask1FeedingPower);

}  // namespace
