// The line and cable data reader: the entries of the "TLINES:" and
// "GLOBAL_TLINES:" sections and the line-constants files they name. Each
// entry is read, checked against the network and the dimensions, set up by
// its model (Bergeron here) and stamped into the node conductance matrices
// of its end subsystems before the next entry is read.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "input/data_files.hpp"
#include "input/map_sections.hpp"
#include "input/map_state.hpp"
#include "lines/line_text.hpp"
#include "lines/lines.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

using namespace lines;
using textio::FreeLine;
using textio::IoResult;

namespace {

int32 ND(int32 n) { return g_dims.ND[static_cast<std::size_t>(n)]; }
int32 ext(const auto& a, int dim = 1) { return a.allocated() ? a.extent(dim) : 0; }
std::string itext(int32 v) { return trim_both(INT2TEXT(v)); }

// The reading state of one entry.
struct Entry {
  bool header = false;     // "HALDO Line Constants" format
  bool file_open = false;  // a line-constants file is open as the data unit
  bool key_taken = false;  // the last RDCMNT took a key line
  int32 N = 0;
  int32 role = 0;
  int32 ss_send = 0;
  int32 ss_recv = 0;
  int32 csc[2][4] = {{1, 0, 1, 0}, {1, 0, 1, 0}};
  std::string rec;
  std::string input_text = std::string(kLineRecord, ' ');
  std::string out_field = std::string(kLineRecord, ' ');
  std::string quoted;
  std::string saved[3];  // DataLineText before records 2, 3 and 4
};

void console_name(const Entry& e) {
  if (e.header) FreeLine().text("Line/Cable Name: ").text(e.quoted).write();
}

[[noreturn]] void invalid_data(const Entry& e) {
  g_datafile.DataLineText = GET_DATALINE();
  console_name(e);
  OUTMSG(37, 0, 0, 0, 0.0, 0.0, "");
  ABNORMAL_END("DSLINT", 0);
}

[[noreturn]] void end_of_file(const Entry& e) {
  console_name(e);
  OUTMSG(4, 0, 0, 0, 0.0, 0.0, "");
  ABNORMAL_END("DSLINT", 0);
}

[[noreturn]] void read_failure(const Entry& e, IoResult res) {
  if (res == IoResult::End) end_of_file(e);
  invalid_data(e);
}

// A component error of several lines, then the end of the run.
[[noreturn]] void error_lines(std::initializer_list<std::string> lines) {
  const int32 n = static_cast<int32>(lines.size());
  int32 k = 0;
  for (const std::string& t : lines) {
    const int32 count = k == 0 ? n : k == n - 1 ? -1 : 0;
    COMP_MESSAGE(0, 0, 2, count, t);
    ++k;
  }
  ABNORMAL_END("DSLINT", 0);
}

void fetch(Entry& e) {
  RDCMNT();
  e.key_taken = !g_datafile.DataLinePending;
}

// A fetch for a record that must be data: a key line there is invalid.
void fetch_data(Entry& e) {
  fetch(e);
  if (e.key_taken) invalid_data(e);
}

std::string read_text(const Entry& e) {
  std::string rec;
  const IoResult res = textio::read_record(g_datafile.DataUnit, rec, kLineRecord);
  if (res != IoResult::Ok) read_failure(e, res);
  return rec;
}

void check_read(const Entry& e, IoResult res) {
  if (res != IoResult::Ok) read_failure(e, res);
}

bool finite(std::initializer_list<f64> v) {
  for (f64 x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// The conductor-count report, then the invalid-data exit.
[[noreturn]] void conductor_count_report(const Entry& e) {
  static const char* const kLines[] = {
      "***********************************",
      "ERROR: DSLINT Transmission Line Data",
      "The number of electrical connections",
      "specified in the HALDO Circuit Data File",
      "does not match the number of conductors",
      "specified in the Line/Cable Constants Sub-Page!",
      " ",
      "Overhead Line Notes:",
      "- Make sure you have the correct number of",
      "  tower components on the Tline sub-page.",
      "- Remember ground wires are eliminated and do",
      "  not have electrical connections.",
      " ",
      "Underground Coax Cable Notes:",
      "- Make sure you have the correct number of",
      "  coax cable components on the Cable sub-page.",
      "- If the last layer in a cable is either a",
      "  sheath or an armour, this layer is eliminated",
      "  and does not have electrical connections.",
      "- If the last layer in a cable is either",
      "  insulator # 2 or 3, this layer is eliminated",
      "  only if you have selected the option entitled",
      "  Ground Last Metallic Layer.",
      "- If a layer is grounded, ensure the",
      "  corresponding connection to the electrical",
      "  circuit is also eliminated.",
  };
  for (const char* t : kLines) FreeLine().text(t).write();
  FreeLine().text("Line/Cable Name: ").text(e.quoted).write();
  FreeLine().text("***********************************").write();
  g_datafile.DataLineText = GET_DATALINE();
  OUTMSG(37, 0, 0, 0, 0.0, 0.0, "");
  ABNORMAL_END("DSLINT", 0);
}

// A port read from the console for an XPL line end.
int32 console_port(const std::string& prompt, const std::string& name) {
  FreeLine().text(prompt).text(name).write();
  textio::ListReader r(textio::kStdIn);
  long long port = 0;
  IoResult res = r.read(port);
  if (res == IoResult::Ok) r.finish();
  if (res != IoResult::Ok || port < 1 || port > 65535) {
    COMP_MESSAGE(0, 0, 2, 1, "KORVA: No port number could be read from the console");
    ABNORMAL_END("DSLINT", 0);
  }
  return static_cast<int32>(port);
}

void set_localhost(int32 k) {
  if (k < 1 || k > ext(g_lines.XplHost))
    error_lines({"Dimension exceeded: There are over " + itext(ext(g_lines.XplHost)), " XPL line ends"});
  g_lines.XplHost(k).set("localhost");
}

// The control-signal slots of both ends must lie inside the sent-signal
// and received-signal arrays, which are copied every step.
void check_signal_slots(const Entry& e, int32 L) {
  const RtArray<int32>& t = g_lines.LineTable;
  const int32 ns = ext(g_case.XplSendSignals);
  const int32 nr = ext(g_case.XplRecvSignals);
  for (int32 f = 6; f <= 12; f += 2) {
    const int32 first = t(L, f);
    const int32 count = t(L, f + 1);
    const int32 limit = (f == 6 || f == 10) ? ns : nr;
    const bool bad = count < 0 || (count > 0 && (first < 1 || static_cast<long long>(first) + count - 1 > limit));
    if (bad)
      error_lines({"Control signal slots of Line/Cable " + e.quoted + " lie outside ",
                   "the dimensions CSCS (" + itext(ns) + ") and CSCR (" + itext(nr) + ")"});
  }
}

// A line end's node n (mapped) must be a node of its subsystem ss; end
// names the end ("sending", "receiving") in the message.
void check_end_node(const Entry& e, int32 n, int32 ss, const char* end) {
  if (n > g_nodes.BusCount(ss)) {
    g_datafile.DataLineText = GET_DATALINE();
    error_lines({std::string("Invalid node number on ") + end + " end of Line/Cable ", e.quoted});
  }
}

// Neither end of a conductor may be ground.
void check_not_grounded(const Entry& e, int32 a, int32 b) {
  if (a <= 0 || b <= 0) {
    g_datafile.DataLineText = GET_DATALINE();
    error_lines({"Invalid node numbers at terminations of Line/Cable ",
                 e.quoted + ". If you want an end of a conducting medium ",
                 "to be grounded, use an ideal branch to ground. Do not ", "ground it directly."});
  }
}

// The header records of an entry (records 2 to 6) and its checks.
void read_header(Entry& e, int32& map_base, int32& subsys_base) {
  LineGroup& g = g_lines;
  LineReaderState& k = g_linread;
  DataFileState& d = g_datafile;

  fetch_data(e);
  e.saved[0] = d.DataLineText;
  {
    textio::ListReader r(d.DataUnit);
    IoResult res = r.read(e.N);
    if (res == IoResult::Ok) res = r.read(e.role);
    if (res == IoResult::Ok) res = r.finish();
    check_read(e, res);
  }
  if (e.role < 0 || e.role > 2) {
    d.DataLineText = e.saved[0];
    invalid_data(e);
  }
  const bool fits = e.N >= 0 && e.N <= ext(g.EndNodesSend) && e.N <= ext(g.EndNodesRecv);
  // Records 3 and 4: the subsystem, the N end nodes and the control-signal
  // quadruple of one end; the nodes only when N fits the node lists.
  auto end_record = [&](int32& ss, RtArray<int32>& nodes, int32* q) {
    textio::ListReader r(d.DataUnit);
    IoResult res = r.read(ss);
    if (fits) {
      for (int32 i = 1; i <= e.N && res == IoResult::Ok; ++i) res = r.read(nodes(i));
      for (int32 j = 0; j < 4 && res == IoResult::Ok; ++j) res = r.read(q[j]);
    }
    if (res == IoResult::Ok) res = r.finish();
    check_read(e, res);
  };
  fetch_data(e);
  e.saved[1] = d.DataLineText;
  end_record(e.ss_send, g.EndNodesSend, e.csc[0]);
  if (e.role == 1 || e.role == 2) {
    int32& ends = e.role == 1 ? k.XplServerEnds : k.XplClientEnds;
    const int32 bound = e.role == 1 ? ext(g.XplServerPort) : ext(g.XplClientPort);
    ++ends;
    if (ends > bound || (e.role == 2 && ends > ext(g.XplClientSS)))
      error_lines({"Dimension exceeded: There are over " + itext(bound),
                   e.role == 1 ? " XPL server lines/cables" : " XPL client lines/cables"});
    e.ss_recv = e.ss_send;
    if (fits)
      for (int32 i = 1; i <= e.N; ++i) g.EndNodesRecv(i) = g.EndNodesSend(i);
  }
  if (e.role == 0) {
    fetch_data(e);
    e.saved[2] = d.DataLineText;
    end_record(e.ss_recv, g.EndNodesRecv, e.csc[1]);
  }
  // Record 5: the input-data text; record 6: the line-constants file.
  fetch_data(e);
  std::string r5 = read_text(e);
  if (begins(r5, "TLINE-INPUT-DATA")) e.input_text = cols(r5, 19, 200) + std::string(18, ' ');
  fetch_data(e);
  e.rec = read_text(e);
  if (begins(e.rec, "TLINE-OUTPUT-DATA")) {
    e.out_field = xpl_instance_name(cols(e.rec, 19, 200) + std::string(18, ' '));
    if (e.role != 2) {
      d.DataFileName = text72(e.out_field.substr(0, kRecordWidth));
      OPENFILE1(1);
      e.file_open = true;
      fetch_data(e);
      e.rec = read_text(e);
    }
    std::size_t p = 183;
    for (std::size_t c = 1; c <= 182; ++c)
      if (e.out_field[c - 1] == '.') {
        p = c;
        break;
      }
    e.quoted = "'" + e.out_field.substr(0, p - 1) + "'";
  }
  // Otherwise record 6 is the model record of data that follow in the map
  // file (no file is opened and none is closed).

  // Checks of the entry.
  if (e.N < 0 || e.N > ND(5) || !fits) {
    d.DataLineText = e.saved[0];
    error_lines({"Dimension exceeded: Line/Cable " + e.quoted + " has more than ", itext(ND(5)) + " conducting mediums"});
  }
  DSLINTSSN(subsys_base, e.ss_send, e.ss_recv);
  // Subsystem 0 passes the mapping of a global section but names no
  // subsystem.
  if (e.ss_send < 1 || e.ss_send > ND(2)) {
    d.DataLineText = e.saved[1];
    error_lines({"Invalid subsystem number on sending end of Line/Cable ", e.quoted});
  }
  if (e.role == 2) g.XplClientSS(k.XplClientEnds) = e.ss_send;
  if (e.ss_recv < 1 || e.ss_recv > ND(2)) {
    d.DataLineText = e.role == 0 ? e.saved[2] : e.saved[1];
    error_lines({"Invalid subsystem number on receiving end of Line/Cable ", e.quoted});
  }
  for (int32 i = 1; i <= e.N; ++i) {
    int32 ns = 0, nr = 0;
    KORVA_NODE(map_base, g.EndNodesSend(i), ns);
    check_end_node(e, ns, e.ss_send, "sending");
    if (e.role == 2 && i <= ext(g.XplClientNode)) g.XplClientNode(i, k.XplClientEnds) = ns;
    KORVA_NODE(map_base, g.EndNodesRecv(i), nr);
    check_end_node(e, nr, e.ss_recv, "receiving");
    check_not_grounded(e, ns, nr);
    g.EndNodesSend(i) = ns;
    g.EndNodesRecv(i) = nr;
  }
}

// Takes the next line number L.
int32 next_line(const Entry& e) {
  LineCableCounters& c = g_linecount;
  if (c.TotalLineCount + 1 > ext(g_lines.LineTable) || c.TotalLineCount + 1 > ext(g_lines.LineName)) {
    g_datafile.DataLineText = GET_DATALINE();
    error_lines({"Dimension exceeded: There are over " + itext(ext(g_lines.LineTable)),
                 " transmission lines/cables and XPL client ends (TLINES-TOTAL)"});
  }
  (void)e;
  return ++c.TotalLineCount;
}

// LineTable fields 4 to 13 and the name of line L.
void fill_row(const Entry& e, int32 L, int32 cscs_offset, int32 cscr_offset) {
  RtArray<int32>& t = g_lines.LineTable;
  t(L, 4) = e.role;
  t(L, 5) = e.N;
  for (int32 end = 0; end < 2; ++end) {
    t(L, 6 + 4 * end) = e.csc[end][0] + cscs_offset;
    t(L, 7 + 4 * end) = e.csc[end][1];
    t(L, 8 + 4 * end) = e.csc[end][2] + cscr_offset;
    t(L, 9 + 4 * end) = e.csc[end][3];
  }
  const std::string base = e.quoted.size() >= 2 ? e.quoted.substr(1, e.quoted.size() - 2) : std::string();
  g_lines.LineName(L).set(base);
  check_signal_slots(e, L);
}

// Room for line k of a group: at most ND(nd) lines, and room entries in
// the group's arrays.
void check_line_count(int32 k, int32 nd, int32 room) {
  if (k > ND(nd) || k > room) {
    g_datafile.DataLineText = GET_DATALINE();
    error_lines({"Dimension exceeded: There are over " + itext(ND(nd)), " transmission lines/cables"});
  }
}

// A line with both ends in this case passes as many signals each way.
void check_transfer_dims(const Entry& e, int32 L) {
  const LineGroup& g = g_lines;
  if (e.role == 0) {
    const RtArray<int32>& t = g.LineTable;
    if (t(L, 7) != t(L, 13) || t(L, 9) != t(L, 11))
      COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1,
                   "Control Signal Transfer Dimension mismatch in line/cable " + g.LineName(L).trimmed());
  }
}

// The port of the XPL server end of line L, asked on the console.
void ask_server_port(int32 L) {
  LineGroup& g = g_lines;
  set_localhost(g_linread.XplServerEnds);
  g.XplServerPort(g_linread.XplServerEnds) = console_port("Enter port number for XPL server ", g.LineName(L).trimmed());
}

// The warnings of a line whose travel time is s < 1 steps and, after the
// last such line, the summary of the shortest travel time: head is its
// first line, next the start of its second (the models space them apart
// differently).
void short_line_report(const Entry& e, f64 s, std::string_view head, std::string_view next) {
  LineCableCounters& c = g_linecount;
  const f64 us = 1e6 * s * g_run.DELT;
  c.ShortestTravelUs = std::min(c.ShortestTravelUs, us);
  c.ShortLineCount -= 1;
  auto g23 = [](f64 v) { return trim_both(textio::fmt_G(v, 23, 16)); };
  COMP_WARNING(0, 0, 2, "Time step is too large for the tline/cable " + e.quoted + ". ");
  COMP_WARNING(0, 0, -1, "Reduce the time step to " + g23(us) + " [us] or less, or Use pi section models.");
  if (c.ShortLineCount == 0) {
    const int32 sev = c.TimeStepAbort ? 2 : 1;
    COMP_MESSAGE(0, 0, sev, 3, head);
    COMP_MESSAGE(0, 0, sev, 0, std::string(next) + g23(c.ShortestTravelUs) + " [us].");
    if (c.TimeStepAbort) {
      COMP_MESSAGE(0, 0, sev, -1, " Aborting due to time step being too large.");
      ABNORMAL_END("DSLINT", 0);
    }
    COMP_MESSAGE(0, 0, sev, -1, " Continuing with travel time(s) adjusted to one time step.");
  }
}

// The short-line step of a mode whose travel time is s < 1 steps.
void short_line(const Entry& e, f64 s) {
  short_line_report(e, s, "For better accuracy, make time step less than",
                    " 1/10th of the shortest travel time which is ");
}

// The option records after a modal line's header: NOINT (delays rounded to
// whole steps) and INFLENGTH (an infinitely long line). Gives whether delays
// are interpolated.
bool read_modal_options(Entry& e, int32 k) {
  LineGroup& g = g_lines;
  DataFileState& d = g_datafile;
  bool interpolate = true;
  for (;;) {
    fetch(e);
    if (e.key_taken) break;
    const std::string rec = read_text(e);
    if (is_noint(rec)) {
      interpolate = false;
    } else if (is_inflength(rec)) {
      g.LineInfLength(k) = -1;
    } else {
      textio::backspace_unit(d.DataUnit);
      break;
    }
  }
  return interpolate;
}

// Room for n more modes and their n x n transformation terms.
void check_mode_room(const Entry& e, int32 n) {
  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  DataFileState& d = g_datafile;
  if (n > 0 && (c.ModeFill + n > ext(g.ModeCondEq) || c.ModeFill + n > ext(g.CondSendNode))) {
    d.DataLineText = GET_DATALINE();
    error_lines({"Dimension exceeded: Line/Cable " + e.quoted + " needs more than ",
                 itext(ext(g.ModeCondEq)) + " modes of all lines (NUMMODES)"});
  }
  if (n > 0 && static_cast<long long>(c.TiFill) + static_cast<long long>(n) * n > ext(g.TiConst)) {
    d.DataLineText = GET_DATALINE();
    error_lines({"Dimension exceeded: Line/Cable " + e.quoted + " needs more than ",
                 itext(ext(g.TiConst)) + " transformation terms of all lines (TRANSFORMS)"});
  }
}

// The travel time of mode m in steps (tau in ms), and its room in the
// travelling-wave buffers.
void set_mode_delay(const Entry& e, int32 k, int32 m, f64 tau, f64 delt, bool interpolate) {
  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  f64 s = 0.001 * tau / delt;
  if (s < 1.0) {
    short_line(e, s);
    s = 1.0;
  }
  if (g.LineInfLength(k) != 0) s = 1.0;
  if (s > 2147483647.0) s = 2147483647.0;
  if (interpolate) {
    g.ModeDelaySteps(m) = static_cast<int32>(std::trunc(s));
    g.ModeDelayFrac(m) = s - g.ModeDelaySteps(m);
  } else {
    g.ModeDelaySteps(m) = static_cast<int32>(std::trunc(s + 0.5));
    g.ModeDelayFrac(m) = 0.0;
  }
  const long long fill = static_cast<long long>(c.TravWaveFill) + g.ModeDelaySteps(m);
  if (fill > ND(31) || fill > ext(g.TlSendWaveBuf)) {
    if (e.header) FreeLine().text("Line/Cable Name: ").text(e.quoted).write();
    OUTMSG(36, g.ModeDelaySteps(m), k, ND(31), 0.0, 0.0, "");
    ABNORMAL_END("DSLINT", 0);
  }
  c.TravWaveFill = static_cast<int32>(fill);
}

// The set-up of Bergeron line k (line number L): header record, keyword
// lines and one record per mode.
void bergeron_setup(Entry& e, int32 k, int32 L, int32& map_base, int32& subsys_base) {
  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  DataFileState& d = g_datafile;
  const f64 delt = g_run.DELT;

  textio::backspace_unit(d.DataUnit);
  int32 n = 0, unused = 0, ssa = 0, ssb = 0;
  f64 flow = 0.0, fhigh = 0.0, len = 0.0, t1 = 0.0, t2 = 0.0;
  {
    textio::ListReader r(d.DataUnit);
    IoResult res = r.read(n);
    if (e.header) {
      for (int32 j = 0; j < 3 && res == IoResult::Ok; ++j) res = r.read(unused);
    } else {
      if (res == IoResult::Ok) res = r.read(unused);
      if (res == IoResult::Ok) res = r.read(ssa);
      if (res == IoResult::Ok) res = r.read(ssb);
    }
    for (f64* v : {&flow, &fhigh, &len, &t1, &t2})
      if (res == IoResult::Ok) res = r.read(*v);
    if (res == IoResult::Ok) res = r.finish();
    check_read(e, res);
  }
  if (!e.header) {
    DSLINTSSN(subsys_base, ssa, ssb);
    g.ModalSendSS(k) = ssa;
    g.ModalRecvSS(k) = ssb;
    g.ModalCondCount(k) = n;
    g.LineTable(L, 5) = n;
  } else if (n != g.ModalCondCount(k)) {
    conductor_count_report(e);
  }
  // Frequencies whose geometric mean has no logarithm are no data either.
  if (!finite({flow, fhigh, len, t1, t2}) || fhigh < -0.5 || (fhigh < 0.0 && flow < fhigh)) invalid_data(e);

  const bool interpolate = read_modal_options(e, k);

  const int32 ss_send = g.ModalSendSS(k);
  const int32 ss_recv = g.ModalRecvSS(k);
  if (n > ND(5)) {
    d.DataLineText = GET_DATALINE();
    error_lines({"Dimension exceeded: Line/Cable " + e.quoted + " has more than ", itext(ND(5)) + " conducting mediums"});
  }
  if (ss_send < 1 || ss_send > ND(2)) {
    d.DataLineText = GET_DATALINE();
    error_lines({"Invalid subsystem number on sending end of Line/Cable ", e.quoted});
  }
  if (ss_recv < 1 || ss_recv > ND(2)) {
    d.DataLineText = GET_DATALINE();
    error_lines({"Invalid subsystem number on receiving end of Line/Cable ", e.quoted});
  }
  if (flow > fhigh) {
    if (e.header) FreeLine().text("Line Name: ").text(e.quoted).write();
    OUTMSG(34, k, 0, 0, 0.0, 0.0, "");
    ABNORMAL_END("DSLINT", 0);
  }
  check_mode_room(e, n);

  if (flow >= fhigh) {
    g.BergFilterCoef(k) = 1.0;
  } else {
    const f64 f1 = flow > 0.0 ? flow : 1.0;
    const f64 fm = std::pow(10.0, (std::log10(f1) + std::log10(fhigh)) / 2.0);
    g.BergFilterCoef(k) = 1.0 - std::exp(-6.283185307179586 * delt * fm);
  }

  const int32 t0 = c.TiFill;
  bool default_matrix = false;
  for (int32 i = 1; i <= n; ++i) {
    c.ModeFill += 1;
    const int32 m = c.ModeFill;
    const int32 T = c.TiFill;
    for (int32 j = 1; j <= n; ++j) g.TiConst(T + j) = 0.0;
    fetch_data(e);
    int32 na = 0, nb = 0;
    f64 tau = 0.0, zc = 0.0, r1 = 0.0, r2 = 0.0;
    {
      textio::ListReader r(d.DataUnit);
      IoResult res = r.read(na);
      if (res == IoResult::Ok) res = r.read(nb);
      for (f64* v : {&tau, &zc, &r1, &r2})
        if (res == IoResult::Ok) res = r.read(*v);
      for (int32 j = 1; j <= n && res == IoResult::Ok; ++j) res = r.read(g.TiConst(T + j));
      if (res == IoResult::Ok) res = r.finish();
      check_read(e, res);
    }
    bool ok = finite({tau, zc, r1, r2});
    for (int32 j = 1; j <= n; ++j) ok = ok && std::isfinite(g.TiConst(T + j));
    const f64 q1 = r1 * len / 4.0;
    const f64 q2 = r2 * len / 4.0;
    // A surge impedance must be positive, and so must the conductance
    // 1/(Zc + r len/4) of the mode and the travel time.
    if (!ok || zc <= 0.0 || zc + q1 <= 0.0 || zc + q2 <= 0.0 || tau <= 0.0) invalid_data(e);

    if (!e.header) {
      int32 a = 0, b = 0;
      KORVA_NODE(map_base, na, a);
      KORVA_NODE(map_base, nb, b);
      check_end_node(e, a, ss_send, "sending");
      check_end_node(e, b, ss_recv, "receiving");
      check_not_grounded(e, a, b);
      g.CondSendNode(m) = a;
      g.CondRecvNode(m) = b;
    }

    set_mode_delay(e, k, m, tau, delt, interpolate);

    const f64 h1 = (zc - q1) / (zc + q1);
    const f64 h2 = (zc - q2) / (zc + q2);
    g.ModeCondEq(m) = 1.0 / (zc + q1);
    g.ModePropConst(m) = 0.0;
    g.BergLossFactors1(m, 1) = (1.0 + h1) / 2.0;
    g.BergLossFactors1(m, 2) = (1.0 - h1) / 2.0;
    g.BergLossFactors2(m, 1) = (1.0 + h2) / 2.0;
    g.BergLossFactors2(m, 2) = (1.0 - h2) / 2.0;

    f64 rowsum = 0.0;
    for (int32 j = 1; j <= n; ++j) {
      g.TiPoleCount(T + j) = 0;
      rowsum += std::fabs(g.TiConst(T + j));
    }
    if (rowsum < 1e-6) default_matrix = true;
    if (i == 1) g.BergEndFilterCoef(1, k) = t1 > 1e-10 ? 1.0 - std::exp(-1000.0 * delt / t1) : 1.0 - std::exp(-1000.0 * delt);
    if (i == n && i > 1) g.BergEndFilterCoef(2, k) = t2 > 1e-10 ? 1.0 - std::exp(-1000.0 * delt / t2) : 1.0;
    g.ModePropPoleCount(m) = 0;
    g.ModeSurgePoleCount(m) = 0;
    c.TiFill = T + n;
  }

  if (default_matrix) {
    for (int32 mb = 0; mb < n; ++mb)
      for (int32 p = 0; p < n; ++p) {
        f64 v = 0.0;
        if (p == 0)
          v = 1.0;
        else if (p <= mb)
          v = -1.0 / static_cast<f64>(n - p);
        else if (p == mb + 1)
          v = 1.0;
        g.TiConst(t0 + mb * n + p + 1) = v;
      }
    for (int32 p = 0; p < n; ++p) {
      f64 sq = 0.0;
      for (int32 mb = 0; mb < n; ++mb) sq += g.TiConst(t0 + mb * n + p + 1) * g.TiConst(t0 + mb * n + p + 1);
      const f64 s = std::sqrt(sq);
      if (s > 1e-30)
        for (int32 mb = 0; mb < n; ++mb) g.TiConst(t0 + mb * n + p + 1) /= s;
    }
  }
}

// A fitted function of a FRE-DEP mode after reading and conversion: its
// constant term and np poles and residues (CpxPoles, CpxResidues; real
// values of the old format in PzPoles, PzResidues).
struct Fit {
  int32 np = 0;
  f64 d = 0.0;
};

// Reads count values in READs of at most six, each READ on a new record;
// the first cap of them go to dest(1..cap), the others are passed over so
// that the next record read is the one after the list.
void read_values(Entry& e, int32 count, int32 cap, RtArray<f64>& dest) {
  for (int32 j = 1; j <= count; j += 6) {
    fetch_data(e);
    textio::ListReader r(g_datafile.DataUnit);
    IoResult res = IoResult::Ok;
    const int32 last = std::min(count, j + 5);
    for (int32 i = j; i <= last && res == IoResult::Ok; ++i) {
      f64 v = 0.0;
      res = r.read(v);
      if (i <= cap) dest(i) = v;
    }
    if (res == IoResult::Ok) res = r.finish();
    check_read(e, res);
  }
}

// More poles than the fit arrays hold: the warning, and the count to keep.
int32 held_pole_count(const Entry& e, int32 np) {
  if (np <= ND(8)) return np;
  g_datafile.DataLineText = GET_DATALINE();
  if (e.header) FreeLine().text("Line/Cable Name :").text(e.quoted).write();
  OUTMSG(276, ND(8), 0, 0, 0.0, 0.0, "");
  return ND(8);
}

// One fitted function of kind 1 (surge impedance), 2 (propagation) or 3
// (transformation element).
Fit read_fit(Entry& e, int32 kind) {
  LineGroup& g = g_lines;
  DataFileState& d = g_datafile;
  Fit fit;
  fetch_data(e);
  if (e.header) {
    int32 np = 0;
    f64 unused = 0.0;
    {
      textio::ListReader r(d.DataUnit);
      IoResult res = r.read(np);
      if (res == IoResult::Ok) res = r.read(fit.d);
      if (res == IoResult::Ok) res = r.read(unused);
      if (res == IoResult::Ok) res = r.finish();
      check_read(e, res);
    }
    np = std::max(np, 0);
    const int32 kept = held_pole_count(e, np);
    // Poles: real parts, then imaginary parts, per group of six; then the
    // residues the same way.
    for (int32 pass = 0; pass < 2; ++pass)
      for (int32 j = 1; j <= np; j += 6) {
        const int32 n = std::min(6, np - j + 1);
        RtArray<f64>& re = pass == 0 ? g.PzPoles : g.PzResidues;
        for (int32 part = 0; part < 2; ++part) {
          fetch_data(e);
          textio::ListReader r(d.DataUnit);
          IoResult res = IoResult::Ok;
          for (int32 i = j; i < j + n && res == IoResult::Ok; ++i) {
            f64 v = 0.0;
            res = r.read(v);
            if (i > kept) continue;
            if (part == 0)
              re(i) = v;
            else if (pass == 0)
              g.CpxPoles(i) = -c64(g.PzPoles(i), v);
            else
              g.CpxResidues(i) = c64(g.PzResidues(i), v);
          }
          if (res == IoResult::Ok) res = r.finish();
          check_read(e, res);
        }
      }
    fit.np = kept;
    bool ok = std::isfinite(fit.d);
    for (int32 j = 1; j <= kept; ++j) {
      const c64 p = g.CpxPoles(j), r = g.CpxResidues(j);
      ok = ok && std::isfinite(p.real()) && std::isfinite(p.imag()) && std::isfinite(r.real()) &&
           std::isfinite(r.imag());
      // A pole at s = 0 has no recursion coefficients.
      if (kind != 3 && p == c64(0.0, 0.0)) ok = false;
    }
    if (!ok) invalid_data(e);
    return fit;
  }

  int32 nz = 0, np = 0;
  f64 gain = 0.0;
  {
    textio::ListReader r(d.DataUnit);
    IoResult res = r.read(nz);
    if (res == IoResult::Ok) res = r.read(np);
    if (res == IoResult::Ok) res = r.read(gain);
    if (res == IoResult::Ok) res = r.finish();
    check_read(e, res);
  }
  nz = std::max(nz, 0);
  np = std::max(np, 0);
  const int32 np_kept = held_pole_count(e, np);
  // The zeros are held to the same bound; values beyond it are passed over.
  const int32 nz_kept = std::min(nz, ND(8));
  read_values(e, nz, nz_kept, g.PzZeros);
  read_values(e, np, np_kept, g.PzPoles);
  nz = std::min(nz_kept, np_kept);
  np = np_kept;
  for (int32 j = 1; j <= np; ++j) {
    if (g.PzPoles(j) >= 1e15) {
      np = j - 1;
    } else if (j <= nz_kept && g.PzZeros(j) >= 1e15) {
      np = j;
    } else {
      continue;
    }
    if (kind == 2) {
      if (nz >= np) nz = np - 1;
    } else {
      nz = std::min(nz, np);
    }
    break;
  }
  nz = std::max(nz, 0);
  np = std::max(np, 0);
  // Zero values and equal poles leave the conversion without a result.
  bool ok = std::isfinite(gain);
  for (int32 j = 1; j <= np; ++j) {
    ok = ok && std::isfinite(g.PzPoles(j)) && g.PzPoles(j) != 0.0;
    for (int32 m = 1; m < j; ++m) ok = ok && g.PzPoles(m) != g.PzPoles(j);
  }
  for (int32 j = 1; j <= nz; ++j) ok = ok && std::isfinite(g.PzZeros(j)) && g.PzZeros(j) != 0.0;
  if (!ok) invalid_data(e);
  int32 flag = 1;
  PZ_RESIDUES(nz, np, gain, fit.d, flag);
  for (int32 j = 1; j <= np; ++j) {
    g.CpxPoles(j) = c64(g.PzPoles(j), 0.0);
    g.CpxResidues(j) = c64(g.PzResidues(j), 0.0);
  }
  fit.np = np;
  return fit;
}

// The recursion coefficients of one pole (real in the old format, complex
// in the file format).
template <class T>
void surge_term(T p, T r, c64& coef, c64& ratio) {
  const T alpha = std::exp(-p * g_run.DELT);
  const T c = r * (T(1.0) - alpha) / p;
  coef = c64(c);
  // A zero residue adds nothing: its ratio is kept at 0.
  ratio = c == T(0.0) ? c64(0.0) : c64(alpha / c);
}

template <class T>
void prop_term(T p, T r, c64& a, c64& mu, c64& lambda) {
  const T x = p * g_run.DELT;
  const T alpha = std::exp(-x);
  a = c64(alpha);
  mu = c64(r * (T(1.0) - (T(1.0) - alpha) / x) / p);
  lambda = c64(r * ((T(1.0) - alpha) / x - alpha) / p);
}

[[noreturn]] void pole_room(const Entry& e, const char* what, int32 room) {
  g_datafile.DataLineText = GET_DATALINE();
  error_lines({"Dimension exceeded: Line/Cable " + e.quoted + " needs more than ",
               itext(room) + std::string(" ") + what});
}

// The set-up of FRE-DEP line k (line number L): header record, keyword
// lines and per mode its record and fitted functions.
void fredep_setup(Entry& e, int32 k, int32 L, int32& map_base, int32& subsys_base) {
  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  DataFileState& d = g_datafile;
  const f64 delt = g_run.DELT;

  textio::backspace_unit(d.DataUnit);
  int32 n = 0, unused = 0, ssa = 0, ssb = 0;
  {
    textio::ListReader r(d.DataUnit);
    std::string word;
    IoResult res = r.read(word);
    if (res == IoResult::Ok) res = r.read(n);
    if (res == IoResult::Ok) res = r.read(unused);
    if (res == IoResult::Ok) res = r.read(ssa);
    if (res == IoResult::Ok) res = r.read(ssb);
    if (res == IoResult::Ok) res = r.finish();
    check_read(e, res);
  }
  if (!e.header) {
    DSLINTSSN(subsys_base, ssa, ssb);
    if (n > ND(5)) {
      d.DataLineText = GET_DATALINE();
      OUTMSG(31, ND(5), k, 0, 0.0, 0.0, "");
      ABNORMAL_END("DSLINT", 0);
    }
    if (ssa < 0 || ssa > ND(2)) {
      d.DataLineText = GET_DATALINE();
      OUTMSG(32, k, 0, 0, 0.0, 0.0, "");
      ABNORMAL_END("DSLINT", 0);
    }
    if (ssb < 0 || ssb > ND(2)) {
      d.DataLineText = GET_DATALINE();
      OUTMSG(33, k, 0, 0, 0.0, 0.0, "");
      ABNORMAL_END("DSLINT", 0);
    }
    // Subsystem 0 passes the range test but names no subsystem.
    if (ssa == 0 || ssb == 0) {
      d.DataLineText = GET_DATALINE();
      OUTMSG(ssa == 0 ? 32 : 33, k, 0, 0, 0.0, 0.0, "");
      ABNORMAL_END("DSLINT", 0);
    }
    g.ModalSendSS(k) = ssa;
    g.ModalRecvSS(k) = ssb;
    g.ModalCondCount(k) = n;
    g.LineTable(L, 5) = n;
  } else if (n != g.ModalCondCount(k)) {
    conductor_count_report(e);
  }

  const bool interpolate = read_modal_options(e, k);

  const int32 ss_send = g.ModalSendSS(k);
  const int32 ss_recv = g.ModalRecvSS(k);
  check_mode_room(e, n);

  for (int32 i = 1; i <= n; ++i) {
    c.ModeFill += 1;
    const int32 m = c.ModeFill;
    const int32 T = c.TiFill;
    g.BergLossFactors1(m, 1) = 0.0;
    g.BergLossFactors1(m, 2) = 0.0;
    g.BergLossFactors2(m, 1) = 0.0;
    g.BergLossFactors2(m, 2) = 0.0;
    for (int32 j = 1; j <= n; ++j) g.TiConst(T + j) = 0.0;
    fetch_data(e);
    int32 na = 0, nb = 0;
    f64 tau = 0.0;
    {
      textio::ListReader r(d.DataUnit);
      IoResult res = r.read(na);
      if (res == IoResult::Ok) res = r.read(nb);
      if (res == IoResult::Ok) res = r.read(tau);
      if (res == IoResult::Ok) res = r.finish();
      check_read(e, res);
    }
    // A travel time must be positive.
    if (!std::isfinite(tau) || tau <= 0.0) invalid_data(e);
    if (!e.header) {
      int32 a = 0, b = 0;
      KORVA_NODE(map_base, na, a);
      KORVA_NODE(map_base, nb, b);
      if (a > g_nodes.BusCount(ss_send)) {
        d.DataLineText = GET_DATALINE();
        OUTMSG(38, a, ss_send, g_nodes.BusCount(ss_send), 0.0, 0.0, "");
        ABNORMAL_END("DSLINT", 0);
      }
      if (b > g_nodes.BusCount(ss_recv)) {
        d.DataLineText = GET_DATALINE();
        OUTMSG(38, b, ss_recv, g_nodes.BusCount(ss_recv), 0.0, 0.0, "");
        ABNORMAL_END("DSLINT", 0);
      }
      if (a <= 0 || b <= 0) {
        for (const char* t : {"DSLINT: ERROR!", "Invalid Node Numbers at terminations of a", "Transmission Line or Cable!",
                              "If you want a line or cable connection to", "be grounded, use a small resistance (do",
                              "not connect a line/cable directly", "to ground)!"})
          FreeLine().text(t).write();
        d.DataLineText = GET_DATALINE();
        OUTMSG(39, k, 0, 0, 0.0, 0.0, "");
        ABNORMAL_END("DSLINT", 0);
      }
      g.CondSendNode(m) = a;
      g.CondRecvNode(m) = b;
    }

    set_mode_delay(e, k, m, tau, delt, interpolate);

    // Characteristic impedance.
    {
      const Fit fit = read_fit(e, 1);
      if (static_cast<long long>(c.SurgePoleFill) + fit.np > std::min(ND(35), ext(g.SurgeCoef)))
        pole_room(e, "surge-impedance poles of all lines (SURGEPOLES)", std::min(ND(35), ext(g.SurgeCoef)));
      g.ModeSurgePoleCount(m) = fit.np;
      f64 G = fit.d;
      for (int32 j = 1; j <= fit.np; ++j) {
        const int32 sp = c.SurgePoleFill + j;
        if (e.header)
          surge_term(g.CpxPoles(j), g.CpxResidues(j), g.SurgeCoef(sp), g.SurgeExpRatio(sp));
        else
          surge_term(g.CpxPoles(j).real(), g.CpxResidues(j).real(), g.SurgeCoef(sp), g.SurgeExpRatio(sp));
        G += g.SurgeCoef(sp).real();
      }
      c.SurgePoleFill += fit.np;
      // The end conductance must be a positive conductance.
      if (!std::isfinite(G) || G <= 0.0) invalid_data(e);
      g.ModeCondEq(m) = 1.0 / G;
    }
    // Propagation function.
    {
      const Fit fit = read_fit(e, 2);
      if (static_cast<long long>(c.PropPoleFill) + fit.np > std::min(ND(34), ext(g.PropAlpha)))
        pole_room(e, "propagation poles of all lines (ATTPOLES)", std::min(ND(34), ext(g.PropAlpha)));
      g.ModePropPoleCount(m) = fit.np;
      g.ModePropConst(m) = fit.d;
      for (int32 j = 1; j <= fit.np; ++j) {
        const int32 a = c.PropPoleFill + j;
        if (e.header)
          prop_term(g.CpxPoles(j), g.CpxResidues(j), g.PropAlpha(a), g.PropMu(a), g.PropLambda(a));
        else
          prop_term(g.CpxPoles(j).real(), g.CpxResidues(j).real(), g.PropAlpha(a), g.PropMu(a), g.PropLambda(a));
      }
      c.PropPoleFill += fit.np;
    }
    // The transformation row: only the constant terms are used.
    for (int32 el = 1; el <= n; ++el) {
      const Fit fit = read_fit(e, 3);
      g.TiPoleCount(T + el) = fit.np;
      g.TiConst(T + el) = fit.d;
    }
    c.TiFill = T + n;
  }
}

// The short-line step of the phase-domain model (its own summary texts).
void ph_short_line(const Entry& e, f64 s) {
  short_line_report(e, s, "For better accuracy, make time step less than ",
                    "1/10th of the shortest travel time which is ");
}

// One list-directed item of its own record. Inside the data blocks of the
// phase-domain and MFDTD models every record is data: no comment records
// are passed over (a label beginning with C is read as the label it is).
template <class T>
T read_item(Entry& e) {
  T v{};
  textio::ListReader r(g_datafile.DataUnit);
  IoResult res = r.read(v);
  if (res == IoResult::Ok) res = r.finish();
  check_read(e, res);
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(v)) invalid_data(e);
  }
  return v;
}

c64 read_complex(Entry& e) {
  const f64 re = read_item<f64>(e);
  const f64 im = read_item<f64>(e);
  return c64(re, im);
}

void read_label(Entry& e) { (void)read_text(e); }

[[noreturn]] void ph_room(const Entry& e, const std::string& what, int32 room) {
  g_datafile.DataLineText = GET_DATALINE();
  error_lines({"Dimension exceeded: Line/Cable " + e.quoted + " needs more than ", itext(room) + " " + what});
}

// A pole of very large modulus (or none at all) is folded into the constant.
bool folded(c64 p) { return !(std::abs(p) < 1e15); }

// The set-up of phase-domain line k: the data block of the line-constants
// file, the fold of very fast poles, the recursion coefficients and the
// delay groups. Leaves TermG for the stamping.
void frephase_setup(Entry& e, int32 k, bool interpolate) {
  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  const f64 dt = g_run.DELT;

  read_label(e);
  read_label(e);
  const int32 N = read_item<int32>(e);
  if (N != g.PhCondCount(k)) conductor_count_report(e);
  if (N > ND(43) || N > ext(g.PhYcPole)) ph_room(e, "conductors of a phase-domain line (MAXMODES-PH)", ND(43));
  read_label(e);

  const int32 maxp = std::min(ND(49), ext(g.PhYcPole, 2));
  // Characteristic admittance: poles and residues of each column, kept
  // poles compacted in file order; very fast ones folded into D.
  for (int32 i = 1; i <= N; ++i)
    for (int32 j = 1; j <= N; ++j) g.PhYcConst(j, i) = 0.0;
  // The folded share of each column, added to D once D is read.
  for (int32 i = 1; i <= N; ++i) {
    const int32 np = read_item<int32>(e);
    if (np > maxp) ph_room(e, "poles per function of a phase-domain line (MAXPOLES-PH)", maxp);
    int32 kept = 0;
    for (int32 q = 1; q <= np; ++q) {
      const c64 P = -read_complex(e);
      const bool fold = folded(P);
      if (!fold && P == c64(0.0, 0.0)) invalid_data(e);
      if (!fold) {
        ++kept;
        g.PhYcPole(i, kept) = P;
      }
      for (int32 j = 1; j <= N; ++j) {
        const c64 R = read_complex(e);
        if (fold) {
          // Folded terms go straight into the constant (D is added below).
          if (std::isfinite(P.real()) && std::isfinite(P.imag())) g.PhYcConst(j, i) += (R / P).real();
        } else {
          g.PhYcResidue(j, i, kept) = R;
        }
      }
    }
    g.PhYcPoleCount(i, k) = std::max(kept, 0);
  }
  for (int32 i = 1; i <= N; ++i)
    for (int32 j = 1; j <= N; ++j) g.PhYcConst(j, i) += read_item<f64>(e);

  // Characteristic-admittance coefficients and the conductance matrix.
  for (int32 i = 1; i <= N; ++i)
    for (int32 q = 1; q <= g.PhYcPoleCount(i, k); ++q) {
      const c64 P = g.PhYcPole(i, q);
      const c64 E = std::exp(-P * dt);
      g.PhYcExp(q, i, k) = E;
      g.PhYcAlpha(i, q) = (1.0 - (1.0 - E) / (P * dt)) / P;
      g.PhYcBeta(i, q) = ((1.0 - E) / (P * dt) - E) / P;
    }
  for (int32 i = 1; i <= N; ++i)
    for (int32 j = 1; j <= N; ++j) {
      f64 v = g.PhYcConst(j, i);
      for (int32 q = 1; q <= g.PhYcPoleCount(i, k); ++q) v += (g.PhYcResidue(j, i, q) * g.PhYcAlpha(i, q)).real();
      if (!std::isfinite(v)) invalid_data(e);
      g.PhYcCondEq(j, i, k) = v;
      g.TermG(j, i) = v;
    }
  {
    long long need = c.PhYcHistCount;
    for (int32 i = 1; i <= N; ++i) need += static_cast<long long>(N) * g.PhYcPoleCount(i, k);
    const int32 room = std::min(ND(47), ext(g.PhYcHistCoef));
    if (need > room) ph_room(e, "admittance terms of all phase-domain lines (YCSERC-PH)", room);
  }
  for (int32 i = 1; i <= N; ++i)
    for (int32 j = 1; j <= N; ++j)
      for (int32 q = 1; q <= g.PhYcPoleCount(i, k); ++q)
        g.PhYcHistCoef(++c.PhYcHistCount) =
            g.PhYcResidue(j, i, q) * (g.PhYcAlpha(i, q) * g.PhYcExp(q, i, k) + g.PhYcBeta(i, q));

  // Delay groups.
  read_label(e);
  read_label(e);
  const int32 NG = std::max(read_item<int32>(e), 0);
  if (NG > ND(43) || NG > ext(g.PhGroupDelay)) ph_room(e, "delay groups of a phase-domain line (MAXMODES-PH)", ND(43));
  g.PhGroupCount(k) = NG;
  read_label(e);
  for (int32 m = 1; m <= NG; ++m) {
    g.PhGroupDelay(m) = read_item<f64>(e);
    // A travel time must be positive.
    if (!(g.PhGroupDelay(m) > 0.0)) invalid_data(e);
  }
  read_label(e);
  // The poles of each group as read (folded ones included).
  std::vector<int32> read_poles(static_cast<std::size_t>(NG) + 1, 0);
  std::vector<c64> poles(static_cast<std::size_t>(NG) * static_cast<std::size_t>(std::max(maxp, 1)) + 1);
  auto pole_at = [&](int32 m, int32 q) -> c64& {
    return poles[static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(std::max(maxp, 1)) + static_cast<std::size_t>(q - 1)];
  };
  for (int32 m = 1; m <= NG; ++m) {
    const int32 np = std::max(read_item<int32>(e), 0);
    if (np > maxp) ph_room(e, "poles per function of a phase-domain line (MAXPOLES-PH)", maxp);
    read_poles[static_cast<std::size_t>(m)] = np;
    int32 kept = 0;
    for (int32 q = 1; q <= np; ++q) {
      const c64 Q = -read_complex(e);
      pole_at(m, q) = Q;
      if (folded(Q)) continue;
      if (Q == c64(0.0, 0.0)) invalid_data(e);
      g.PhGroupPole(m, ++kept) = Q;
    }
    g.PhGroupPoleCount(m, k) = kept;
  }
  // Residues of every group and entry: those of kept poles are stored in
  // file order, those of folded poles add to the entry's direct term.
  read_label(e);
  c.PhPropResCursor = c.PhPropResCount;
  const int32 const0 = c.PhPropConstCount;
  {
    const long long consts = static_cast<long long>(const0) + static_cast<long long>(NG) * N * N;
    const int32 room = std::min(ND(45), ext(g.PhPropConst));
    if (consts > room) ph_room(e, "propagation terms of all phase-domain lines (PROP-PH)", room);
    long long res = c.PhPropResCount;
    for (int32 m = 1; m <= NG; ++m) res += static_cast<long long>(N) * N * g.PhGroupPoleCount(m, k);
    const int32 rroom = std::min(ND(46), ext(g.PhPropResidue));
    if (res > rroom) ph_room(e, "propagation residues of all phase-domain lines (HSERC-PH)", rroom);
  }
  for (int32 m = 1; m <= NG; ++m)
    for (int32 a = 1; a <= N; ++a)
      for (int32 b = 1; b <= N; ++b) {
        const int32 idx = ++c.PhPropConstCount;
        g.PhPropConst(idx) = 0.0;
        for (int32 q = 1; q <= read_poles[static_cast<std::size_t>(m)]; ++q) {
          const c64 r = read_complex(e);
          const c64 Q = pole_at(m, q);
          if (!folded(Q)) {
            g.PhPropResidue(++c.PhPropResCount) = r;
          } else if (std::isfinite(Q.real()) && std::isfinite(Q.imag())) {
            g.PhPropConst(idx) += (r / Q).real();
          }
        }
      }

  // Travel times.
  int32 longest = 0;
  for (int32 m = 1; m <= NG; ++m) {
    f64 s = g.PhGroupDelay(m) / dt;
    // A short travel time is counted down even with INFLENGTH, as the
    // sizing pass has counted it.
    if (s < 1.0) {
      ph_short_line(e, s);
      s = 1.0;
    }
    if (g.PhInfLength(k) != 0) s = 1.0;
    if (s > 2147483646.0) s = 2147483646.0;
    int32 n = 0;
    f64 f = 0.0;
    if (interpolate) {
      n = static_cast<int32>(std::trunc(s));
      f = s - n;
    } else {
      n = static_cast<int32>(std::trunc(s + 0.5));
    }
    if (n < 1) {
      n = 1;
      f = 0.0;
    }
    g.PhDelaySteps(k, m) = n;
    g.PhDelayFrac(k, m) = f;
    longest = std::max(longest, n);
  }
  g.PhHistPos(k) = 0;
  g.PhMaxDelaySteps(k) = longest;
  for (int32 m = 1; m <= NG; ++m) g.PhGroupPos(m, k) = 2;
  {
    long long buf = 0;
    for (int32 l = 1; l <= k; ++l)
      buf += static_cast<long long>(g.PhCondCount(l)) * (static_cast<long long>(g.PhMaxDelaySteps(l)) + 1);
    const int32 room = std::min(ND(44), ext(g.PhTravBuf1));
    if (buf > room) ph_room(e, "wave-buffer slots of all phase-domain lines (TRAVWAVES-PH)", room);
    long long xhk = 0;
    for (int32 l = 1; l <= k; ++l)
      for (int32 m = 1; m <= g.PhGroupCount(l); ++m) xhk += static_cast<long long>(g.PhCondCount(l)) * g.PhGroupPoleCount(m, l);
    const int32 xroom = std::min(ND(48), ext(g.PhXhk1));
    if (xhk > xroom) ph_room(e, "propagation states of all phase-domain lines (XHK-PH)", xroom);
    // The line starts from rest: its buffers, states and history.
    long long buf0 = buf - static_cast<long long>(N) * (longest + 1), xhk0 = xhk;
    for (int32 m = 1; m <= NG; ++m) xhk0 -= static_cast<long long>(N) * g.PhGroupPoleCount(m, k);
    for (long long t = buf0 + 1; t <= buf; ++t) {
      g.PhTravBuf1(static_cast<int32>(t)) = 0.0;
      g.PhTravBuf2(static_cast<int32>(t)) = 0.0;
    }
    for (long long t = xhk0 + 1; t <= xhk; ++t) {
      g.PhXhk1(static_cast<int32>(t)) = 0.0;
      g.PhXhk2(static_cast<int32>(t)) = 0.0;
    }
    for (int32 a = 1; a <= ext(g.PhModephReal1); ++a) {
      g.PhModephReal1(a, k) = 0.0;
      g.PhModephReal2(a, k) = 0.0;
      g.PhModephReal3(a, k) = 0.0;
      g.PhModephReal4(a, k) = 0.0;
      for (int32 b = 1; b <= ext(g.PhNgMat1, 2); ++b) {
        g.PhNgMat1(a, b, k) = 0.0;
        g.PhNgMat2(a, b, k) = 0.0;
      }
      for (int32 r = 1; r <= ext(g.PhModephConv2); ++r) {
        g.PhModephConv2(r, a, k) = 0.0;
        g.PhModephConv3(r, a, k) = 0.0;
      }
    }
  }

  // Propagation coefficients per group and kept pole; the entries' direct
  // terms grow by the share of each kept residue.
  auto alpha = [](c64 Q, f64 t) { return (1.0 - (1.0 - std::exp(-Q * t)) / (Q * t)) / Q; };
  auto beta = [](c64 Q, f64 t) { return ((1.0 - std::exp(-Q * t)) / (Q * t) - std::exp(-Q * t)) / Q; };
  int32 cursor = c.PhPropResCursor;
  int32 idx = const0;
  for (int32 m = 1; m <= NG; ++m) {
    const f64 f = g.PhDelayFrac(k, m);
    const bool plain = f <= 0.01 || f >= 0.99;
    const f64 t1 = f * dt, t2 = (1.0 - f) * dt;
    for (int32 q = 1; q <= g.PhGroupPoleCount(m, k); ++q) {
      const c64 Q = g.PhGroupPole(m, q);
      if (plain) {
        const c64 E = std::exp(-Q * dt);
        g.PhPropExp(q, m, k) = E;
        g.PhPropCoefA(q, m, k) = alpha(Q, dt) * E + beta(Q, dt);
        g.PhPropCoefB(q, m, k) = 0.0;
      } else {
        const c64 E1 = std::exp(-Q * t1), E2 = std::exp(-Q * t2);
        g.PhPropExp(q, m, k) = E1 * E2;
        g.PhPropCoefA(q, m, k) = E2 * (beta(Q, t1) + alpha(Q, t2) * E1);
        g.PhPropCoefB(q, m, k) = alpha(Q, t1) * E2 + beta(Q, t2);
      }
    }
    for (int32 a = 1; a <= N; ++a)
      for (int32 b = 1; b <= N; ++b) {
        ++idx;
        for (int32 q = 1; q <= g.PhGroupPoleCount(m, k); ++q) {
          const c64 Q = g.PhGroupPole(m, q);
          const c64 r = g.PhPropResidue(++cursor);
          g.PhPropConst(idx) += (r * (plain ? alpha(Q, dt) : alpha(Q, t2))).real();
        }
        if (!std::isfinite(g.PhPropConst(idx))) invalid_data(e);
      }
  }
}

// Adds TermG (N x N) to GM of one end of a line.
void stamp_end(int32 ss, int32 N, const RtArray<int32>& nodes, int32 first) {
  LineGroup& g = g_lines;
  GmView gm;
  SpView sp;
  SSV_GM(ss, gm);
  SSV_SPARS(ss, sp);
  for (int32 i = 1; i <= N; ++i) {
    const int32 ni = nodes(first + i);
    f64 sum = 0.0;
    for (int32 j = 1; j <= N; ++j) sum += g.TermG(j, i);
    for (int32 j = 1; j <= N; ++j) {
      const int32 nj = nodes(first + j);
      if (nj == ni) continue;
      gm(nj, ni) -= g.TermG(j, i);
      sp.set(nj, ni);
      sp.set(ni, nj);
    }
    gm(ni, ni) += sum;
  }
}

// The group record of an entry as the k-th line of its model group (at
// most ND(nd) lines): takes the line number L, and stores the ends'
// subsystems, the conductor count and the input text, with no INFLENGTH.
int32 group_record(const Entry& e, int32 k, int32 nd, RtArray<int32>& send_ss, RtArray<int32>& recv_ss,
                   RtArray<int32>& cond_count, RtArray<Text200>& input_text, RtArray<logical>& inf_length) {
  const int32 L = next_line(e);
  check_line_count(k, nd, ext(send_ss));
  send_ss(k) = e.ss_send;
  recv_ss(k) = e.ss_recv;
  cond_count(k) = e.N;
  input_text(k).set(e.input_text);
  inf_length(k) = 0;
  return L;
}

// LineTable fields 1 to 3 of line L (the model kind, its place k in the
// group and the first conductor or mode slot), then the rest of its row.
void table_row(const Entry& e, int32 L, int32 kind, int32 k, int32 fill, int32 cscs_offset, int32 cscr_offset) {
  RtArray<int32>& t = g_lines.LineTable;
  t(L, 1) = kind;
  t(L, 2) = k;
  t(L, 3) = fill;
  fill_row(e, L, cscs_offset, cscr_offset);
  check_transfer_dims(e, L);
}

// The end nodes of the entry's conductors into the group's slots after
// first; what names the slots in the message when there is no room.
void place_conductors(const Entry& e, RtArray<int32>& send_nodes, RtArray<int32>& recv_nodes, int32 first,
                      const std::string& what) {
  const LineGroup& g = g_lines;
  if (first + e.N > ext(send_nodes)) {
    g_datafile.DataLineText = GET_DATALINE();
    error_lines({"Dimension exceeded: Line/Cable " + e.quoted + " needs more than ", itext(ext(send_nodes)) + " " + what});
  }
  for (int32 j = 1; j <= e.N; ++j) {
    send_nodes(first + j) = g.EndNodesSend(j);
    recv_nodes(first + j) = g.EndNodesRecv(j);
  }
}

// Closes the entry's own data file once its records are read.
void close_entry_file(Entry& e) {
  if (e.file_open) {
    CLOSEFILE();
    e.file_open = false;
    e.key_taken = false;
  }
}

// Stamps TermG (N x N) of line L at its sending end and, unless the
// receiving end is an XPL server's, at its receiving end, and keeps it
// as the line's terminal conductance.
void stamp_line(const Entry& e, int32 L, int32 N, int32 send_ss, int32 recv_ss, const RtArray<int32>& send_nodes,
                const RtArray<int32>& recv_nodes, int32 first) {
  LineGroup& g = g_lines;
  if (N > 0) {
    stamp_end(send_ss, N, send_nodes, first);
    if (e.role != 1) stamp_end(recv_ss, N, recv_nodes, first);
    for (int32 cc = 1; cc <= N; ++cc)
      for (int32 r = 1; r <= N; ++r) g.LineTermG(r, cc, L) = g.TermG(r, cc);
  }
}

// The console head line of an MFDTD message: the literal, then the first
// 20 characters of the line's input-data text.
void mfdtd_head(const char* literal, int32 k) {
  textio::write_formatted(textio::kStdOut, std::string("(' ") + literal + "',A20)",
                          {textio::FmtValue(std::string(g_lines.MfdtdInputText(k).view().substr(0, 20)))});
}

[[noreturn]] void mfdtd_error(int32 k, std::initializer_list<const char*> lines) {
  mfdtd_head("ERROR: MFDTD line: ", k);
  for (const char* t : lines) FreeLine().text(t).write();
  ABNORMAL_END("DSLINT", 0);
}

// The set-up of MFDTD line k of N conductors: the data block, the segments
// and the segment matrices; leaves TermG for the stamping.
void mfdtd_setup(Entry& e, int32 k, int32 N) {
  LineGroup& g = g_lines;
  f64 dt = g_run.DELT;
  textio::backspace_unit(g_datafile.DataUnit);
  RDCMNT();
  if (N > ND(55) || N > ext(g.MfdtdR)) ph_room(e, "conductors of an MFDTD line (MAXMODES-MFDTD)", ND(55));
  const f64 vmax = read_item<f64>(e);
  const f64 length = read_item<f64>(e);
  for (RtArray<f64>* m : {&g.MfdtdR, &g.MfdtdL, &g.MfdtdG, &g.MfdtdC})
    for (int32 i = 1; i <= N; ++i)
      for (int32 j = i; j <= N; ++j) {
        (*m)(i, j) = read_item<f64>(e);
        (*m)(j, i) = (*m)(i, j);
      }
  const int32 NP = read_item<int32>(e);
  if (NP < 0) invalid_data(e);
  if (NP > ND(56) || NP > ext(g.Alpha)) ph_room(e, "poles of an MFDTD line (MAXPOLES-MFDTD)", ND(56));
  g.MfdtdPoleCount(k) = NP;
  for (int32 p = 1; p <= NP; ++p) {
    const c64 a = read_item<c64>(e);
    // A pole of 0 has no recursion coefficients.
    if (!std::isfinite(a.real()) || !std::isfinite(a.imag()) || a == c64(0.0, 0.0)) invalid_data(e);
    g.Alpha(p, k) = a;
    for (int32 i = 1; i <= N; ++i)
      for (int32 j = i; j <= N; ++j) {
        const c64 r = read_item<c64>(e);
        if (!std::isfinite(r.real()) || !std::isfinite(r.imag())) invalid_data(e);
        g.Ai(i, j, p, k) = r;
        g.Ai(j, i, p, k) = r;
      }
  }

  // Segments.
  f64 dx = vmax * dt;
  g.MfdtdSegLength(k) = dx;
  if (!(dx > 0.0))
    mfdtd_error(k, {"Value entered for maximum velocity is less than", "or equal to 0.0.  Please choose a positive",
                    "value (typically around 2.99E+08 m/s)."});
  if (!(length > 0.0)) mfdtd_error(k, {"Line length must be greater than 0.0!"});
  const f64 count = std::trunc(length / dx);
  if (!(count >= 1.0))
    mfdtd_error(k, {"Number of spacial segments is less than 1.", "Selected KORVA time step is not sufficiently",
                    "small for specified line length.  Please", "reduce KORVA time step."});
  // Points 1..segments + 1 of every conductor must fit the history arrays.
  const int32 room = std::min(ND(57), ext(g.MfHistV, 2)) - 1;
  if (count > room) ph_room(e, "spatial segments of an MFDTD line (MAXINC-MFDTD)", room);
  const int32 segs = static_cast<int32>(count);
  g.MfdtdSegCount(k) = segs;
  dx = length / segs;
  g.MfdtdSegLength(k) = dx;
  mfdtd_head("MFDTD line: ", k);
  if (segs == 1) {
    FreeLine().text("Number of spacial segments is 1.  This line may").write();
    FreeLine().text("be replaced with a Coupled PI-Section").write();
    FreeLine().text("equivalent.").write();
    COMP_WARNING(0, 0, 1, "Check Non-standard Messages for Tline/Cable Warnings");
  } else {
    textio::write_formatted(textio::kStdOut, "(' Number of spacial segments = ',I6)", {textio::FmtValue(segs)});
    textio::write_formatted(textio::kStdOut, "(' Spacial segment length (dx) = ',G18.6)", {textio::FmtValue(dx)});
  }

  int32 np = NP, n = N, kk = k;
  MFDTD_AISUM(np, n, kk);
  MFDTD_ZETA1(np, n, dt, kk);
  MFDTD_XHI1(np, n, dt, kk);
  MFDTD_ZETA2(np, dt, kk);
  MFDTD_XHI2(np, dt, kk);
  for (int32 i = 1; i <= N; ++i)
    for (int32 j = 1; j <= N; ++j) {
      const f64 C = g.MfdtdC(i, j), G = g.MfdtdG(i, j), R = g.MfdtdR(i, j), L = g.MfdtdL(i, j);
      const f64 W = g.MfdtdResOverPole(i, j);
      const f64 yp = dx * (C / dt + G / 2.0);
      g.YpInv(i, j, k) = yp;
      g.Yp(i, j, k) = yp;
      g.Ym(i, j, k) = dx * (C / dt - G / 2.0);
      g.Yh(i, j, k) = dx * (G - C / dt);
      g.TermG(i, j) = dx * (C / dt + G);
      g.ZpInv(i, j, k) = dx * ((R - W) / 2.0 + L / dt - g.Zeta1(i, j, k));
      g.Zm(i, j, k) = dx * (L / dt - (R - W) / 2.0 - 2.0 * g.Zeta1(i, j, k) - g.Xhi1(i, j, k));
    }
  MMAT_INV(g.ZpInv, n, kk);
  MMAT_INV(g.YpInv, n, kk);
  // The line starts from rest.
  for (int32 c = 1; c <= ext(g.ISH); ++c) {
    g.ISH(c, k) = 0.0;
    g.ILH(c, k) = 0.0;
    for (int32 q = 1; q <= ext(g.MfHistV, 2); ++q) {
      g.MfHistV(c, q, k) = 0.0;
      g.MfHistI1(c, q, k) = 0.0;
      g.MfHistI2(c, q, k) = 0.0;
      g.MfHistI3(c, q, k) = 0.0;
      g.MfCurrent(c, q, k) = 0.0;
      for (int32 p = 1; p <= ext(g.MfHistPsi, 3); ++p) g.MfHistPsi(c, q, p, k) = 0.0;
    }
  }
}

// An MFDTD entry (header format): its group record and conductor slots,
// the conductor count of the model record, the option records, the set-up
// and the stamping of TermG.
void mfdtd_entry(Entry& e, int32 cscs_offset, int32 cscr_offset) {
  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  DataFileState& d = g_datafile;
  const int32 k = c.MfdtdLineCount + 1;
  c.MfdtdLineCount = k;
  const int32 L =
      group_record(e, k, 53, g.MfdtdSendSS, g.MfdtdRecvSS, g.MfdtdCondCount, g.MfdtdInputText, g.MfdtdInfLength);
  table_row(e, L, 3, k, c.MfdtdCondFill, cscs_offset, cscr_offset);
  // The MFDTD model has no XPL variant: both ends are in this case.
  if (e.role != 0) {
    d.DataLineText = GET_DATALINE();
    error_lines({"Line/Cable " + e.quoted + " uses the MFDTD model, which cannot be", "an XPL line end."});
  }
  const int32 first = c.MfdtdCondFill;
  place_conductors(e, g.MfdtdCondSendNode, g.MfdtdCondRecvNode, first, "conductors of all MFDTD lines (NUMMODES-MFDTD)");
  {
    const std::string field = cols(e.rec, 7, 8);
    textio::ListReader r = textio::ListReader::from_text(field);
    int32 n = 0;
    const bool any = !trim_both(field).empty();
    const IoResult res = any ? r.read(n) : IoResult::End;
    if (res != IoResult::Ok || n != e.N) conductor_count_report(e);
  }
  for (;;) {
    fetch_data(e);
    const std::string rec = read_text(e);
    if (is_noint(rec)) continue;
    if (is_inflength(rec)) {
      g.MfdtdInfLength(k) = -1;
      continue;
    }
    break;
  }
  mfdtd_setup(e, k, e.N);
  close_entry_file(e);
  // Both ends are in this case (role 0), so both are stamped.
  const int32 N = e.N;
  stamp_line(e, L, N, g.MfdtdSendSS(k), g.MfdtdRecvSS(k), g.MfdtdCondSendNode, g.MfdtdCondRecvNode, first);
  c.MfdtdCondFill = first + std::max(N, 0);
}

}  // namespace

void reset_page_line_counters() {
  g_linread.XplServerEnds = 0;
  g_linread.XplClientEnds = 0;
  // The summary of short travel times reports this run's shortest one.
  g_linecount.ShortestTravelUs = 1e99;
  // The line data of this run are being read: a later run's pre-scan counts
  // its lines afresh.
  g_linread.SizingResetPending = true;
}

void DSLINTSSN(int32& offset, int32& ssa, int32& ssb) {
  if (!key_is(g_datafile.DataSectionKey, "TLINES:")) return;
  if (ssa == 0 || ssb == 0) {
    FreeLine().text("ERROR: DSLINT: Zero subsystem number in TLine data").write();
    ABNORMAL_END("DSLINTSSN", 1);
  }
  if (ssa > 0 && ssb > 0) {
    const RtArray<int32>& subs = g_case.SUBS;
    const int32 n = subs.allocated() ? subs.extent(1) : 0;
    // A page number beyond the subsystem table names no subsystem in use.
    auto map = [&](int32 ss) {
      const long long at = static_cast<long long>(offset) + ss;
      if (at >= 1 && at <= n) return subs(static_cast<int32>(at));
      return std::max(g_map.NumSubsystems + 1, static_cast<int32>(std::min<long long>(at, 2147483647LL)));
    };
    const int32 a = map(ssa);
    const int32 b = map(ssb);
    ssa = a;
    ssb = b;
  }
  CHECKSSN(ssa);
  CHECKSSN(ssb);
}

namespace {

// A FRE-PHASE entry (header format): its group record and conductor
// slots, the option records, the set-up and the stamping of TermG.
void phase_entry(Entry& e, int32 cscs_offset, int32 cscr_offset) {
  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  DataFileState& d = g_datafile;
  const int32 k = c.PhLineCount + 1;
  c.PhLineCount = k;
  const int32 L = group_record(e, k, 41, g.PhSendSS, g.PhRecvSS, g.PhCondCount, g.PhInputText, g.PhInfLength);
  table_row(e, L, 2, k, c.PhCondFill, cscs_offset, cscr_offset);
  if (e.role == 1 && !g_run.LinkActive) ask_server_port(L);
  const int32 first = c.PhCondFill;
  place_conductors(e, g.PhCondSendNode, g.PhCondRecvNode, first, "conductors of all phase-domain lines (NUMMODES-PH)");
  bool interpolate = true;
  for (;;) {
    fetch_data(e);
    const std::string rec = read_text(e);
    if (is_noint(rec)) {
      interpolate = false;
    } else if (is_inflength(rec)) {
      g.PhInfLength(k) = -1;
    } else {
      textio::backspace_unit(d.DataUnit);
      break;
    }
  }
  frephase_setup(e, k, interpolate);
  close_entry_file(e);
  const int32 N = e.N;
  stamp_line(e, L, N, g.PhSendSS(k), g.PhRecvSS(k), g.PhCondSendNode, g.PhCondRecvNode, first);
  c.PhCondFill = first + std::max(N, 0);
}

}  // namespace

void DSLINT(int32& map_base_arg, int32& subsys_base_arg, int32& cscs_offset_arg, int32& cscr_offset_arg) {
  DataFileState& d = g_datafile;
  LineGroup& g = g_lines;
  LineCableCounters& c = g_linecount;
  LineReaderState& kr = g_linread;
  g_msg.MsgArgs = {};

  RDCMNT();
  if (!line_section_key()) return;
  d.DataLineText = BLANK72();

  // Values at the start of the call: the ranges taken from here on are
  // initialised at the end.
  const int32 mode0 = c.ModeFill;
  const int32 wave0 = c.TravWaveFill;
  const int32 tipole0 = c.TiPoleFill;
  const int32 prop0 = c.PropPoleFill;
  const int32 surge0 = c.SurgePoleFill;

  for (;;) {
    // Entries of a global section use node and subsystem numbers as they
    // stand and take no signal offsets.
    const bool global = key_is(d.DataSectionKey, "GLOBAL_TLINES:");
    int32 zero = 0;
    int32& map_base = global ? zero : map_base_arg;
    int32 zero2 = 0, zero3 = 0, zero4 = 0;
    int32& subsys_base = global ? zero2 : subsys_base_arg;
    const int32 cscs_offset = global ? zero3 : cscs_offset_arg;
    const int32 cscr_offset = global ? zero4 : cscr_offset_arg;

    Entry e;
    fetch(e);
    if (!line_section_key()) break;
    if (e.key_taken) continue;  // a new line section directly after the last
    e.rec = read_text(e);
    if (begins(e.rec, "HALDO Line Constants")) {
      e.header = true;
      read_header(e, map_base, subsys_base);
    }

    if (e.role == 2) {
      const int32 L = next_line(e);
      g.LineTable(L, 1) = -1;
      fill_row(e, L, cscs_offset, cscr_offset);
      if (!g_run.LinkActive) {
        set_localhost(c.XplServerCount + kr.XplClientEnds);
        g.XplClientPort(kr.XplClientEnds) = console_port("Enter port number for XPL client ", g.LineName(L).trimmed());
      }
    } else {
      const int32 group = model_group(e.rec);
      if (group == 2) {
        phase_entry(e, cscs_offset, cscr_offset);
      } else if (group == 3) {
        mfdtd_entry(e, cscs_offset, cscr_offset);
      } else {
      const int32 k = c.ModalLineCount + 1;
      c.ModalLineCount = k;
      const int32 L =
          group_record(e, k, 6, g.ModalSendSS, g.ModalRecvSS, g.ModalCondCount, g.ModalInputText, g.LineInfLength);
      g.ModalFreqDep(k) = group == 1 ? 1 : 0;
      table_row(e, L, group, k, c.ModeFill, cscs_offset, cscr_offset);
      if (e.role == 1 && !g_run.LinkActive) ask_server_port(L);
      if (e.header) place_conductors(e, g.CondSendNode, g.CondRecvNode, c.ModeFill, "modes of all lines (NUMMODES)");

      const int32 first_mode = c.ModeFill;
      const int32 t0 = c.TiFill;
      if (group == 1)
        fredep_setup(e, k, L, map_base, subsys_base);
      else
        bergeron_setup(e, k, L, map_base, subsys_base);

      // Terminal conductance M diag(y) M^T, stamped at both ends.
      const int32 N = g.ModalCondCount(k);
      for (int32 r = 1; r <= N; ++r)
        for (int32 m = 1; m <= N; ++m) g.TermWork(r, m) = g.TiConst(t0 + (r - 1) * N + m) * g.ModeCondEq(first_mode + m);
      for (int32 r = 1; r <= N; ++r)
        for (int32 cc = 1; cc <= N; ++cc) {
          f64 s = 0.0;
          for (int32 m = 1; m <= N; ++m) s += g.TermWork(r, m) * g.TiConst(t0 + (cc - 1) * N + m);
          g.TermG(r, cc) = s;
        }
      close_entry_file(e);
      stamp_line(e, L, N, g.ModalSendSS(k), g.ModalRecvSS(k), g.CondSendNode, g.CondRecvNode, first_mode);
      }
    }
    if (e.file_open) CLOSEFILE();

    // End of the entry: a key line taken by the keyword lines ends it.
    if (e.key_taken) {
      if (!line_section_key()) break;
      continue;
    }
    fetch(e);
    if (!line_section_key()) break;
  }

  // The ranges this call has taken start from rest.
  for (int32 m = mode0 + 1; m <= c.ModeFill; ++m) {
    g.ModeBufPos(m) = 1;
    g.BergFiltState1(m) = 0.0;
    g.BergFiltState2(m) = 0.0;
    g.BergEndState1(m) = 0.0;
    g.BergEndState2(m) = 0.0;
    g.TlSendV(m) = 0.0;
    g.TlRecvV(m) = 0.0;
  }
  for (int32 w = wave0 + 1; w <= c.TravWaveFill; ++w) {
    g.TlSendWaveBuf(w) = 0.0;
    g.TlRecvWaveBuf(w) = 0.0;
    g.TlSendVBuf(w) = 0.0;
    g.TlRecvVBuf(w) = 0.0;
  }
  for (int32 t = tipole0 + 1; t <= c.TiPoleFill; ++t) {
    g.TlTransConv1(t) = 0.0;
    g.TlTransConv2(t) = 0.0;
    g.TlTransConv3(t) = 0.0;
    g.TlTransConv4(t) = 0.0;
  }
  for (int32 p = prop0 + 1; p <= c.PropPoleFill; ++p) {
    g.TlPropConv4(p) = {};
    g.TlPropConv5(p) = {};
  }
  for (int32 p = surge0 + 1; p <= c.SurgePoleFill; ++p) {
    g.TlSurgeConv3(p) = {};
    g.TlSurgeConv4(p) = {};
  }
  g_linplan.Built = false;
}

}  // namespace korva
