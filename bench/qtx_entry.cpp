// Time of one call of the QTX entry on a set-up instance (the rate tasks
// are the frame's stand-ins: task 0 advances its rate counters only), so
// the figure is the frame's own cost per controller sample: the statics
// swap, the signal mapping and the output conversion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "textio/textio.hpp"
#include "../tests/controllers/qtx/qtx_feed_drive.hpp"

namespace {

using namespace korva;

void BM_QtxEntryStep(benchmark::State& state) {
  std::vector<int32_t> stor(20000, 0);
  double cfg[7] = {1, 0x102, 77, 0, 1, 9, 0};  // no file 77: the defaults
  double in[40] = {};
  double out[27] = {}, out8[8] = {}, out100[100] = {};
  int32_t word = 1;
  double value = 850.0;
  std::string setup_log;
  textio::set_console_capture(&setup_log);
  ZUR_QTX_CInterface(cfg, in, out, &word, &value, out8, out100, stor.data());
  textio::set_console_capture(nullptr);
  cfg[0] = 0;
  double t = 0.0;
  for (auto _ : state) {
    t += 1e-4;
    in[0] = t;
    in[1] = 320.0 * std::sin(314.159 * t);
    ZUR_QTX_CInterface(cfg, in, out, &word, &value, out8, out100, stor.data());
    benchmark::DoNotOptimize(out100[24]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtxEntryStep);

// One entry call of an instance feeding the grid (all four tasks at their
// rates: the fast task on every call, task 1 on every 6th, task 2 on every
// 60th, task 3 on every 600th), driven through the wrapper from Stop to
// feed-in first. Iterations are whole task-3 periods of 600 calls, so the
// mean per call is the cost of one fast-task step with the slower tasks'
// shares; 6000 calls make one simulated second of one inverter.
void BM_QtxEntryFeeding(benchmark::State& state) {
  qtxtest::QtxFeedDrive d(KORVA_QTX_CASES_DIR);
  while (d.op_state() != 7 && d.calls < 60000) d.call();
  if (d.op_state() != 7) {
    state.SkipWithError("the instance does not reach feed-in");
    return;
  }
  for (int i = 0; i < 6000; ++i) d.call();
  for (auto _ : state) {
    for (int i = 0; i < 600; ++i) d.call();
    benchmark::DoNotOptimize(d.out.Mon[24]);
  }
  if (d.op_state() != 7) state.SkipWithError("the instance left feed-in");
  state.SetItemsProcessed(state.iterations() * 600);
  state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 600.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QtxEntryFeeding)->Unit(benchmark::kMicrosecond);

// A set-up instance with two DC/DC units configured (configuration file 8
// of tests/cases/qtx), for the task-3 figures, driven through the wrapper.
struct QtxTask3Bench {
  std::vector<int32_t> stor = std::vector<int32_t>(20000, 0);
  QtxWrapIn in{};
  QtxWrapOut out{};
  QtxWrapPar par{};
  double t = 0.0;
  long calls = 0;  // the set-up call is call 1
  QtxTask3Bench() {
    par.ModelCode = 0x102;
    par.GridCodeSet = 9;
    par.CfgFileNo = 8;
    par.HoldLen = 1;
    const std::string dir = std::string(KORVA_QTX_CASES_DIR) + "/qtx/";
    std::strncpy(par.CfgDir, dir.c_str(), sizeof par.CfgDir - 1);
    in.CarrierDir = 1;
    in.RunEna = 1;
    in.DcDcEna = 1;
    std::string setup_log;
    textio::set_console_capture(&setup_log);
    in.InitReq = 1;
    call();
    in.InitReq = 0;
    textio::set_console_capture(nullptr);
  }
  bool configured() const { return reinterpret_cast<const QtxInstanceBlock*>(stor.data())->hdr.DcDc_Count == 2; }
  void call() {
    ++calls;
    t += 1e-4;
    in.Time = t;
    ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
  }
};

// The entry call on which task 3 runs (every 600th), the other calls untimed.
void BM_QtxEntryTask3Call(benchmark::State& state) {
  QtxTask3Bench q;
  if (!q.configured()) {
    state.SkipWithError("configuration file 8 did not configure two DC/DC units");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 599; ++i) q.call();
    state.ResumeTiming();
    q.call();
    benchmark::DoNotOptimize(q.out.Mon[76]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtxEntryTask3Call);

// The entry call on which task 2 runs (every 60th) without task 3, the
// other calls untimed.
void BM_QtxEntryTask2Call(benchmark::State& state) {
  QtxTask3Bench q;
  if (!q.configured()) {
    state.SkipWithError("configuration file 8 did not configure two DC/DC units");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    while ((q.calls + 1) % 60 != 0 || (q.calls + 1) % 600 == 0) q.call();
    state.ResumeTiming();
    q.call();
    benchmark::DoNotOptimize(q.out.Mon[76]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtxEntryTask2Call);

// QTX_Task3Step alone on that instance (its statics live).
void BM_QtxTask3Step(benchmark::State& state) {
  QtxTask3Bench q;
  if (!q.configured()) {
    state.SkipWithError("configuration file 8 did not configure two DC/DC units");
    return;
  }
  for (int i = 0; i < 6000; ++i) q.call();
  unsigned char* record = QTX_RecordOf(reinterpret_cast<QtxInstanceBlock*>(q.stor.data()));
  for (auto _ : state) {
    QTX_Task3Step(record);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtxTask3Step);

}  // namespace
