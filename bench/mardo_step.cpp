// The Mardo model step on one instance (the blocks as far as they are built),
// also set up as the end-to-end run of the active-power road, with the
// reactive chain at work, and with the frequency reserve, FRT detection and
// energy management on, and the whole controller call through the entry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva::mardo;

// A new instance set up as a run's first call leaves it: the block cleared,
// the model initialised, the parameter defaults, the frame's pointers and
// the 40 ms sample time.
std::unique_ptr<MardoInstanceBlock> new_instance() {
  auto b = std::make_unique<MardoInstanceBlock>();
  std::memset(static_cast<void*>(b.get()), 0, sizeof(MardoInstanceBlock));
  const MardoModelRecord model = mrd_ModelRecord(b.get());
  Mardo_initialize(&model, &b->Outputs);
  b->Parameters = mrd_MardoParamDefaults();
  mrd_Mardo_SetDefaults(b.get());
  MardoParamPtr = &b->Parameters;
  MardoSignalsPtr = &b->Signals;
  MardoSampleTime = 0.04f;
  return b;
}

// The timed loop: one model step a round, the output record out kept live.
void time_steps(benchmark::State& state, MardoInstanceBlock& b, int out) {
  const MardoModelRecord model = mrd_ModelRecord(&b);
  for (auto _ : state) {
    Mardo_step(&model, &b.Outputs);
    benchmark::DoNotOptimize(b.Outputs.Rec[out].value);
  }
}

void BM_MardoStep(benchmark::State& state) {
  auto b = new_instance();
  b->Signals.PoiPwrAt.set_f(500.0f);
  b->Signals.BatPwrAtNom.set_f(600.0f);
  time_steps(state, *b, 18);
}
BENCHMARK(BM_MardoStep);

// The model step set up as the end-to-end run of the active-power road: a
// grid-connected plant with PV 600 and battery 400, the POI setpoint path
// shaping at 6, the frequency droop on, the POI setpoint of 800 and the
// external setpoint of 100; past the start phase and its ramps.
void BM_MardoStepRoad(benchmark::State& state) {
  auto b = new_instance();
  const MardoModelRecord model = mrd_ModelRecord(b.get());
  MardoParameters& p = b->Parameters;
  p.rec[kP_SpntRamp_PwrAtMode].set_i(3);
  p.rec[kP_SpntRamp_PwrAtRateMax].set_f(6.0f);
  p.rec[kP_FrqDroop_Ena].set_i(1);
  MardoSignals& S = b->Signals;
  S.GridStateIn.set_i(1);
  S.PlantOpMode.set_i(4);
  S.CtrlStartPhase.set_i(2);
  S.PvPwrAtNom.set_f(600.0f);
  S.BatPwrAtNom.set_f(400.0f);
  S.BatPwrAtDisAvail.set_f(400.0f);
  S.BatPwrAtChrAvail.set_f(400.0f);
  S.PvPresent.set_i(1);
  S.BatPresent.set_i(1);
  S.InvAvailA.set_i(1);
  S.InvAvailB.set_i(1);
  S.InvAvailC.set_i(1);
  S.PoiPwrApLim.set_f(2000.0f);
  S.PoiPwrAtLimUp.set_f(1000.0f);
  S.PoiPwrAtLimLo.set_f(-1000.0f);
  S.FrqSpntExt.set_f(50.0f);
  S.PoiFrq.set_f(50.0f);
  S.PwrAtSpntExt.set_f(100.0f);
  S.PoiPwrAtSpntExt.set_f(800.0f);
  S.PwrAtSpntAuxB.status = kStatusInactive;
  S.PwrAtSpntAuxC.status = kStatusInactive;
  S.IslInB.status = kStatusInactive;
  for (int k = 0; k < 400; ++k) {
    if (k == 5) S.CtrlStartPhase.set_i(5);
    S.PvPwrAtMeas.set_f(b->Outputs.Rec[2].f());
    S.PvPwrAtInv.set_f(b->Outputs.Rec[2].f());
    S.BatPwrAtMeas.set_f(b->Outputs.Rec[4].f());
    S.BatPwrAtInv.set_f(b->Outputs.Rec[4].f());
    S.PoiPwrAt.set_f(b->Outputs.Rec[2].f() + b->Outputs.Rec[4].f());
    Mardo_step(&model, &b->Outputs);
  }
  time_steps(state, *b, 2);
}
BENCHMARK(BM_MardoStepRoad);

// The model step with the reactive chain at work: Q (U) droop mode 1069 at a
// POI voltage of 410 V, the POI control mode of the scheduler's unit
// setpoints (3), grid-connected.
void BM_MardoStepReactive(benchmark::State& state) {
  auto b = new_instance();
  const MardoModelRecord model = mrd_ModelRecord(b.get());
  b->Parameters.rec[kP_PwrRt_PwrRtCtrlMode].set_i(1069);
  b->Parameters.rec[kP_GridService_PoiPwrAtCtrlMode].set_i(3);
  MardoSignals& S = b->Signals;
  S.GridStateIn.set_i(1);
  S.PlantOpMode.set_i(4);
  S.CtrlStartPhase.set_i(5);
  S.PoiVtg.set_f(410.0f);
  S.PoiPwrAt.set_f(500.0f);
  S.PvPwrRtNom.set_f(400.0f);
  S.BatPwrRtNom.set_f(100.0f);
  S.PoiPwrApLim.status = kStatusInactive;
  S.PoiPwrRtLimUp.status = kStatusInactive;
  S.PoiPwrRtLimLo.status = kStatusInactive;
  for (int k = 0; k < 100; ++k) Mardo_step(&model, &b->Outputs);
  time_steps(state, *b, 3);
}
BENCHMARK(BM_MardoStepReactive);

// The model step with the frequency reserve, the FRT detection and the
// energy management on: a grid-connected battery of 400 at 49.9 Hz, the POI
// voltages at their nominal 400 V; past the start phase.
void BM_MardoStepServices(benchmark::State& state) {
  auto b = new_instance();
  const MardoModelRecord model = mrd_ModelRecord(b.get());
  MardoParameters& p = b->Parameters;
  p.rec[kP_Prl_Ena].set_i(1);
  p.rec[kP_FrtDetection_Ena].set_i(1);
  p.rec[kP_EgyMngmt_Ena].set_i(1);
  p.Fixed1923.set_i(1);
  MardoSignals& S = b->Signals;
  S.GridStateIn.set_i(1);
  S.PlantOpMode.set_i(4);
  S.CtrlStartPhase.set_i(2);
  S.BatPwrAtNom.set_f(400.0f);
  S.BatPwrAtNomSrl.set_f(400.0f);
  S.BatPwrAtNomPrl.set_f(400.0f);
  S.BatPwrAtDisAvail.set_f(400.0f);
  S.BatPwrAtChrAvail.set_f(400.0f);
  S.BatEgyDisAvail.set_f(1e9f);
  S.BatSocPc.set_f(50.0f);
  S.BatPresent.set_i(1);
  S.InvAvailA.set_i(1);
  S.InvAvailB.set_i(1);
  S.InvAvailC.set_i(1);
  S.PoiPwrApLim.set_f(2000.0f);
  S.PoiPwrAtLimUp.set_f(1000.0f);
  S.PoiPwrAtLimLo.set_f(-1000.0f);
  S.FrqSpntExt.set_f(50.0f);
  S.PoiFrq.set_f(49.9f);
  S.PoiPwrAtSpntExt.set_f(1000.0f);
  for (MardoSignalRecord* v : {&S.PoiVtg, &S.PoiVtgA, &S.PoiVtgB, &S.PoiVtgC}) v->set_f(400.0f);
  S.PwrAtSpntAuxB.status = kStatusInactive;
  S.PwrAtSpntAuxC.status = kStatusInactive;
  S.IslInB.status = kStatusInactive;
  for (int k = 0; k < 400; ++k) {
    if (k == 5) S.CtrlStartPhase.set_i(5);
    S.BatPwrAtMeas.set_f(b->Outputs.Rec[4].f());
    S.BatPwrAtInv.set_f(b->Outputs.Rec[4].f());
    S.PoiPwrAt.set_f(b->Outputs.Rec[4].f());
    Mardo_step(&model, &b->Outputs);
  }
  time_steps(state, *b, 4);
}
BENCHMARK(BM_MardoStepServices);

// Controller calls through the entry on the state buffer at words: the
// input mapping, one model step and the output record, the instance's block
// worked on in place in the caller's storage.
void entry_calls(benchmark::State& state, std::int32_t* words) {
  std::vector<double> in(100, 0.0), out(48, 0.0);
  in[20] = 500.0;
  in[22] = 400.0;
  in[40] = 600.0;
  std::string sink;
  korva::textio::set_console_capture(&sink);
  double par[6] = {999, 0, 1, 0.0, 0.0, 0.04};
  for (int k = 0; k < 13; ++k) {  // past the warm-up
    mrd_Mardo_CInterface(par, in.data(), out.data(), 0, words);
    par[2] = 0;
    par[3] += 0.04;
  }
  for (auto _ : state) {
    mrd_Mardo_CInterface(par, in.data(), out.data(), 0, words);
    benchmark::DoNotOptimize(out[9]);
  }
  korva::textio::set_console_capture(nullptr);
}

// One controller call through the entry.
void BM_MardoEntryCall(benchmark::State& state) {
  std::vector<std::int32_t> stori(100000, 0);
  entry_calls(state, stori.data());
}
BENCHMARK(BM_MardoEntryCall);

// The same call with the state buffer at an odd word of the caller's
// storage (4 bytes past an 8-byte boundary), as the case's integer storage
// may place it.
void BM_MardoEntryCallOddWord(benchmark::State& state) {
  std::vector<std::int32_t> stori(100004, 0);
  std::int32_t* buf = stori.data();
  while (reinterpret_cast<std::uintptr_t>(buf) % 8 != 4) ++buf;
  entry_calls(state, buf);
}
BENCHMARK(BM_MardoEntryCallOddWord);

}  // namespace
