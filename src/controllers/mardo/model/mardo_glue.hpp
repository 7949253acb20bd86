// The ramps and holds that the model step applies between the blocks.
#pragma once

#include <cstdint>

#include "controllers/mardo/model/mardo_model.hpp"

namespace korva::mardo {

// Transition ramp of a grid setpoint source change on the chosen value x:
// a rising trigger starts a ramp over D seconds towards x; returns the output.
// The steady/ramping chart under it, on the caller's own fields.
float mrd_RampChart(bool first, std::uint8_t& mode, std::uint32_t& count, float& rate, float& held, float& out,
                    float& last, float x, bool trigger, float D, float Ts);
float mrd_TransRamp(MardoTransRamp& r, float x, bool trigger, float D, float Ts);
// Ramp of a schedule change on an input value; returns the output.
float mrd_SchedRamp(MardoSchedRamp& r, float in, bool same, bool active, float rampTm, float Ts);
// Hold of a reactive capability over a fault ride-through (frt non-zero),
// with n samples of look-back; returns the value handed on.
float mrd_RtHold(MardoRtHold& h, float live, std::int32_t frt, std::int32_t n);

}  // namespace korva::mardo
