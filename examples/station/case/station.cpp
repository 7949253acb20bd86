// Module code of the example case: the top module Station with its four
// entries. The dynamics code drives the three source branches with a 50 Hz
// three-phase voltage and commands the breaker poles closed until 50 ms and
// open after; the output code writes the phase currents (through the breaker
// poles) and the load voltages into the output channels.
#include <cmath>

#include "components/breakers.hpp"
#include "components/voltage_sources.hpp"
#include "network/net_arrays.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"

namespace {

using namespace korva;

constexpr int32 kSubsystem = 1;
constexpr int32 kSourceBranch[3] = {1, 2, 3};
constexpr int32 kBreakerBranch[3] = {4, 5, 6};
constexpr int32 kLoadNode[3] = {4, 5, 6};
constexpr f64 kPeak = 100.0;          // V, line to ground
constexpr f64 kOmega = 2.0 * 3.14159265358979323846 * 50.0;
constexpr f64 kOpenTime = 0.05;       // s, open command
constexpr f64 kRon = 0.005, kRoff = 1.0e6;

void station_dsdyn() {
  ESYS1(kSubsystem, kSourceBranch[0], kSourceBranch[1], kSourceBranch[2], kPeak, kOmega, 0.0);
  const int32 closed = g_run.TIME < kOpenTime ? 1 : 0;
  for (int32 br : kBreakerBranch) BREAKER_ENT(kSubsystem, br, kRon, kRoff, 0.0, 0, closed);
}

void station_dsout() {
  RtArray<f64>& pgb = g_nodes.PGB;
  for (int32 p = 0; p < 3; ++p) {
    pgb(p + 1) = g_branch.CBR(kBreakerBranch[p], kSubsystem);
    pgb(p + 4) = g_nodes.NodeVoltage(kLoadNode[p], kSubsystem);
  }
}

void station_begin() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{station_dsdyn, station_dsout, station_begin, station_begin});
}
