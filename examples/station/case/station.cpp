// Module code of the example case: the top module Station with its four
// entries. The dynamics code drives the three source branches with a
// three-phase sine voltage and commands the breaker poles closed until the
// open time and open after; the output code writes the phase currents
// (through the breaker poles) and the load voltages into the output channels.
// As every module does, each entry reads its data from its own section of the
// module data file station.dta in the first step of a run from data files:
// "DATADSD:" for the dynamics code (source and breaker data), "DATADSO:" for
// the output code (no data).
#include <cmath>
#include <string>

#include "components/breakers.hpp"
#include "components/voltage_sources.hpp"
#include "input/data_files.hpp"
#include "network/net_arrays.hpp"
#include "run/abort_report.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

constexpr int32 kSubsystem = 1;
constexpr int32 kSourceBranch[3] = {1, 2, 3};
constexpr int32 kBreakerBranch[3] = {4, 5, 6};
constexpr int32 kLoadNode[3] = {4, 5, 6};
constexpr f64 kTwoPi = 2.0 * 3.14159265358979323846;

// The module's data, read in the first step of a run from data files.
struct StationData {
  f64 peak = 0.0;       // V, line to ground
  f64 frequency = 0.0;  // Hz
  f64 r_on = 0.0;       // ohm, closed breaker pole
  f64 r_off = 0.0;      // ohm, open breaker pole
  f64 open_time = 0.0;  // s, open command
};
StationData g_data;

[[noreturn]] void data_error(const char* text) {
  textio::FreeLine().text(text).write();
  ABNORMAL_END("STATION", 1);
}

// Opens station.dta and positions it after the key line of `section`.
void open_section(const char* section) {
  set_key(g_datafile.DataFileName, "station.dta");
  OPENFILE();
  set_key(g_datafile.DataSectionKey, section);
  GOTOSECTION();
}

// Reads `n` reals of one data group of the open section (comment lines
// before it are skipped; the group may run over several lines).
void read_group(f64* values, int n) {
  RDCMNT();
  if (!key_is(g_datafile.DataSectionKey, "DATADSD:")) data_error("Station: missing data in section DATADSD:");
  textio::ListReader r(g_datafile.DataUnit);
  for (int i = 0; i < n; ++i) {
    const textio::IoResult res = r.read(values[i]);
    if (res == textio::IoResult::End) data_error("Unexpected End_Of_File");
    if (res == textio::IoResult::Error) data_error("Error while reading data");
  }
  r.finish();
}

void read_dynamics_data() {
  open_section("DATADSD:");
  f64 source[2], breaker[3];
  read_group(source, 2);
  read_group(breaker, 3);
  CLOSEFILE();
  g_data = StationData{source[0], source[1], breaker[0], breaker[1], breaker[2]};
  if (!(g_data.frequency > 0.0) || !(g_data.r_on > 0.0) || !(g_data.r_off > 0.0))
    data_error("Station: frequency and breaker resistances must be positive");
}

void station_dsdyn() {
  if (g_run.ReadDataPass) read_dynamics_data();
  ESYS1(kSubsystem, kSourceBranch[0], kSourceBranch[1], kSourceBranch[2], g_data.peak, kTwoPi * g_data.frequency,
        0.0);
  const int32 closed = g_run.TIME < g_data.open_time ? 1 : 0;
  for (int32 br : kBreakerBranch) BREAKER_ENT(kSubsystem, br, g_data.r_on, g_data.r_off, 0.0, 0, closed);
}

void station_dsout() {
  if (g_run.ReadDataPass) {
    open_section("DATADSO:");
    CLOSEFILE();
  }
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
