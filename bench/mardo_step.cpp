// The Mardo model step on one instance (the blocks as far as they are built),
// and the whole controller call through the entry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva::mardo;

void BM_MardoStep(benchmark::State& state) {
  auto b = std::make_unique<MardoInstanceBlock>();
  std::memset(static_cast<void*>(b.get()), 0, sizeof(MardoInstanceBlock));
  const MardoModelRecord model = mrd_ModelRecord(b.get());
  Mardo_initialize(&model, &b->Outputs);
  b->Parameters = mrd_MardoParamDefaults();
  mrd_Mardo_SetDefaults(b.get());
  MardoParamPtr = &b->Parameters;
  MardoSignalsPtr = &b->Signals;
  MardoSampleTime = 0.04f;
  b->Signals.PoiPwrAt.set_f(500.0f);
  b->Signals.BatPwrAtNom.set_f(600.0f);
  for (auto _ : state) {
    Mardo_step(&model, &b->Outputs);
    benchmark::DoNotOptimize(b->Outputs.Rec[18].value);
  }
}
BENCHMARK(BM_MardoStep);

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
