// Run-time meters that the design environment places on the network:
// voltage meters on one, two or three nodes of a subsystem and power meters
// that add up the currents out of the metered nodes through listed branches,
// transformer windings and line conductors. The definitions come with the
// run set-up; METER_UPDATE brings the values up to date once per linked step.
#pragma once

namespace korva {

// Smoothing rate of the meters, 1/s.
inline constexpr double kMeterRate = 50.0;

void METER_UPDATE();

}  // namespace korva
