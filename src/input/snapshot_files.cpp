// Snapshot names, the writer with its header and block order, and the list
// of snapshots taken.
#include "input/snapshot_files.hpp"

#include <cstdio>
#include <string>

#include "input/data_files.hpp"
#include "input/dimensions.hpp"
#include "input/map_state.hpp"
#include "input/parameters.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_io.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace tio = korva::textio;
using tio::FreeLine;

namespace {

constexpr const char* kWriteFail = "Error occurred while writing snap file";

// The base name: characters before the first "." or blank among 1 to 28.
std::string base_name(const std::string& given) {
  const std::string t = tio::pad(given, kFileNameWidth);
  std::size_t p = 0;
  while (p < 28 && t[p] != '.' && t[p] != ' ') ++p;
  return t.substr(0, p);
}

// Mode 1 names kept as they stand: "input_snap" and "input_snap(n)" / "(nn)".
bool kept_input_name(const std::string& given) {
  const std::string t = tio::pad(given, kFileNameWidth);
  if (t.compare(0, 10, "input_snap") != 0) return false;
  if (t[10] == ' ') return true;
  if (t[10] != '(') return false;
  for (std::size_t close : {std::size_t{12}, std::size_t{13}}) {  // ")" in position 13 or 14
    if (t[close] != ')') continue;
    bool inner_ok = true;
    for (std::size_t i = 11; i < close; ++i) inner_ok = inner_ok && t[i] != ')';
    if (inner_ok && t[close + 1] == ' ' && t[close + 2] == ' ') return true;
  }
  return false;
}

std::string numbered(const std::string& base, int32 k) {
  return tio::pad(base + "_" + tio::fmt_I(k, 2, 2) + ".snp", kFileNameWidth);
}

}  // namespace

namespace snap {

std::string snapshot_name(int32 mode) {
  RunSetup& s = g_setup;
  const std::string& given =
      mode == 1 ? s.FileNameTable[kSlotStartFile]
                : (s.ManualSnapshot ? s.FileNameTable[kSlotManualSnap] : s.FileNameTable[kSlotTimedSnap]);
  if (mode == 1 && kept_input_name(given)) return tio::pad(given, kFileNameWidth);
  const std::string base = base_name(given);
  int32& counter = s.ManualSnapshot ? s.ManualSnapCount : s.TimedSnapCount;
  if (mode == 1 || !s.IncrementalSnapshots) {
    if (mode == 3) ++counter;
    return tio::pad(base + ".snp", kFileNameWidth);
  }
  s.SnapNameLimit = 10;
  if (mode != 3) return numbered(base, 1);
  const int32 c = counter;
  if (c > 0 && c % 10 == 0) {
    FreeLine().text("Maximum # of incremental snapshot files reached.").write();
    FreeLine().text("Snapshot file names will be recycled.").write();
  }
  counter = c + 1;
  return numbered(base, c % 10 + 1);
}

}  // namespace snap

void SNAPFILE(int32 mode) {
  RunSetup& s = g_setup;
  if (mode == 0) {
    if (s.TimedSnapCount == 0 && s.ManualSnapCount == 0) return;
    const int32 u = g_run.MsgUnit;
    if (!s.IncrementalSnapshots) {
      const std::string name = snap::snapshot_name(0);
      if (s.TimedSnapCount > 0) tio::write_formatted(u, "(/,'           Snapshot: ',A20)", {tio::pad(name, 20)});
      if (s.ManualSnapCount > 0)
        tio::write_formatted(u, "(/,'    Manual snapshot: ',A20)", {tio::pad(s.FileNameTable[kSlotManualSnap], 20)});
      return;
    }
    s.SnapNameLimit = 10;
    const std::string base = base_name(s.FileNameTable[kSlotTimedSnap]);
    const int32 k0 = s.TimedSnapCount > 10 ? s.TimedSnapCount % 10 : 0;
    const int32 n = s.TimedSnapCount < 10 ? s.TimedSnapCount : 10;
    for (int32 i = 0; i < n; ++i) {
      const int32 k = (k0 + i) % 10 + 1;
      tio::write_formatted(u, "(/,'           Snapshot: ',A20)", {tio::pad(numbered(base, k), 20)});
    }
    if (s.ManualSnapCount > 0) tio::write_formatted(u, "(/,' Manual snapshot(s): Taken')", {});
    return;
  }
  set_key(g_datafile.DataFileName, snap::snapshot_name(mode));
  if (mode == 1) OPENFILE1(1);
  if (mode == 3) OPENFILE1(3);
}

void WRITELINE(int32 unit) {
  if (!tio::write_record(unit, "!" + std::string(55, '=')) || tio::unit_write_failed(unit)) {
    FreeLine().text("Error occurred while writing to UNIT=").integer(unit).write();
    ABNORMAL_END("WRITELINE", 0);
  }
}

namespace {

// The SUBSYSDIM: block, as the subsystem-dimension writer lays it out.
void write_subsysdim(snap::SnapWriter& w) {
  snap::SnapWriter b(w.unit(), "WRITESSYSDIM", "Error occurred while writing subsystem parameters to file");
  b.record("");
  b.label("SUBSYSDIM:");
  const int32 n = g_dims.ND[2];
  b.ints(n + 1, [&](int32 k) { return k == 1 ? n : g_ssmat.SubsysDim(k - 1); });
  b.record("");
}

void write_blocks(int32 U) {
  RunSetup& s = g_setup;
  RunControl& run = g_run;
  snap::SnapWriter w(U, "WRITESNP", kWriteFail);

  // Header.
  tio::write_record(U, "! KORVA SNAP-SHOT - Version, Time, Delt");
  tio::write_formatted(U, "(3(G24.16,1X))", {s.SolverVersion, run.TIME, run.DELT});
  tio::write_formatted(U, "('! ',A60)", {tio::pad(run.CaseTitle, 60)});
  WRITELINE(U);

  // Dimensions, parameters, subsystem dimensions, storage and map.
  WRITEDIM(U);
  WRITEPARM(U);
  write_subsysdim(w);
  WRITESTORS();
  WRITEMAP();

  w.label("MAP_UPDATE:");
  w.label(s.FileNameTable[kSlotSnapMap]);

  if (g_map.NumSubsystems != 0) {
    snap::write_network(w);
    snap::write_lines(w);
    snap::write_harmonics(w);
  }
  WRITELINE(U);
  w.label("! End of Snap-shot");
  w.check();
}

}  // namespace

void WRITESNP() {
  DataFileState& d = g_datafile;
  RunSetup& s = g_setup;
  g_msg.MsgArgs = {0, 0};

  // The name (counted before anything is written) and the file under its
  // temporary name.
  set_key(d.DataFileName, snap::snapshot_name(3));
  const std::string name(tio::rtrim(d.DataFileName));
  const std::string temp = name + ".tmp";
  // The snapshot opens on the unit above the output files, which a run
  // with many channels keeps open in numbers beyond the nesting depth that
  // the data-file readers allow (that depth guards only nested reads).
  d.DataUnit += 1;
  const int32 U = d.DataUnit;
  if (name.empty() || !tio::open_unit(U, temp, tio::OpenStatus::Replace)) {
    COMP_MESSAGE(0, 0, 2, 1, "KORVA: Error while opening file: " + name);
    d.DataUnit -= 1;
    ABNORMAL_END("OPENFILE1", 0);
  }

  try {
    write_blocks(U);
    tio::flush_unit(U);
    if (tio::unit_write_failed(U)) snap::SnapWriter(U, "WRITESNP", kWriteFail).fail();
  } catch (...) {
    // Nothing of a failed snapshot is left: the temporary file goes, a
    // snapshot of the same name written before stays as it was.
    tio::close_unit(U, true);
    if (d.DataUnit == U) d.DataUnit -= 1;
    throw;
  }
  tio::close_unit(U);
  d.DataUnit -= 1;
  if (std::rename(temp.c_str(), name.c_str()) != 0) {
    std::remove(temp.c_str());
    COMP_MESSAGE(0, 0, 2, 1, kWriteFail);
    ABNORMAL_END("WRITESNP", 0);
  }

  if (!s.ManualSnapshot) s.SnapshotTime += s.SnapshotInterval;
  tio::write_formatted(g_run.MsgUnit, "('Snapshot: Time: ',G15.8,'  File: ',A34)",
                       {g_run.TIME, tio::pad(d.DataFileName, 34)});
}

}  // namespace korva
