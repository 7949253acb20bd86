// The snapshot reader and the map update that a snapshot can request.
#include <algorithm>
#include <cmath>
#include <string>

#include "input/data_files.hpp"
#include "input/dimensions.hpp"
#include "input/map_sections.hpp"
#include "input/map_state.hpp"
#include "input/parameters.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "input/snapshot_io.hpp"
#include "network/mna_tables.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace tio = korva::textio;
using tio::FreeLine;
using tio::IoResult;

namespace {

int32& NDUSED(int n) { return g_dims.NDUSED[static_cast<std::size_t>(n)]; }

[[noreturn]] void update_fail(const char* text, int32 mode) {
  COMP_MESSAGE(0, 0, 2, 1, text);
  ABNORMAL_END("UPDATE_MAP", mode);
}

[[noreturn]] void incompatible() {
  COMP_MESSAGE(0, 0, 2, 3, "Snapshot file is incompatible. ");
  COMP_MESSAGE(0, 0, 2, 0, "This may be due to modifications done to the project or the definition");
  COMP_MESSAGE(0, 0, 2, -1, " of a component in the project after the Snapshot file created.");
  ABNORMAL_END("UPDATE_MAP", 0);
}

// One record of the map file as a 72-character text.
std::string map_record() {
  std::string rec;
  const IoResult res = tio::read_record(g_datafile.DataUnit, rec, kRecordWidth);
  if (res == IoResult::End) update_fail("Unexpected End_Of_File", 1);
  if (res == IoResult::Error) update_fail("Error while reading data from line:", 1);
  g_datafile.DataLineText = rec;
  return rec;
}

template <typename T>
T value_after_equals(const std::string& rec) {
  const std::string vt = AFTEREQUALS(rec);
  if (tio::rtrim(vt).empty()) update_fail("Unexpected End_Of_File", 1);
  tio::ListReader r = tio::ListReader::from_text(vt);
  T v{};
  const IoResult res = r.read(v);
  if (res == IoResult::End) update_fail("Unexpected End_Of_File", 1);
  if (res == IoResult::Error) update_fail("Error while reading data from line:", 1);
  return v;
}

// A channel list of the map file: its count and its entries in one read.
void channel_list(int32& count, RtArray<int32>& list) {
  tio::ListReader r(g_datafile.DataUnit);
  int32 m = 0;
  IoResult res = r.read(m);
  if (res == IoResult::Ok && (m < 0 || m > (list.allocated() ? list.extent(1) : 0))) incompatible();
  for (int32 k = 1; k <= m && res == IoResult::Ok; ++k) res = r.read(list(k));
  if (res == IoResult::Ok) res = r.finish();
  if (res == IoResult::End) update_fail("Unexpected End_Of_File", 1);
  if (res == IoResult::Error) update_fail("Error while reading data from line:", 1);
  count = m;
}

// The header's time, step count and time step must agree: the snapshot was
// taken at TIME = SNAP_IIISNP x TIME_STEP (both written with 16 digits, so a
// sound file agrees far within the tolerance, while one step more or less
// lies far outside it). A file that fails would restart the output at a wrong
// time or run on with a wrong step.
void check_snapshot_time() {
  const RunControl& run = g_run;
  const f64 expected = static_cast<f64>(run.SNAP_IIISNP) * run.DELT;
  const f64 scale = std::max(std::fabs(run.TIME), run.DELT);
  if (std::fabs(run.TIME - expected) <= 1e-9 * scale) return;
  auto real_text = [](f64 v) {
    std::string t = tio::fmt_G(v, 24, 16, 3);
    t.erase(0, t.find_first_not_of(' '));
    return std::string(tio::rtrim(t));
  };
  const std::string file(tio::rtrim(g_setup.FileNameTable[kSlotStartFile]));
  COMP_MESSAGE(0, 0, 2, 5, "KORVA: Snapshot file " + file + " is inconsistent:");
  COMP_MESSAGE(0, 0, 2, 0, " SNAP_TIME = " + real_text(run.TIME) + ",");
  COMP_MESSAGE(0, 0, 2, 0,
               " SNAP_IIISNP = " + std::to_string(run.SNAP_IIISNP) + ", TIME_STEP = " + real_text(run.DELT) + ",");
  COMP_MESSAGE(0, 0, 2, 0, " but SNAP_IIISNP x TIME_STEP = " + real_text(expected) + ".");
  COMP_MESSAGE(0, 0, 2, -1, "The snapshot's time must be its step count times its time step.");
  CLOSEFILE();
  ABNORMAL_END("READSNP", 1);
}

// The first record's TIME and DELT are those of the parameter block: the
// set-up takes the start time from the first record, the run its state
// from the blocks, so a file whose two disagree (a header of one run on the
// blocks of another, or moved) would start at one time with the states of
// another.
void check_header_time(f64 time, f64 delt) {
  const RunControl& run = g_run;
  const f64 scale = std::max(std::fabs(run.TIME), run.DELT);
  if (std::fabs(time - run.TIME) <= 1e-9 * scale && std::fabs(delt - run.DELT) <= 1e-9 * run.DELT) return;
  auto real_text = [](f64 v) {
    std::string t = tio::fmt_G(v, 24, 16, 3);
    t.erase(0, t.find_first_not_of(' '));
    return std::string(tio::rtrim(t));
  };
  const std::string file(tio::rtrim(g_setup.FileNameTable[kSlotStartFile]));
  COMP_MESSAGE(0, 0, 2, 6, "KORVA: Snapshot file " + file + " is inconsistent:");
  COMP_MESSAGE(0, 0, 2, 0, " its first record gives TIME = " + real_text(time) + ",");
  COMP_MESSAGE(0, 0, 2, 0, "  DELT = " + real_text(delt) + ",");
  COMP_MESSAGE(0, 0, 2, 0, " its parameters SNAP_TIME = " + real_text(run.TIME) + ",");
  COMP_MESSAGE(0, 0, 2, 0, "  TIME_STEP = " + real_text(run.DELT) + ".");
  COMP_MESSAGE(0, 0, 2, -1, "The first record must give the snapshot's time and time step.");
  CLOSEFILE();
  ABNORMAL_END("READSNP", 1);
}

}  // namespace

void UPDATE_MAP() {
  DataFileState& d = g_datafile;
  RunSetup& s = g_setup;
  RunControl& run = g_run;
  g_msg.MsgArgs = {0, 0};

  RDCMNT();
  if (!key_is(d.DataSectionKey, "MAP_UPDATE:")) update_fail("Unexpected End_Of_File", 1);
  // The name record, read as the one 34-character text it is (it may be
  // blank when the writing run never had a map file).
  {
    std::string rec;
    const IoResult res = tio::read_record(d.DataUnit, rec);
    if (res == IoResult::End) update_fail("Unexpected End_Of_File", 1);
    if (res == IoResult::Error) update_fail("Error while reading data from line:", 1);
    d.DataLineText = tio::pad(rec, kRecordWidth);
    set_file_slot(kSlotSnapMap, rec.size() > 1 ? std::string_view(rec).substr(1) : std::string_view());
  }
  const std::string name(tio::rtrim(s.FileNameTable[kSlotSnapMap]));
  if (name.empty() || !tio::open_unit(d.DataUnit + 1, name, tio::OpenStatus::Old)) {
    COMP_WARNING(0, 0, 2, "Specified Mapfile not found: " + name);
    COMP_WARNING(0, 0, -1, ". Continuing with original parameters.");
    return;
  }
  d.DataUnit += 1;
  if (!tio::unit_is_regular_file(d.DataUnit)) {
    CLOSEFILE();
    update_fail(("KORVA: Map file named in the snapshot is not a regular file: " + name).c_str(), 0);
  }

  set_key(d.DataSectionKey, "DIMENSIONS:");
  GOTOSECTION();
  RDCMNT();
  struct Compared {
    const char* key;
    int n;
  };
  static constexpr Compared kCompared[] = {{"NODES", 1}, {"SUBSYS", 2},  {"BRANCHES", 15}, {"NNODES", 21},
                                           {"STOL", 23}, {"STOI", 24},   {"STOF", 25},     {"STOC", 26}};
  while (key_is(d.DataSectionKey, "DIMENSIONS:")) {
    const std::string rec = map_record();
    const std::string key = FIRSTWORD(rec);
    const int32 v = value_after_equals<int>(rec);
    if (key_is(key, "PGBS")) {
      run.NumPgbNames = v;
      if (run.RunIndex == 1 && v != NDUSED(13)) {
        NDUSED(13) = v;
        REALLOC_PGB(10 * (std::max(v, 1) / 10) + 10);
        for (int32 k = 1; k <= v; ++k) {
          g_nodes.PGB(k) = 0.0;
          g_nodes.PGBNAME(k).set_default();
        }
      }
    } else {
      for (const Compared& c : kCompared)
        if (key_is(key, c.key) && v != NDUSED(c.n)) incompatible();
    }
    RDCMNT();
  }

  RDCMNT();
  while (key_is(d.DataSectionKey, "PARAMETERS:")) {
    const std::string rec = map_record();
    const std::string key = FIRSTWORD(rec);
    const std::string vt = AFTEREQUALS(rec);
    if (key_is(key, "PRINT_STEP")) {
      if (!tio::rtrim(vt).empty()) {
        const f64 x = value_after_equals<f64>(rec);
        run.PRINT = std::max(x, run.DELT);
      }
    } else if (key_is(key, "PRINT_DIMENSIONS")) {
      if (key_is(FIRSTWORD(vt), "YES")) g_params.PRINT_DIMENSIONS = true;
    }
    RDCMNT();
  }

  if (run.NumPgbNames == 0) {
    CLOSEFILE();
    return;
  }
  for (;;) {
    RDCMNT();
    if (key_is(d.DataSectionKey, "MPGBS:")) {
      channel_list(run.NumMpgbs, g_nodes.MPGBS);
    } else if (key_is(d.DataSectionKey, "IPGBS:")) {
      channel_list(g_map.NumIPGBS, g_nodes.IPGBS);
    } else if (key_is(d.DataSectionKey, "PGBList:")) {
      const int32 p = run.NumPgbNames;
      // A later run keeps the channel arrays of the first: more channels
      // than they hold cannot be taken.
      if (p < 0 || p > (g_nodes.PGBNAME.allocated() ? g_nodes.PGBNAME.extent(1) : 0)) incompatible();
      for (int32 k = 1; k <= p; ++k) {
        std::string rec;
        const IoResult res = tio::read_record(d.DataUnit, rec, 200);
        if (res == IoResult::End) update_fail("Unexpected End_Of_File", 1);
        if (res == IoResult::Error) update_fail("Error while reading data from line:", 1);
        ChannelRecord& c = g_nodes.PGBNAME(k);
        c.name.set(std::string_view(rec).substr(0, 80));
        c.text1.set(std::string_view(rec).substr(80, 40));
        c.text2.set(std::string_view(rec).substr(120, 40));
        c.text3.set(std::string_view(rec).substr(160, 40));
      }
      CLOSEFILE();
      return;
    } else {
      GOTONEXTKEY();
    }
  }
}

void READSNP() {
  DataFileState& d = g_datafile;
  RunSetup& s = g_setup;
  RunControl& run = g_run;
  g_msg.MsgArgs = {0, 0};
  // The file being read is the snapshot: the closing report's "Input file:"
  // and a mode-2 abort report's "Map/snap file name:" show it.
  s.FileNameTable[kSlotMapFile] = s.FileNameTable[kSlotStartFile];
  if (run.FirstRun) FreeLine().text("Reading data for snap file: ").text(s.FileNameTable[kSlotStartFile]).write();

  SNAPFILE(1);
  const int32 U = d.DataUnit;
  snap::SnapReader r(U, "READSNP");

  // Header: the comment, then version, TIME and DELT.
  f64 header_time = 0.0, header_delt = 0.0;
  RDCMNT();
  {
    tio::ListReader lr(U);
    f64 version = 0.0;
    auto unreadable = [](IoResult res) {
      COMP_MESSAGE(0, 0, 2, 1,
                   res == IoResult::End ? "KORVA: Unexpected end of file while reading snapfile"
                                        : "KORVA: Error while reading snap file");
      CLOSEFILE();
      ABNORMAL_END("READSNP", 1);
    };
    IoResult res = lr.read(version);
    if (res != IoResult::Ok) unreadable(res);
    // A file of another format version cannot be read item for item.
    if (std::fabs(version - s.SolverVersion) > 1e-6) {
      std::string v(tio::rtrim(tio::fmt_G(version, 12, 5)));
      v.erase(0, v.find_first_not_of(' '));
      COMP_MESSAGE(0, 0, 2, 1, "KORVA: Snapshot of another version of KORVA: " + v);
      CLOSEFILE();
      ABNORMAL_END("READSNP", 1);
    }
    // The time and time step that follow it, checked against the
    // parameter block below.
    res = lr.read(header_time);
    if (res == IoResult::Ok) res = lr.read(header_delt);
    if (res == IoResult::Ok) res = lr.finish();
    if (res != IoResult::Ok) unreadable(res);
  }

  RDDIM();
  RESET_RUN();
  RDPARM();
  check_snapshot_time();
  check_header_time(header_time, header_delt);
  g_map.NumTransformers = NDUSED(4);
  g_linecount.ModalLineCount = NDUSED(6);
  g_linecount.TotalLineCount = NDUSED(58);
  READSSDIM();
  {
    int32 status = 0;
    ALLOCATION(g_dims.ND[2], g_ssmat.SubsysDim, status);
  }
  READSTORS();
  READMAP();
  MNA_ALLOC_SNP();
  run.SnapChannelCount = run.NumPgbNames;

  UPDATE_MAP();
  if (d.DataUnit != U) r.corrupt("map update left its file open");

  // The network state first: the check against the map compares the
  // subsystems' branch counts too.
  if (g_map.NumSubsystems != 0) snap::read_network(r);
  CHECK_SNAPSHOT_MAP();
  if (g_map.NumSubsystems == 0) {
    CLOSEFILE();
    return;
  }
  snap::read_lines(r);
  snap::read_harmonics(r);
  CLOSEFILE();
}

}  // namespace korva
