// Time of one fast-task step (QTX_Task0Step) of an instance that the
// wrapper drove from Stop into an operating mode with the frame's inputs of
// a feeding unit (the tests' QtxFeedDrive: 50 Hz line voltages, a 100 A
// current, 900 V DC): the slower tasks' values are those the model itself
// delivered. The argument is the configuration file of tests/cases/qtx and
// so the mode: 16 the converter under the frequency and voltage set-points
// (control mode 2, the vector-length reference; no voltage on AC set 2),
// 9 grid feeding at the
// maximum power point (feed-in, control mode 5: the dq current controller,
// the vector-length limiter and the DC-side controllers). The frame's
// measurement and DC words of the last 120 calls (one 50 Hz cycle) are fed
// in again before each step, as the wrapper's input mapping writes them.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "../tests/controllers/qtx/qtx_feed_drive.hpp"

namespace {

using namespace korva;

constexpr std::size_t kMeasBytes = kPwmOut - kMeasIn;  // QtxMeasIn
constexpr std::size_t kDcBytes = kStatusOut - kDcIn;   // QtxDcIn

void BM_QtxTask0Step(benchmark::State& state) {
  qtxtest::QtxFeedDrive d(KORVA_QTX_CASES_DIR);
  d.par.CfgFileNo = static_cast<uint32_t>(state.range(0));
  const int32_t mode = state.range(0) == 16 ? 2 : 5;
  // Under the set-points the chart starts without a grid on AC set 2 (with
  // one there it would wait in its AC-low check).
  if (mode == 2) d.vol2_pk = 0.0;
  const auto op_mode = [&] { return qtx_rec_get<QtxFastWork>(d.b()).In.GriMng_OpMod; };
  while (op_mode() != mode && d.calls < 60000) d.call();
  for (int i = 0; i < 6000; ++i) d.call();
  if (op_mode() != mode) {
    state.SkipWithError("the instance does not reach the configuration's control mode");
    return;
  }
  std::vector<std::array<unsigned char, kMeasBytes>> meas(120);
  std::vector<std::array<unsigned char, kDcBytes>> dc(120);
  for (int n = 0; n < 120; ++n) {
    d.call();
    std::memcpy(meas[n].data(), d.bytes() + kMeasIn, kMeasBytes);
    std::memcpy(dc[n].data(), d.bytes() + kDcIn, kDcBytes);
  }
  unsigned char* rec = QTX_RecordOf(d.b());
  long n = 0;
  for (auto _ : state) {
    const std::size_t k = static_cast<std::size_t>(n++ % 120);
    std::memcpy(d.bytes() + kMeasIn, meas[k].data(), kMeasBytes);
    std::memcpy(d.bytes() + kDcIn, dc[k].data(), kDcBytes);
    QTX_Task0Step(rec);
    benchmark::ClobberMemory();
  }
  if (op_mode() != mode) state.SkipWithError("the instance left the configuration's control mode");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtxTask0Step)->Arg(16)->Arg(9);

}  // namespace
