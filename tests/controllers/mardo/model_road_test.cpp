// The model step with the active-power blocks built: NaN, infinite and
// unsorted inputs through every block, the finite shares of every default
// step, the wrapper's mark on the synchronisation voltages, and the check of
// a damaged restored block at log opening.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "mardo_test_support.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;
using namespace korva::mardo;
using namespace mardo_test;

class MardoRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    clean_files();
    b = default_block();
    model = mrd_ModelRecord(b.get());
    Mardo_initialize(&model, &b->Outputs);
    MardoParamPtr = &b->Parameters;
    MardoSignalsPtr = &b->Signals;
    MardoSampleTime = 0.04f;
  }
  void TearDown() override { clean_files(); }
  void step() { Mardo_step(&model, &b->Outputs); }
  std::unique_ptr<MardoInstanceBlock> b;
  MardoModelRecord model{};
};

// Every input value word NaN, then infinite, then huge and negative, with
// every control function of this road switched on and an unsorted droop
// curve: no step may fault (the sanitizer build checks conversions and
// memory), the plant state stays a state, and once the inputs are numbers
// again the set-points are numbers at once.
TEST_F(MardoRoad, NaNInfiniteAndUnsortedInputsThroughEveryBlock) {
  MardoParameters& p = b->Parameters;
  for (int k : {kP_FrqDroop_Ena, kP_Apr_Ena, kP_FrqCtrl_Ena, kP_BatPwrAtCtrl_Ena, kP_PvPwrAtCtrl_Ena,
                kP_SpntRamp_EnaCapacRamp, kP_SpntRamp_EnaPvCloudRamp, kP_SpntRamp_EnaPwrAtRampTm,
                kP_GridService_EnaFrqRespForPv, kP_GridService_EnaLoadCovering, kP_Apr_EnaShiftMpp})
    p.rec[k].set_i(1);
  p.rec[kP_BatPwrAtCtrl_SysStateMode].set_i(5);
  p.rec[kP_PvPwrAtCtrl_SysStateMode].set_i(5);
  p.rec[kP_SpntRamp_PwrAtMode].set_i(4);
  p.rec[kP_SpntRamp_PwrAtSpntFilterTm].set_f(2.0f);
  p.rec[kP_BatPwrAtCtrl_MeasFilterTm].set_f(1.0f);
  p.rec[kP_GridService_FrqPoiDelaySamples].set_i(-5);
  p.rec[kP_BatPwrAtCtrl_SpntDelaySamples].set_i(-3);
  p.rec[kP_FrtDetection_PreFrtSamples].set_i(-7);
  p.rec[kP_BlackStr_BlackStrTimeout].set_i(-1);
  const float unsorted[10] = {0.8f, -0.5f, 0.3f, -0.8f, 0.0f, 0.8f, -2.0f, 0.0f, 5.0f, 0.1f};
  for (int j = 0; j < 10; ++j) p.rec[kP_FrqDroop_FrqOffsets + j].set_f(unsorted[j]);
  p.rec[kP_FrqDroop_PwrAtDataPc].set_f(100.0f);
  const float vals[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f, 0.0f};
  for (float v : vals) {
    for (int mode : {1, 2, 3, 4, 5, 6}) {
      p.rec[kP_FrqDroop_ResetMode].set_i(mode);
      p.rec[kP_FrqDroop_DroopMode].set_i(mode);
      MardoSignals& S = b->Signals;
      auto* words = reinterpret_cast<MardoSignalRecord*>(&S);
      const std::size_t n = sizeof(MardoSignals) / sizeof(MardoSignalRecord);
      for (std::size_t k = 0; k < n; ++k) words[k].set_f(v);
      S.PlantOpMode.set_i(mode % 5);
      S.CtrlStartPhase.set_i(mode == 2 ? 2 : 5);
      S.GridStateIn.set_i(mode % 2);
      S.InvAvailA.set_i(1);
      for (int j = 0; j < 30; ++j) step();
      const std::int32_t ps = b->Outputs.Rec[11].i();
      EXPECT_GE(ps, 0);
      EXPECT_LE(ps, 3);
      // Numbers again on every input: the set-point records that leave the
      // model (battery and PV, active and reactive) are numbers in the next step.
      for (std::size_t k = 0; k < n; ++k) words[k].set_f(1.0f);
      S.PlantOpMode.set_i(mode % 5);
      S.CtrlStartPhase.set_i(5);
      S.GridStateIn.set_i(mode % 2);
      step();
      for (int k : {2, 3, 4, 5, 7, 9})
        EXPECT_TRUE(std::isfinite(b->Outputs.Rec[k].f())) << "value " << v << ", mode " << mode << ", record " << k;
    }
  }
}

TEST_F(MardoRoad, SharesAreFiniteOnEveryDefaultStep) {
  b->Signals.CtrlStartPhase.set_i(5);
  for (int j = 0; j < 50; ++j) {
    step();
    ASSERT_TRUE(std::isfinite(b->Outputs.Rec[17].f())) << j;  // the energy-shift share, B = 0
    ASSERT_TRUE(std::isfinite(b->Outputs.Rec[6].f())) << j;
  }
}

TEST(MardoRoadEntry, SynchronisationVoltagesAreMarkedNotValid) {
  std::vector<std::int32_t> state = state_buffer();
  std::vector<double> in = sample_inputs(), out(48, 0.0);
  const std::vector<double> par = entry_params(0.0, 1);
  std::string console;
  textio::set_console_capture(&console);
  mrd_Mardo_CInterface(par.data(), in.data(), out.data(), 0, state.data());
  textio::set_console_capture(nullptr);
  const auto blk = block_of(state);
  EXPECT_EQ(blk->Signals.IslInB.status, kStatusInactive);
  EXPECT_EQ(blk->Signals.IslInC.status, kStatusValid);
}

TEST(MardoRoadEntry, DamagedChartStatesRestartAtLogOpening) {
  clean_files();
  std::vector<std::int32_t> state = state_buffer();
  std::vector<double> in = sample_inputs(), out(48, 0.0);
  std::string console;
  auto call = [&](double t, double openLog) {
    const std::vector<double> par = entry_params(t, openLog);
    textio::set_console_capture(&console);
    mrd_Mardo_CInterface(par.data(), in.data(), out.data(), 0, state.data());
    textio::set_console_capture(nullptr);
  };
  call(0.0, 1);
  call(0.04, 0);
  EXPECT_EQ(console.find("Restored state"), std::string::npos);
  // Damage the block as a foreign or corrupted snapshot would leave it.
  auto blk = block_of(state);
  blk->Work.IslandManager.TopState = 77;
  blk->Work.FrqDroop.DelayState = 9;
  blk->Work.PvPwrAtSpnt.CapChartState = 200;
  std::memcpy(state.data(), static_cast<const void*>(blk.get()), sizeof(MardoInstanceBlock));
  console.clear();
  call(0.08, 0);  // no log opening: no check
  EXPECT_EQ(console.find("Restored state"), std::string::npos);
  blk->Work.IslandManager.TopState = 77;
  blk->Work.VtgCtrl.Chart = 4;
  blk->Work.EgyShiftSched.StageBelow = 9;
  std::memcpy(state.data(), static_cast<const void*>(blk.get()), sizeof(MardoInstanceBlock));
  console.clear();
  call(0.12, 1);  // the log opening of a run from a snapshot
  EXPECT_NE(console.find("Restored state: IslandManager chart out of range, restarted\n"), std::string::npos)
      << console;
  EXPECT_NE(console.find("Restored state: FrqDroop chart out of range, restarted\n"), std::string::npos);
  EXPECT_NE(console.find("Restored state: PvPwrAtSpnt chart out of range, restarted\n"), std::string::npos);
  EXPECT_NE(console.find("Restored state: VtgCtrl chart out of range, restarted\n"), std::string::npos);
  EXPECT_NE(console.find("Restored state: EgyShiftSched chart out of range, restarted\n"), std::string::npos);
  EXPECT_EQ(console.find("Restored state: SyncRamp"), std::string::npos);
  const auto after = block_of(state);
  EXPECT_GE(after->Work.IslandManager.TopState, 1);
  EXPECT_LE(after->Work.IslandManager.TopState, 4);
  EXPECT_EQ(after->Work.FrqDroop.DelayState, 2);
  EXPECT_EQ(after->Work.VtgCtrl.Chart, 2);
  EXPECT_GE(after->Work.EgyShiftSched.StageBelow, 1);
  EXPECT_LE(after->Work.EgyShiftSched.StageBelow, 6);
  EXPECT_EQ(after->Outputs.Rec[11].i(), 0);  // the chart starts again in plant state 0
  clean_files();
}

}  // namespace
