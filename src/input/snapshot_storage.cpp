// Storage and map sections of a snapshot: the storage arrays, DSX and PGB;
// the node map, subsystem map, wireless tables, control arrays, channel
// lists and records, and the ideal-branch tables.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "input/snapshot_io.hpp"
#include "network/mna_tables.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/pointers.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace tio = korva::textio;
using snap::SnapReader;
using snap::SnapWriter;

namespace {

// Writes and reads back the storage arrays and the map part of a snapshot as text records. One
// table of sections drives both directions for the storage arrays, while the map part relies on
// WRITEMAP and READMAP naming the same items in the same order. The counts in g_dims.NDUSED must
// be set before either reader runs, since they decide which sections are expected and how long
// they are. READSTORS leaves the unit in front of the map, where READMAP goes on.
enum class Kind { L, I, R, C };

struct StorSection {
  const char* header;
  int nd;         // NDUSED entry of the count
  Kind kind;
  int32* ptr;     // running pointer set by the reader (null: none)
  int add;        // pointer = n + add
  void* array;    // RtArray<logical|int32|f64|c64>
};

// The order of the rows is the order of the sections in the file, so moving a row changes the
// format. With add 0 the pointer equals the count, with add 1 it is one past it: 12 values in
// STORL give NSTORL = 13.
std::vector<StorSection> stor_sections() {
  StoragePointers& p = g_ptrs;
  return {
      {"!STOL:", 23, Kind::L, &p.NSTOL, 0, &g_case.STOL},
      {"!STOI:", 24, Kind::I, &p.NSTOI, 0, &g_case.STOI},
      {"!STOF:", 25, Kind::R, &p.NSTOF, 0, &g_case.STOF},
      {"!STOC:", 26, Kind::C, &p.NSTOC, 0, &g_case.STOC},
      {"!DSX:", 18, Kind::R, nullptr, 0, &g_case.DSX},
      {"!STOR:", 10, Kind::R, &p.NEXC, 0, &g_nodes.STOR},
      {"!STORL:", 27, Kind::L, &p.NSTORL, 1, &g_stor.STORL},
      {"!STORI:", 28, Kind::I, &p.NSTORI, 1, &g_stor.STORI},
      {"!STORF:", 29, Kind::R, &p.NSTORF, 1, &g_stor.STORF},
      {"!STORC:", 30, Kind::C, &p.NSTORC, 1, &g_stor.STORC},
      {"!RTCL:", 61, Kind::L, &p.NRTCL, 1, &g_stor.RTCL},
      {"!RTCI:", 62, Kind::I, &p.NRTCI, 1, &g_stor.RTCI},
      {"!RTCF:", 63, Kind::R, &p.NRTCF, 1, &g_stor.RTCF},
      {"!RTCC:", 64, Kind::C, &p.NRTCC, 1, &g_stor.RTCC},
      {"!STXFRL:", 51, Kind::L, &p.NSTXFRL, 1, &g_stor.STXFRL},
      {"!STXFRI:", 52, Kind::I, &p.NSTXFRI, 1, &g_stor.STXFRI},
      {"!STXFRF:", 59, Kind::R, &p.NSTXFRF, 1, &g_stor.STXFRF},
      {"!STXFRC:", 60, Kind::C, &p.NSTXFRC, 1, &g_stor.STXFRC},
      {"!PGB:", 13, Kind::R, nullptr, 0, &g_nodes.PGB},
  };
}

RtArray<int32>& ia(void* a) { return *static_cast<RtArray<int32>*>(a); }
RtArray<f64>& ra(void* a) { return *static_cast<RtArray<f64>*>(a); }
RtArray<c64>& ca(void* a) { return *static_cast<RtArray<c64>*>(a); }

// An array that is not allocated counts as extent 0, so its bounds are not asked for.
int32 extent_of(const StorSection& s) {
  switch (s.kind) {
    case Kind::L:
    case Kind::I: return ia(s.array).allocated() ? ia(s.array).extent(1) : 0;
    case Kind::R: return ra(s.array).allocated() ? ra(s.array).extent(1) : 0;
    case Kind::C: return ca(s.array).allocated() ? ca(s.array).extent(1) : 0;
  }
  return 0;
}

void write_values(SnapWriter& w, Kind kind, void* a, int32 n) {
  switch (kind) {
    case Kind::L: w.logicals(n, [&](int32 k) { return is_true(ia(a)(k)); }); break;
    case Kind::I: w.ints(n, [&](int32 k) { return ia(a)(k); }); break;
    case Kind::R: w.reals(n, [&](int32 k) { return ra(a)(k); }); break;
    case Kind::C: w.complexes(n, [&](int32 k) { return ca(a)(k); }); break;
  }
}

// Values are stored through 1-based callbacks, and a logical goes through to_logical into its
// int32 element, the reverse of is_true in write_values. The caller checks or allocates the extent
// first.
void read_values(SnapReader& r, Kind kind, void* a, int32 n, const char* section) {
  switch (kind) {
    case Kind::L: r.section_values<bool>(n, [&](int32 k, bool v) { ia(a)(k) = to_logical(v); }, section); break;
    case Kind::I: r.section_values<int>(n, [&](int32 k, int v) { ia(a)(k) = v; }, section); break;
    case Kind::R: r.section_values<f64>(n, [&](int32 k, f64 v) { ra(a)(k) = v; }, section); break;
    case Kind::C: r.section_values<c64>(n, [&](int32 k, const c64& v) { ca(a)(k) = v; }, section); break;
  }
}

int32 NDUSED(int n) { return g_dims.NDUSED[static_cast<std::size_t>(n)]; }

// The count that a header record repeats (its second word).
bool header_count(long long& n) {
  // The count is taken from DataLineText, so the header must be the record held there: "!STOR: 40"
  // gives n = 40. The result is false when the second word is no integer.
  const std::string w = SECONDWORD(g_datafile.DataLineText);
  return tio::parse_int(tio::rtrim(w), n);
}

}  // namespace

// ---------------------------------------------------------------- stors ---

void WRITESTORS() {
  SnapWriter w(g_datafile.DataUnit, "WRITESTORS", "Error occurred while writing STORs to file");
  w.record("");
  for (const StorSection& s : stor_sections()) {
    const int32 n = NDUSED(s.nd);
    // An empty section leaves no header at all. READSTORS makes the same test on the same count,
    // which keeps the two in step.
    if (n <= 0) continue;
    tio::FreeLine().text(s.header).integer(n).write(w.unit());
    w.check();
    write_values(w, s.kind, s.array, n < extent_of(s) ? n : extent_of(s));
  }
  w.record("");
}

void READSTORS() {
  DataFileState& d = g_datafile;
  SnapReader r(d.DataUnit, "READSTORS", "Unexpected End_Of_File", "Error while reading data from line:");
  const auto sections = stor_sections();
  // Pointers are set for empty sections too, ahead of the loop that skips them: a count of 0 with
  // add 1 gives 1.
  for (const StorSection& s : sections)
    if (s.ptr != nullptr) *s.ptr = NDUSED(s.nd) + s.add;
  g_ptrs.NTXFR = NDUSED(22);

  // The reader of the block before may have passed over the first header
  // already (its last record-reader call); it is then the last record read.
  bool pending = d.DataSectionKey[0] == '!' && key_is(FIRSTWORD(d.DataLineText), d.DataSectionKey);
  for (const StorSection& s : sections) {
    const int32 n = NDUSED(s.nd);
    if (s.nd == 18) continue;  // DSX is found by its header (its size is no dimension key)
    if (n <= 0) continue;
    // With pending set, the header is already the current record, and another RDCMNT would move
    // past it. This can hold for the first section read alone.
    if (!pending) RDCMNT();
    pending = false;
    // The writer puts DSX between STOC and STOR, so it turns up in front of whichever later
    // section is the next with values. If STOR is empty and STORL is not, it is met in the STORL
    // turn.
    if (key_is(d.DataSectionKey, "!DSX:")) {
      // The design environment's set-up values of the writing run.
      long long m = 0;
      if (!header_count(m) || m < 0) r.read_error();
      // The array is replaced when it is missing or too short; a longer one is kept, and m values
      // are filled.
      if (!g_case.DSX.allocated() || g_case.DSX.extent(1) < m) g_case.DSX.allocate(static_cast<int32>(m));
      // NDUSED() in this file returns a copy, so the count is set in g_dims itself. WRITESTORS
      // takes it from there for a later snapshot.
      g_dims.NDUSED[18] = static_cast<int32>(m);
      read_values(r, Kind::R, &g_case.DSX, static_cast<int32>(m), "!DSX:");
      // Moves on to the header of section s, which the check below expects as the current record.
      RDCMNT();
    }
    // Name and count must both agree with the dimensions: "!STOR: 40" is refused when NDUSED(10)
    // is 41, because every later value would otherwise be read out of place.
    long long hn = 0;
    if (!key_is(d.DataSectionKey, s.header) || !header_count(hn) || hn != n)
      r.corrupt("storage section " + std::string(s.header) + " with " + std::to_string(n) + " values expected");
    r.count_fits(s.header, n, extent_of(s));
    read_values(r, s.kind, s.array, n, s.header);
  }
  // DSX after the last section read (no STOR.. PGB values follow it).
  for (;;) {
    std::string rec;
    if (tio::read_record(d.DataUnit, rec) != tio::IoResult::Ok) break;  // the map reader reports it
    // Blank records, such as the closing one of WRITESTORS, are passed over in the search for DSX.
    if (tio::rtrim(rec).empty()) continue;
    if (!key_is(FIRSTWORD(rec), "!DSX:")) {
      // The record belongs to the map, so it is put back for READMAP to read.
      tio::backspace_unit(d.DataUnit);
      break;
    }
    // This record was read directly, not through RDCMNT, so DataLineText must be set by hand
    // before header_count looks at it.
    d.DataLineText = text72(rec);
    long long m = 0;
    if (!header_count(m) || m < 0) r.read_error();
    if (!g_case.DSX.allocated() || g_case.DSX.extent(1) < m) g_case.DSX.allocate(static_cast<int32>(m));
    g_dims.NDUSED[18] = static_cast<int32>(m);
    read_values(r, Kind::R, &g_case.DSX, static_cast<int32>(m), "!DSX:");
    break;
  }
}

// ------------------------------------------------------------------ map ---

void WRITEMAP() {
  SnapWriter w(g_datafile.DataUnit, "WRITEMAP", "Error occurred while writing Node Map to file");
  auto ints = [&](RtArray<int32>& a, int32 n) { w.ints(n, [&](int32 k) { return a(k); }); };
  auto reals = [&](RtArray<f64>& a, int32 n) { w.reals(n, [&](int32 k) { return a(k); }); };
  w.label("! MAP ");
  ints(g_case.MAP, NDUSED(21));
  ints(g_case.SUBS, NDUSED(7));
  reals(g_stor.TX, NDUSED(37));
  ints(g_stor.TXRX, NDUSED(38));
  reals(g_case.CX, NDUSED(16));
  ints(g_case.CXMAP, NDUSED(17));

  auto list = [&](const char* header, int32 m, RtArray<int32>& a) {
    tio::FreeLine().text(header).integer(m).write(w.unit());
    w.check();
    // The count is written again as the first value of the list: for m = 3 the four values are 3,
    // a(1), a(2), a(3). READMAP takes this second count, having passed over the header.
    w.ints(m + 1, [&](int32 k) { return k == 1 ? m : a(k - 1); });
  };
  list("! MPGBS: ", g_run.NumMpgbs, g_nodes.MPGBS);
  list("! IPGBS: ", g_map.NumIPGBS, g_nodes.IPGBS);

  const int32 p = g_run.NumPgbNames;
  tio::FreeLine().text("! PGBNAME: ").integer(p).write(w.unit());
  w.check();
  for (int32 k = 1; k <= p; ++k) {
    const ChannelRecord& c = g_nodes.PGBNAME(k);
    std::string rec;
    rec.reserve(200);
    // The four texts are joined without separators and cut apart again at columns 80, 120 and 160,
    // so each view must keep its full width. Trailing blanks are dropped and padded back on
    // reading.
    rec.append(c.name.view()).append(c.text1.view()).append(c.text2.view()).append(c.text3.view());
    w.raw(tio::rtrim(rec));
  }

  // READMAP tests the same flag before it looks for this block, so the flag must have the same
  // value in the reading run.
  if (g_params.USE_MANA) {
    MnaGroup& m = g_mna;
    const int32 nss = g_dims.ND[2];
    w.label("! MNA: ");
    tio::FreeLine().integer(m.MnaDim).integer(m.SparsityLength).write(w.unit());
    ints(m.IdealBrCount, nss);
    ints(m.MnaOrder, nss);
    ints(m.IdealBrFirst, nss);
    ints(m.IdealBrLast, nss);
    const int32 rows = g_mnactl.NMANA;
    const int32 q = NDUSED(72);
    tio::FreeLine().integer(rows).write(w.unit());
    tio::FreeLine().integer(q).write(w.unit());
    // Each row takes five records: kind, subsystem, nodes, five reals and five integers. READMAP
    // repeats this sequence and the field order within it.
    for (int32 i = 1; i <= rows; ++i) {
      const IdealBrRow& b = m.IdealBrTable(i);
      tio::FreeLine().integer(b.Kind).write(w.unit());
      tio::FreeLine().integer(b.Subsystem).write(w.unit());
      tio::FreeLine f3;
      for (int32 v : b.Nodes) f3.integer(v);
      f3.write(w.unit());
      tio::FreeLine().real(b.Value).real(b.Param1).real(b.Param2).real(b.Reserved2[0]).real(b.Reserved2[1]).write(
          w.unit());
      tio::FreeLine().integer(b.SrcBranch).integer(b.StoreCurrent).integer(b.SwBranch).integer(b.SwAux).integer(
          b.Reserved1).write(w.unit());
    }
    // Of each record just the Row field is saved.
    for (int32 k = 1; k <= q; ++k) tio::FreeLine().integer(m.ManaRecords(k).Row).write(w.unit());
  }
  w.check();
}

void READMAP() {
  DataFileState& d = g_datafile;
  SnapReader r(d.DataUnit, "READMAP", "Unexpected End_Of_File", "Error while reading map info from line:");
  g_ptrs.NCX = NDUSED(16);
  g_ptrs.NNODE = NDUSED(21);
  g_ptrs.NSUBS = NDUSED(7);

  // The skip passes over the empty records of arrays without entries that
  // follow "! MAP " directly; such an array then takes no record of its own.
  RDCMNT();
  bool just_skipped = true;
  auto fits = [&](const char* what, int32 n, int32 extent) { r.count_fits(what, n, extent); };
  auto ints = [&](const char* what, RtArray<int32>& a, int32 n) {
    // For example, with no MAP entries and four SUBS entries, the blank MAP record went with the
    // skip, so nothing is read for MAP. Once an array has been read, an empty one has its own
    // record again and must consume it.
    if (n <= 0 && just_skipped) return;
    fits(what, n, a.allocated() ? a.extent(1) : 0);
    r.values<int>(n, [&](int32 k, int v) { a(k) = v; });
    just_skipped = false;
  };
  auto reals = [&](const char* what, RtArray<f64>& a, int32 n) {
    if (n <= 0 && just_skipped) return;
    fits(what, n, a.allocated() ? a.extent(1) : 0);
    r.values<f64>(n, [&](int32 k, f64 v) { a(k) = v; });
    just_skipped = false;
  };
  ints("MAP", g_case.MAP, NDUSED(21));
  ints("SUBS", g_case.SUBS, NDUSED(7));
  reals("TX", g_stor.TX, NDUSED(37));
  ints("TXRX", g_stor.TXRX, NDUSED(38));
  reals("CX", g_case.CX, NDUSED(16));
  // The control values are held to the bound the map file's are: one
  // beyond it is no quantity a control can take.
  for (int32 k = 1; k <= NDUSED(16); ++k) {
    const f64 v = g_case.CX(k);
    // Written as "below the bound passes", the test also stops a NaN, for which every such
    // comparison is false.
    if (std::fabs(v) < 1e99) continue;
    char t[32];
    std::snprintf(t, sizeof t, "%.16g", v);
    COMP_MESSAGE(0, 0, 2, 2, "KORVA: Snapshot file " + std::string(tio::rtrim(g_setup.FileNameTable[kSlotStartFile])) + ":");
    COMP_MESSAGE(0, 0, 2, -1, " control value " + std::to_string(k) + " is " + t + ", beyond +-1e99");
    ABNORMAL_END("READMAP", 1);
  }
  ints("CXMAP", g_case.CXMAP, NDUSED(17));

  auto list = [&](const char* what, int32& count, RtArray<int32>& a) {
    RDCMNT();
    // One list reader takes the count and the entries together, since they were written as one
    // list.
    tio::ListReader lr(d.DataUnit);
    int32 m = 0;
    tio::IoResult res = lr.read(m);
    if (res == tio::IoResult::Ok) {
      fits(what, m, a.allocated() ? a.extent(1) : 0);
      for (int32 k = 1; k <= m && res == tio::IoResult::Ok; ++k) res = lr.read(a(k));
    }
    if (res == tio::IoResult::Ok) res = lr.finish();
    if (res == tio::IoResult::End) r.end_of_file();
    if (res == tio::IoResult::Error) r.read_error();
    // The caller's count is set last, after the entries have been stored.
    count = m;
  };
  list("MPGBS count", g_run.NumMpgbs, g_nodes.MPGBS);
  list("IPGBS count", g_map.NumIPGBS, g_nodes.IPGBS);

  // The channel records follow their header directly; they are read as the
  // records they are, so that a record that looks like a comment or a key
  // (or an empty one) keeps its place.
  // Their count is the one the header repeats: the writing run's channel
  // count, which a map update may have made differ from its PGBS dimension.
  int32 p = g_run.NumPgbNames;
  {
    const std::string h = r.record();
    if (!key_is(FIRSTWORD(h), "!") || !key_is(SECONDWORD(h), "PGBNAME:")) r.read_error();
    // The eight characters of "PGBNAME:" are stepped over, so "! PGBNAME: 12" leaves 12 to be
    // read.
    tio::ListReader hr = tio::ListReader::from_text(h.substr(h.find("PGBNAME:") + 8));
    if (hr.read(p) != tio::IoResult::Ok) r.read_error();
    // READSNP copies this count to SnapChannelCount before UPDATE_MAP may change it.
    g_run.NumPgbNames = p;
  }
  if (p > 0) {
    fits("PGBNAME count", p, g_nodes.PGBNAME.allocated() ? g_nodes.PGBNAME.extent(1) : 0);
    for (int32 k = 1; k <= p; ++k) {
      // The padding is needed for the cuts below: substr throws when its start lies beyond the end
      // of a short record.
      const std::string rec = tio::pad(r.record(), 200);
      ChannelRecord& c = g_nodes.PGBNAME(k);
      c.name.set(std::string_view(rec).substr(0, 80));
      c.text1.set(std::string_view(rec).substr(80, 40));
      c.text2.set(std::string_view(rec).substr(120, 40));
      c.text3.set(std::string_view(rec).substr(160, 40));
    }
  }

  if (g_params.USE_MANA) {
    MnaGroup& m = g_mna;
    const int32 nss = g_dims.ND[2];
    RDCMNT();
    r.two<int>(m.MnaDim, m.SparsityLength);
    auto per_ss = [&](RtArray<int32>& a) {
      fits("subsystem list", nss, a.allocated() ? a.extent(1) : 0);
      r.values<int>(nss, [&](int32 k, int v) { a(k) = v; });
    };
    per_ss(m.IdealBrCount);
    per_ss(m.MnaOrder);
    per_ss(m.IdealBrFirst);
    per_ss(m.IdealBrLast);
    const int32 rows = r.one<int>();
    fits("ideal-branch rows", rows, m.IdealBrTable.allocated() ? m.IdealBrTable.extent(1) : 0);
    const int32 q = r.one<int>();
    fits("MANA records", q, m.ManaRecords.allocated() ? m.ManaRecords.extent(1) : 0);
    // Set after the row count has been compared with the table's extent.
    g_mnactl.NMANA = rows;
    for (int32 i = 1; i <= rows; ++i) {
      IdealBrRow& b = m.IdealBrTable(i);
      b.Kind = r.one<int>();
      b.Subsystem = r.one<int>();
      // The callback counts from 1 and Nodes from 0, so k = 10 fills Nodes[9].
      r.values<int>(10, [&](int32 k, int v) { b.Nodes[k - 1] = v; });
      // The pointer list must keep the order in which WRITEMAP writes the five reals; the same
      // goes for the integers that follow.
      r.values<f64>(5, [&](int32 k, f64 v) {
        f64* t[5] = {&b.Value, &b.Param1, &b.Param2, &b.Reserved2[0], &b.Reserved2[1]};
        *t[k - 1] = v;
      });
      r.values<int>(5, [&](int32 k, int v) {
        int32* t[5] = {&b.SrcBranch, &b.StoreCurrent, &b.SwBranch, &b.SwAux, &b.Reserved1};
        *t[k - 1] = v;
      });
    }
    for (int32 k = 1; k <= q; ++k) m.ManaRecords(k).Row = r.one<int>();
    m.NumManaRecords = q;
  }
}

}  // namespace korva
