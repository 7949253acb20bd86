// The shared PI controller of the Mardo model's closed loops: setpoint delay
// line, setpoint filter, proportional and integral parts with back-calculation
// anti-windup, output clamp. No units; the callers pass the integral gain
// already multiplied by the sample time.
#pragma once

#include <cstdint>

namespace korva::mardo {

struct PiCtrlState {
  float SpntHist[100];  // setpoints of the last 100 enabled steps, oldest first
  float SatExcess;      // unclamped minus clamped output of the previous step
  float FiltPrev;
  float IntState;
  std::uint8_t FiltFirst;
  std::uint8_t IntFirst;
  std::uint8_t HistFirst;
  std::uint8_t Enabled;
};

// The anti-windup gain the callers pass: 1 / (Kp + Ki), 0 when the sum is 0.
inline float PiCtrl_awuGain(float Kp, float Ki) {
  const float s = Kp + Ki;
  return s == 0.0f ? 0.0f : 1.0f / s;
}

void PiCtrl_init(PiCtrlState* st);
void PiCtrl_enable(PiCtrlState* st);
void PiCtrl_disable(float* out, PiCtrlState* st);
void PiCtrl_step(std::uint8_t enable, float Kp, float Ki, float Kb, float a, float S, float U, float L, float r,
                 std::uint32_t n, float y, std::uint8_t hold, float D, std::uint8_t reset, float* out,
                 PiCtrlState* st);

}  // namespace korva::mardo
