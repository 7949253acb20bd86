// The inter-project (XPL) line links. The server process models the line;
// the client process has only the line's end nodes. At the start of a run
// the channels are connected (first run only), the server sends the client
// its line-end conductance (message 71, runs from data files) and the
// client sends its time settings (message 74). In every step the client
// sends its end voltages (72) and the server the line's end currents (73).
//
// Each process sends all its messages of a phase before it waits for any,
// so that a process that is server of one line and client of another keeps
// step with a peer in the mirror role. The peers are outside input: counts
// are checked against the receiving row, a closed channel ends the run, and
// a direct channel is waited on in select between polls.
#include "lines/xpl.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "lines/lines.hpp"
#include "link/cosim.hpp"
#include "link/primitives.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "storage/ss_matrices.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

int32 ext(const auto& a, int dim = 1) { return a.allocated() ? a.extent(dim) : 0; }
int32 line_rows() { return std::min(g_linecount.TotalLineCount, ext(g_lines.LineTable)); }
int32 server_count() {
  return std::min({g_linecount.XplServerCount, ext(g_lines.XplServerPort), ext(g_lines.XplSrvDone)});
}
int32 client_count() {
  return std::min({g_linecount.XplClientCount, ext(g_lines.XplClientPort), ext(g_lines.XplCliDone),
                   ext(g_lines.XplClientSS)});
}

[[noreturn]] void fail(std::string_view routine, const std::string& text) {
  COMP_MESSAGE(0, 0, 2, 1, text);
  ABNORMAL_END(routine, 0);
}

std::string line_label(int32 row) { return "XPL line " + g_lines.LineName(row).trimmed(); }

// One side of the link: the server lines (rows of role 1) or the client
// lines (role 2) with their tables and channel operations.
struct Side {
  bool server;
  int32 role() const { return server ? 1 : 2; }
  int32 count() const { return server ? server_count() : client_count(); }
  int32 port(int32 k) const { return server ? g_lines.XplServerPort(k) : g_lines.XplClientPort(k); }
  int32 type(int32 k) const { return server ? g_lines.XplSrvKey(k) : g_lines.XplCliKey(k); }
  logical& done(int32 k) const { return server ? g_lines.XplSrvDone(k) : g_lines.XplCliDone(k); }
  bool pooled(int32 k) const { return server ? cosim_server_pooled(type(k)) : cosim_client_pooled(type(k)); }
  void send_int(int32 k, int32 v) const {
    server ? cosim_server_send_int(0, v, port(k), type(k)) : cosim_client_send_int(0, v, port(k), type(k));
  }
  void send_real(int32 k, f64 v) const {
    server ? cosim_server_send_real(0, v, port(k), type(k)) : cosim_client_send_real(0, v, port(k), type(k));
  }
  void send_message(int32 k) const {
    server ? cosim_server_send_message(0, port(k), type(k)) : cosim_client_send_message(0, port(k), type(k));
  }
  bool recv_message(int32 k) const {
    return server ? cosim_server_recv_message(0, false, port(k), type(k))
                  : cosim_client_recv_message(0, false, port(k), type(k));
  }
  void recv_int(int32 k, int32& v) const {
    server ? cosim_server_recv_int(0, v, port(k), type(k)) : cosim_client_recv_int(0, v, port(k), type(k));
  }
  void recv_real(int32 k, f64& v) const {
    server ? cosim_server_recv_real(0, v, port(k), type(k)) : cosim_client_recv_real(0, v, port(k), type(k));
  }
  bool broken(int32 k) const {
    return server ? cosim_server_broken(port(k), type(k)) : cosim_client_broken(port(k), type(k));
  }
  void wait(int32 k) const {
    server ? cosim_server_wait(port(k), type(k), kXplPollWaitMs) : cosim_client_wait(port(k), type(k), kXplPollWaitMs);
  }
  // The pooled channels of the side: send every built message / receive one
  // message per channel. A fault of the pool ends the run.
  void flush_all(std::string_view routine) const {
    try {
      server ? cosim_server_flush_all() : cosim_client_flush_all();
    } catch (const std::exception& e) {
      fail(routine, std::string("XPL link: ") + e.what());
    }
  }
  void recv_all(std::string_view routine) const {
    try {
      server ? cosim_server_recv_all() : cosim_client_recv_all();
    } catch (const std::exception& e) {
      fail(routine, std::string("XPL link: ") + e.what());
    }
  }
};

constexpr Side kServers{true};
constexpr Side kClients{false};

// Polls the side's lines until each has a message with the code; body(k, j)
// reads the rest of line k's message (row j). A direct channel with nothing
// waiting is waited on in select; a closed one ends the run. A pooled
// channel holds this cycle's message already, so one of another code can
// never be followed by the right one: it ends the run.
template <class Body>
void wait_for_all(const Side& side, int32 code, std::string_view routine, Body body) {
  const int32 total = side.count();
  for (int32 k = 1; k <= total; ++k) side.done(k) = kFalse;
  const int32 rows = line_rows();
  int32 arrived = 0;
  while (arrived < total) {
    int32 k = 0, first_waiting = 0;
    for (int32 j = 1; j <= rows && k < total; ++j) {
      if (g_lines.LineTable(j, 4) != side.role()) continue;
      ++k;
      if (is_true(side.done(k))) continue;
      if (side.recv_message(k)) {
        int32 got = -1;
        side.recv_int(k, got);
        if (got == code) {
          if (body(k, j)) {
            side.done(k) = kTrue;
            ++arrived;
          }
          continue;
        }
        if (side.pooled(k))
          fail(routine, line_label(j) + ": message " + std::to_string(got) + " arrived on port " +
                            std::to_string(side.port(k)) + " where message " + std::to_string(code) + " was expected");
      }
      if (side.broken(k))
        fail(routine, line_label(j) + ": the channel on port " + std::to_string(side.port(k)) +
                          " to the other project is closed");
      if (first_waiting == 0) first_waiting = k;
    }
    if (arrived < total && first_waiting > 0) side.wait(first_waiting);
  }
}

void send_signals(const Side& side, int32 k, int32 j);

// Sends each line of the side its step message: the code, the time, the
// line's conductor values value(k, j, b), b = 1..n, and its signals; then
// flushes the side's pooled channels.
template <class Value>
void send_step(const Side& side, int32 code, Value value) {
  const int32 total = side.count();
  const int32 rows = line_rows();
  int32 k = 0;
  for (int32 j = 1; j <= rows && k < total; ++j) {
    if (g_lines.LineTable(j, 4) != side.role()) continue;
    ++k;
    const int32 n = g_lines.LineTable(j, 5);
    side.send_int(k, code);
    side.send_real(k, g_run.TIME);
    for (int32 b = 1; b <= n; ++b) side.send_real(k, value(k, j, b));
    send_signals(side, k, j);
    side.send_message(k);
  }
  side.flush_all("TLINE_STEP");
}

// m signal values of a message into CSCR from the row's first received
// slot: what fits the row's count and the array is stored, the rest dropped.
void read_signals(const Side& side, int32 k, int32 j) {
  int32 m = 0;
  side.recv_int(k, m);
  RtArray<f64>& recv = g_case.XplRecvSignals;
  const int32 first = g_lines.LineTable(j, 8);
  int32 room = std::max(0, std::min(g_lines.LineTable(j, 9), ext(recv) - first + 1));
  if (first < 1) room = 0;
  const int32 keep = std::clamp(m, 0, room);
  for (int32 c = 0; c < keep; ++c) side.recv_real(k, recv(first + c));
  if (m > keep && !g_xpl.SignalOverflowWarned) {
    g_xpl.SignalOverflowWarned = true;
    COMP_WARNING(0, 0, 1,
                 line_label(j) + ": " + std::to_string(m) + " control signals received, room for " +
                     std::to_string(keep) + "; the rest are dropped");
  }
}

void send_signals(const Side& side, int32 k, int32 j) {
  const int32 m = std::max(0, g_lines.LineTable(j, 7));
  const int32 first = g_lines.LineTable(j, 6);
  side.send_int(k, m);
  for (int32 c = 0; c < m; ++c) side.send_real(k, g_case.XplSendSignals(first + c));
}

// The connection passes of the first run.
void connect_channels() {
  LineGroup& g = g_lines;
  const int32 ns = server_count();
  const int32 nc = client_count();
  const int32 rows = line_rows();
  g_cosim.ServerLoopbackOnly = !g_run.LinkActive;
  // Every port must name a channel: 1 to 65535 on a direct channel, a
  // positive key distinct from the side's other keys on a pooled one.
  auto check_ports = [&](const Side& side) {
    int32 k = 0;
    for (int32 j = 1; j <= rows && k < side.count(); ++j) {
      if (g.LineTable(j, 4) != side.role()) continue;
      ++k;
      const int32 p = side.port(k);
      bool bad = p < 1 || (!side.pooled(k) && p > 65535);
      for (int32 i = 1; i < k && !bad; ++i) bad = side.pooled(i) && side.pooled(k) && side.port(i) == p;
      if (bad) fail("XPL_INIT", line_label(j) + ": port " + std::to_string(p) + " cannot name its channel");
    }
  };
  check_ports(kServers);
  check_ports(kClients);

  int32 servers = 0, clients = 0, passes = 0;
  bool first_server_pass = true;
  // Registering a pooled channel can meet a fault of its table.
  try {
    for (;;) {
      if (ns > 0 && servers < ns) {
        int32 k = 0;
        for (int32 j = 1; j <= rows && k < ns; ++j) {
          if (g.LineTable(j, 4) != 1) continue;
          ++k;
          if (is_true(g.XplSrvDone(k))) continue;
          int32& port = g.XplServerPort(k);
          const int32 type = g.XplSrvKey(k);
          if (first_server_pass) {
            cosim_open_server(port, g.XplSrvForeignId(k), type);
            if (!cosim_listen(1, port, 0, type))
              fail("XPL_INIT", line_label(j) + ": the server port " + std::to_string(port) + " cannot be bound");
          }
          if (cosim_accept(port, 0, type)) {
            g.XplSrvDone(k) = kTrue;
            ++servers;
          }
        }
        first_server_pass = false;
      }
      if (clients < nc) {
        ++passes;
        int32 k = 0;
        for (int32 j = 1; j <= rows && k < nc; ++j) {
          if (g.LineTable(j, 4) != 2) continue;
          ++k;
          if (is_true(g.XplCliDone(k))) continue;
          const std::string host = g.XplHost(ns + k).trimmed();
          if (cosim_open_client(host.c_str(), g.XplClientPort(k), g.XplCliForeignId(k), g.XplCliKey(k))) {
            g.XplCliDone(k) = kTrue;
            ++clients;
          }
        }
      }
      if (servers < ns) continue;
      if (clients >= nc) break;
      if (passes >= nc + 200) {
        COMP_MESSAGE(0, 0, 2, 1, "XPL Connections cannot be established.");
        ABNORMAL_END("XPL_CLIENT", 0);
      }
      // A client started before its server: the passes are spread out.
      std::this_thread::sleep_for(std::chrono::milliseconds(kXplClientPassPauseMs));
    }
  } catch (const std::runtime_error& e) {
    fail("XPL_INIT", std::string("XPL link: ") + e.what());
  }
}

// Adds client line k's end conductance (row j) to its subsystem's matrix.
void stamp_client_conductance(int32 k, int32 j) {
  const LineGroup& g = g_lines;
  const int32 ss = g.XplClientSS(k);
  const int32 n = g.LineTable(j, 5);
  GmView gm;
  SpView sp;
  SSV_GM(ss, gm);
  SSV_SPARS(ss, sp);
  for (int32 a = 1; a <= n; ++a) {
    const int32 p = g.XplClientNode(a, k);
    f64 s = 0.0;
    for (int32 b = 1; b <= n; ++b) {
      s += g.LineTermG(a, b, j);
      const int32 q = g.XplClientNode(b, k);
      if (q != p) {
        gm(q, p) -= g.LineTermG(b, a, j);
        sp.set(q, p);
        sp.set(p, q);
      }
    }
    gm(p, p) += s;
  }
}

}  // namespace

void XPL_RESET() {
  XplLinkState& x = g_xpl_link;
  x.SettingsReceived = false;
  x.Numbering = 0;
  x.Name1.assign(26, ' ');
  x.Name2.assign(26, ' ');
}

void REC_XPL_PORT() {
  LineGroup& g = g_lines;
  for (int32 k = 1; k <= ext(g.XplHost); ++k) g.XplHost(k).blank();
  const int32 ns = server_count();
  const int32 nc = client_count();
  int32 total = 0;
  link_recv_int(0, total);
  if (total != g_linecount.XplServerCount + g_linecount.XplClientCount || ns != g_linecount.XplServerCount ||
      nc != g_linecount.XplClientCount) {
    COMP_MESSAGE(0, 0, 2, 1, "Total number received does not match the total number of XPL lines");
    ABNORMAL_END("REC_XPL_PORT", 0);
  }
  const int32 rows = line_rows();
  for (const Side* side : {&kServers, &kClients}) {
    int32 k = 0;
    for (int32 j = 1; j <= rows && k < side->count(); ++j) {
      if (g.LineTable(j, 4) != side->role()) continue;
      ++k;
      int32 type = 0, port = 0, id = 0;
      std::string host;
      link_recv_int(0, type);
      link_recv_string(0, 72, host);
      link_recv_int(0, port);
      link_recv_int(0, id);
      if (link_read_overrun(0)) {
        COMP_MESSAGE(0, 0, 2, 1, "The XPL line table from the design environment ends before its last line");
        ABNORMAL_END("REC_XPL_PORT", 0);
      }
      if (!g_run.FirstRun) continue;
      const std::size_t e = host.find_last_not_of(' ');
      const std::string shown = e == std::string::npos ? std::string() : host.substr(0, e + 1);
      if (side->server) {
        g.XplHost(k).set("localhost");
        g.XplSrvKey(k) = type;
        g.XplServerPort(k) = port;
        g.XplSrvForeignId(k) = id;
      } else {
        g.XplHost(ns + k).set(host);
        g.XplCliKey(k) = type;
        g.XplClientPort(k) = port;
        g.XplCliForeignId(k) = id;
      }
      textio::FreeLine()
          .text(side->server ? "server lines: Clientid, name, port, host,frn clientid "
                             : "client lines: Clientid, name, port, host, frn clientid ")
          .integer(g_run.ClientId)
          .text(" " + g.LineName(j).trimmed())
          .integer(port)
          .text(" " + shown)
          .integer(id)
          .write();
    }
  }
}

void XPL_INIT() {
  LineGroup& g = g_lines;
  const int32 ns = server_count();
  const int32 nc = client_count();
  for (int32 k = 1; k <= ext(g.XplSrvDone); ++k) g.XplSrvDone(k) = kFalse;
  for (int32 k = 1; k <= ext(g.XplCliDone); ++k) g.XplCliDone(k) = kFalse;
  if (ns == 0 && nc == 0) return;
  if (g_run.FirstRun) connect_channels();
  const int32 rows = line_rows();

  if (g_run.ReadDataPass) {
    if (ns > 0) {
      int32 k = 0;
      for (int32 j = 1; j <= rows && k < ns; ++j) {
        if (g.LineTable(j, 4) != 1) continue;
        ++k;
        const int32 n = g.LineTable(j, 5);
        kServers.send_int(k, 71);
        kServers.send_int(k, n);
        for (int32 a = 1; a <= n; ++a)
          for (int32 b = a; b <= n; ++b) kServers.send_real(k, g.LineTermG(a, b, j));
        kServers.send_message(k);
      }
      kServers.flush_all("XPL_INIT");
    }
    if (nc > 0) {
      kClients.recv_all("XPL_INIT");
      const int32 maxmodes = std::min(ext(g.LineTermG, 1), ext(g.LineTermG, 2));
      wait_for_all(kClients, 71, "XPL_INIT", [&](int32 k, int32 j) {
        int32 n = -1;
        kClients.recv_int(k, n);
        if (n != g.LineTable(j, 5) || n > maxmodes || n < 0)
          fail("XPL_INIT", line_label(j) + ": its server sent " + std::to_string(n) + " conductors where the line has " +
                               std::to_string(g.LineTable(j, 5)) + " (at most MAXMODES " + std::to_string(maxmodes) +
                               ")");
        for (int32 a = 1; a <= n; ++a)
          for (int32 b = a; b <= n; ++b) {
            f64 v = 0.0;
            kClients.recv_real(k, v);
            g.LineTermG(a, b, j) = v;
            g.LineTermG(b, a, j) = v;
          }
        return true;
      });
      int32 k = 0;
      for (int32 j = 1; j <= rows && k < nc; ++j) {
        if (g.LineTable(j, 4) != 2) continue;
        ++k;
        stamp_client_conductance(k, j);
      }
    }
  }

  if (nc > 0) {
    int32 k = 0;
    for (int32 j = 1; j <= rows && k < nc; ++j) {
      if (g.LineTable(j, 4) != 2) continue;
      ++k;
      kClients.send_int(k, 74);
      kClients.send_int(k, 1);
      kClients.send_int(k, g_run.StepCount);
      kClients.send_real(k, g_run.DELT);
      kClients.send_real(k, g_run.FINTIM);
      kClients.send_message(k);
    }
    kClients.flush_all("XPL_INIT");
  }
  if (ns > 0) {
    kServers.recv_all("XPL_INIT");
    bool mismatch = false;
    wait_for_all(kServers, 74, "XPL_INIT", [&](int32 k, int32) {
      int32 form = 0;
      kServers.recv_int(k, form);
      if (form == 1) {
        int32 step = 0;
        f64 delt = 0.0, fintim = 0.0;
        kServers.recv_int(k, step);
        kServers.recv_real(k, delt);
        kServers.recv_real(k, fintim);
        const f64 tol = 1e-20 * g_run.DELT;
        // A NaN never compares equal.
        if (step != g_run.StepCount || !(std::abs(delt - g_run.DELT) <= tol) ||
            !(std::abs(fintim - g_run.FINTIM) <= tol))
          mismatch = true;
      }
      if (mismatch) {
        COMP_MESSAGE(0, 0, 2, 2, "Projects linked with XPL lines have different");
        COMP_MESSAGE(0, 0, 2, -1, " startup times, time steps or finish times.");
        ABNORMAL_END("XPL_INIT", 0);
      }
      return true;
    });
  }
}

void XPL_VOLT_EXCHANGE() {
  const LineGroup& g = g_lines;
  const int32 ns = server_count();
  const int32 nc = client_count();
  if (ns == 0 && nc == 0) return;
  if (nc > 0)
    send_step(kClients, 72, [&](int32 k, int32, int32 b) {
      return g_nodes.NodeVoltage(g.XplClientNode(b, k), g.XplClientSS(k));
    });
  if (ns > 0) {
    kServers.recv_all("TLINE_STEP");
    wait_for_all(kServers, 72, "TLINE_STEP", [&](int32 k, int32 j) {
      f64 t = 0.0;
      kServers.recv_real(k, t);
      const int32 n = g.LineTable(j, 5);
      for (int32 b = 1; b <= n; ++b) kServers.recv_real(k, g_lines.XplSrvValues(b, k));
      read_signals(kServers, k, j);
      return true;
    });
  }
}

void XPL_CUR_EXCHANGE() {
  const LineGroup& g = g_lines;
  const int32 ns = server_count();
  const int32 nc = client_count();
  if (ns == 0 && nc == 0) return;
  if (ns > 0)
    send_step(kServers, 73, [&](int32, int32 j, int32 b) { return g_nodes.LineEndCurrent(b, 2, j); });
  if (nc > 0) {
    kClients.recv_all("TLINE_STEP");
    wait_for_all(kClients, 73, "TLINE_STEP", [&](int32 k, int32 j) {
      f64 t = 0.0;
      kClients.recv_real(k, t);
      const int32 ss = g.XplClientSS(k);
      const int32 n = g.LineTable(j, 5);
      for (int32 b = 1; b <= n; ++b) {
        f64 v = 0.0;
        kClients.recv_real(k, v);
        g_nodes.NodeLineCur(g.XplClientNode(b, k), ss) -= v;
        // The line's history current at this end; the end of the step adds
        // the conductance product (as for the far end of a local line).
        g_nodes.LineEndCurrent(b, 1, j) = v;
      }
      read_signals(kClients, k, j);
      return true;
    });
  }
}

void xpl_client_end_current(int32 row, int32 k) {
  const LineGroup& g = g_lines;
  if (k < 1 || k > client_count()) return;
  const int32 n = g.LineTable(row, 5);
  const int32 ss = g.XplClientSS(k);
  for (int32 a = 1; a <= n; ++a) {
    f64 s = 0.0;
    for (int32 b = 1; b <= n; ++b) s += g.LineTermG(a, b, row) * g_nodes.NodeVoltage(g.XplClientNode(b, k), ss);
    g_nodes.LineEndCurrent(a, 1, row) += s;
  }
}

bool xpl_client_current_out(int32 row, int32 conductor, int32 ss, int32 node, f64& current) {
  const LineGroup& g = g_lines;
  int32 k = 0;
  for (int32 j = 1; j <= row; ++j)
    if (g.LineTable(j, 4) == 2) ++k;
  if (k < 1 || k > client_count() || conductor < 1 || conductor > g.LineTable(row, 5) ||
      conductor > ext(g.XplClientNode))
    return false;
  if (g.XplClientSS(k) != ss || g.XplClientNode(conductor, k) != node) return false;
  current = g_nodes.LineEndCurrent(conductor, 1, row);
  return true;
}

void SEND_XPLLINE() {
  const LineGroup& g = g_lines;
  link_send_int(0, 19);
  link_send_int(0, g_linecount.XplServerCount);
  link_send_int(0, g_linecount.XplClientCount);
  const int32 rows = line_rows();
  for (int32 role = 1; role <= 2; ++role)
    for (int32 j = 1; j <= rows; ++j)
      if (g.LineTable(j, 4) == role) link_send_string(0, g.LineName(j).trimmed());
  link_send_message(0);
}

void SEND_TEXT(std::string_view text) { link_send_string(0, text); }

}  // namespace korva
