// End to end with task 2: the qtx_task2 case (qtx_case with CfgFile3.txt)
// for 2 s at 100 us from the case's inputs (900 V, 880 A), a snapshot at
// 0.9 s (call 9000). Calls are counted from the set-up call, call 1 (row
// k is call k + 1). The DC quantities are 0 until call 660, the first
// task-2 step after task 3's first run; from there they are the quantised
// inputs scaled back; the DC power mean rises by DcPwr/60 every 300 calls
// from call 900 and holds DcPwr from call 18600; the PV setpoint follows
// the DC voltage with the chart's mode 1 from task-2 step 2; the sequence
// chart sits in SeqIdle (404) from task-2 step 1, the command of a task 1
// that does not run yet being 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_layout.hpp"
#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::patch_stori;
using korva::qtxe2e::count_of;
using korva::qtxe2e::Scratch;

std::size_t row_of(long call) { return static_cast<std::size_t>(call - 1); }

// The wrapper's quantisation of an input onto its 16-bit word.
int16_t quant(double v) {
  if (v >= 32767.0) return 32767;
  if (v <= -32767.0) return -32767;
  return static_cast<int16_t>(std::trunc(v));
}

// The STORI word (slots from 1) that holds the DC power mean's ring index
// in its low half.
constexpr std::size_t kDcPwrAvgIdxWord =
    (korva::kT2Ext + offsetof(korva::QtxTask2Ext, DcPwrAvg) + offsetof(korva::QtxT2MovMean, Idx)) / 4;
static_assert((korva::kT2Ext + offsetof(korva::QtxTask2Ext, DcPwrAvg) + offsetof(korva::QtxT2MovMean, Idx)) % 4 ==
              0);

// Channels of part 01 (after the time): 1-4 the frame's, 5 DcVol, 6 DcAmp,
// 7 DcPwr, 8 DcPwrAvg, 9 MppVolSpt, 10 MppModOut; part 02: 11 Seq_StepCode.
enum : std::size_t { kVol = 5, kAmp, kPwr, kAvg, kSpt, kMode };

TEST(QtxTask2E2e, DcQuantitiesMeanPvSetpointAndSequenceCode) {
  Scratch s("qtx_task2", KORVA_QTX_TASK2_CASE, "CfgFile3.txt", {"qtx_task2.map"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n0.9\nsnap\nqtx_task2.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  const auto full = s.rows("full");
  const auto codes = s.rows("full", "02");
  ASSERT_EQ(full.size(), 20001u);
  ASSERT_EQ(codes.size(), 20001u);

  // The inputs on their words and back (full scales 1700 V and 1650 A,
  // the current shared over three bridges), in float as the step forms them.
  const float sd = 1700.0f / 32767.0f, se = 1650.0f / 32767.0f;
  const float vol = static_cast<float>(quant(900.0 / 1700.0 * 32767.0)) * sd;
  const float a = static_cast<float>(quant(880.0 / 1650.0 * 32767.0 / 3.0)) * se;
  const float amp = a + a + a;
  const float kv = vol * 0.001f;
  const float pwr = a * kv + a * kv + a * kv;

  for (long call = 1; call <= 20001; ++call) {
    const auto& r = full[row_of(call)];
    ASSERT_EQ(r.size(), 11u);
    const bool on = call >= 660;
    // The file holds 14 significant digits of each float.
    ASSERT_NEAR(r[kVol], on ? vol : 0.0f, 1e-12 * vol) << "call " << call;
    ASSERT_NEAR(r[kAmp], on ? amp : 0.0f, 1e-12 * amp) << "call " << call;
    ASSERT_NEAR(r[kPwr], on ? pwr : 0.0f, 1e-12 * pwr) << "call " << call;
    ASSERT_EQ(r[kSpt], r[kVol]) << "call " << call;
    ASSERT_EQ(r[kMode], call >= 120 ? 1.0 : 0.0) << "call " << call;
    ASSERT_EQ(codes[row_of(call)][1], call >= 60 ? 404.0 : 0.0) << "call " << call;
    const long n = call < 900 ? 0 : std::min(60L, (call - 900) / 300 + 1);
    ASSERT_NEAR(r[kAvg], n * static_cast<double>(pwr) / 60.0, 1e-5 * pwr) << "call " << call;
  }
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos);

  // From the snapshot: the same rows, the climb goes on.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n1.1\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const auto cont = s.rows("cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(std::lround(cont.back()[0] / 100e-6), 20000);
  for (const auto& r : cont) {
    const long step = std::lround(r[0] / 100e-6);
    ASSERT_TRUE(step >= 0 && step < static_cast<long>(full.size())) << step;
    for (std::size_t c = kVol; c < r.size(); ++c)
      ASSERT_EQ(r[c], full[step][c]) << "step " << step << " channel " << c;
  }

  // From a copy with the ring index out of range: one line, and the mean
  // stays within [0, DcPwr].
  patch_stori(s.dir + "/run/snap.snp", s.dir + "/run/bad.snp",
              {{kDcPwrAvgIdxWord, [](uint32_t v) { return (v & 0xFFFF0000u) | 200u; }}});
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\nbad\n0\nbad.snp\n1.1\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Restored state out of range: DcPwrAvgIdx 200, reset\n"), std::string::npos) << console;
  EXPECT_EQ(count_of(console, "Restored state out of range"), 1) << console;
  const auto bad = s.rows("bad");
  ASSERT_FALSE(bad.empty());
  for (const auto& r : bad) {
    ASSERT_GE(r[kAvg], 0.0) << r[0];
    ASSERT_LE(r[kAvg], static_cast<double>(pwr) * (1.0 + 1e-6)) << r[0];
  }
}

}  // namespace
