// The shared PI controller (single precision, in the order of its formula).
#include "controllers/mardo/model/mardo_pi.hpp"

#include <cstring>

namespace korva::mardo {

// SpntHist and Enabled are left alone: HistFirst makes the next enabled step fill the history with
// its own setpoint.
void PiCtrl_init(PiCtrlState* st) {
  st->FiltFirst = st->IntFirst = st->HistFirst = 1;
  st->SatExcess = st->FiltPrev = st->IntState = 0.0f;
}

void PiCtrl_enable(PiCtrlState* st) { PiCtrl_init(st); }

void PiCtrl_disable(float* out, PiCtrlState* st) {
  *out = 0.0f;
  st->Enabled = 0;
}

void PiCtrl_step(std::uint8_t enable, float Kp, float Ki, float Kb, float a, float S, float U, float L, float r,
                 std::uint32_t n, float y, std::uint8_t hold, float D, std::uint8_t reset, float* out,
                 PiCtrlState* st) {
  if (!enable) {
    if (st->Enabled) PiCtrl_disable(out, st);
    return;
  }
  if (!st->Enabled) {
    PiCtrl_enable(st);
    st->Enabled = 1;
  }
  if (st->HistFirst) {
    for (float& v : st->SpntHist) v = r;
  }
  std::uint32_t k = D == 0.0f ? 0u : n;  // a NaN switch counts as not 0
  if (k > 100u) k = 100u;
  // The newest entry, SpntHist[99], is the setpoint of the step before, so k = 3 reads index 97,
  // three steps back; index 100 would lie past the end, so k = 0 takes r itself.
  const float x = k == 0 ? r : st->SpntHist[100 - k];
  const float p = st->FiltFirst ? x : st->FiltPrev;
  const float f = (x - p) * a + p;
  const float m = hold ? x : y;
  const float e = f - m;
  const float w = reset ? 0.0f : st->SatExcess;
  float B;
  if (st->IntFirst || reset) {
    // A start or a reset makes S the integral's starting value, but only with a positive Ki.
    B = Ki > 0.0f ? S : 0.0f;
  } else {
    B = st->IntState;
  }
  const float I = (e - w * Kb) * Ki + B;
  const float u = Kp * e + I;
  st->FiltFirst = 0;
  st->FiltPrev = f;
  st->IntFirst = 0;
  st->IntState = I;
  const float v = (u > U || u != u) ? U : u;
  // The lower limit comes last, so L wins where it exceeds U; a NaN u has already become U.
  const float o = (v > L || L != L) ? v : L;
  *out = o;
  st->HistFirst = 0;
  std::memmove(st->SpntHist, st->SpntHist + 1, sizeof(float) * 99);
  st->SpntHist[99] = r;
  st->SatExcess = u - o;
}

}  // namespace korva::mardo
