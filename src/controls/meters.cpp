/*
 * Advances the readings of network meters by one step per call. METER_UPDATE steps the voltage
 * meters first, then the power meters, which take subsystem, kind and nodes from a voltage meter
 * and, for kind 1, its reading too, so the two loops must keep this order. volt and current_out
 * fetch the network quantities and give 0 or skip an entry whose index falls outside its array.
 * The stored reading is also the filter's memory, so changing it between calls carries into later
 * steps.
 */
#include "controls/meters.hpp"

#include <algorithm>
#include <cmath>

#include "lines/lines.hpp"
#include "run/run_state.hpp"
#include "storage/gui_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/solve_arrays.hpp"

namespace korva {

namespace {

// In a balanced set the spread between highest and lowest phase averages 3 sqrt 2 / pi times the
// line-to-line rms value; this factor undoes that, so a mean spread of 135 V reads about 100 V.
constexpr f64 kLineToLine = 0.7404804896930618;  // pi / (3 sqrt 2)
// The same for the spread of three line currents, scaled to the rms of one phase, hence smaller by
// sqrt 3.
constexpr f64 kPhaseCurrent = 0.42751661005395525;  // pi / (3 sqrt 6)
constexpr f64 kInvSqrt3 = 0.577350269189626;

struct Net {
  RtArray<f64>& v;
  RtArray<f64>& cbr;
  RtArray<int32>& ief;
  RtArray<int32>& iet;
  RtArray<int32>& wfrom;
  RtArray<int32>& wto;
  RtArray<f64>& wcur;
};

// Node voltage; a node below 1 (ground) or outside the network is 0 V.
f64 volt(const Net& n, int32 node, int32 ss) {
  if (node < 1 || !n.v.allocated() || node > n.v.extent(1) || ss < 1 || ss > n.v.extent(2)) return 0.0;
  return n.v(node, ss);
}

// Positive root y' of (1 + w) y'^2 - y y' = c w u^2 / 4, an implicit smoothing step on the square.
// A constant u settles at sqrt(c) |u| / 2. Nothing is divided by y, so a reading of 0 needs no
// special start: y = 0, u = 1, c = 4, w = 1 gives sqrt(8) / 4 = 0.707.
f64 recursive_rms(f64 y, f64 u, f64 c, f64 w) { return (std::sqrt(y * y + c * u * u * w * (1.0 + w)) + y) * 0.5 / (1.0 + w); }

// Current out of node `node` of subsystem ss in phase k of power meter p.
f64 current_out(const Net& n, int32 p, int32 k, int32 node, int32 ss) {
  f64 sum = 0.0;
  RtArray<int32>& br = g_gui.Meter3Inputs;
  const int32 nb = std::min(g_gui.MeterCount3, br.allocated() ? br.extent(3) : 0);
  const bool have_br = n.cbr.allocated() && n.ief.allocated() && n.iet.allocated() && ss >= 1 &&
                       ss <= n.cbr.extent(2) && ss <= n.ief.extent(2) && ss <= n.iet.extent(2);
  for (int32 j = 1; j <= nb; ++j) {
    const int32 b = br(p, k, j);
    if (b == 0 || !have_br || b < 1 || b > n.cbr.extent(1) || b > n.ief.extent(1) || b > n.iet.extent(1)) continue;
    // The branch current counts from its IEF node to its IET node: it adds when it leaves the
    // metered node and subtracts when it arrives.
    if (n.ief(b, ss) == node) {
      sum += n.cbr(b, ss);
    } else if (n.iet(b, ss) == node) {
      sum -= n.cbr(b, ss);
    }
  }
  RtArray<int32>& wd = g_gui.Meter3PairsA;
  const int32 nw = std::min(g_gui.MeterCount4, wd.allocated() ? wd.extent(3) : 0);
  const bool have_w = n.wcur.allocated() && n.wfrom.allocated() && n.wto.allocated();
  for (int32 j = 1; j <= nw; ++j) {
    // The list holds the pair as t, w, while the winding arrays are indexed (w, t).
    const int32 t = wd(p, k, j, 1);
    const int32 w = wd(p, k, j, 2);
    if (t == 0 || w == 0 || !have_w) continue;
    if (w < 1 || t < 1 || w > n.wcur.extent(1) || t > n.wcur.extent(2) || w > n.wfrom.extent(1) ||
        t > n.wfrom.extent(2) || w > n.wto.extent(1) || t > n.wto.extent(2))
      continue;
    if (n.wfrom(w, t) == node) {
      sum += n.wcur(w, t);
    } else if (n.wto(w, t) == node) {
      sum -= n.wcur(w, t);
    }
  }
  RtArray<int32>& ln = g_gui.Meter3PairsB;
  const int32 nl = std::min(g_gui.MeterCount5, ln.allocated() ? ln.extent(3) : 0);
  for (int32 j = 1; j <= nl; ++j) {
    const int32 line = ln(p, k, j, 1);
    const int32 cond = ln(p, k, j, 2);
    if (line == 0 || cond == 0) continue;
    f64 i = 0.0;
    if (line_current_out(line, cond, ss, node, i)) sum += i;
  }
  return sum;
}

}  // namespace

void METER_UPDATE() {
  const f64 delt = g_run.DELT;
  const f64 e = std::exp(-kMeterRate * delt);
  // A DELT of 50 us gives w = 0.0025 and e of about 0.9975; the cap acts for steps above 20 ms.
  const f64 w = std::min(1.0, kMeterRate * delt);
  // The winding arrays stay empty while the case has no transformers.
  const Net net{g_nodes.NodeVoltage, g_branch.CBR,      g_branch.IEF,           g_branch.IET,
                g_nodes.TrfNodeFrom, g_nodes.TrfNodeTo, g_nodes.TrfWindingCurOut};

  RtArray<f64>& mv = g_gui.MeterValues;
  RtArray<int32>& def = g_gui.MeterDef;
  RtArray<int32>& nodes = g_gui.MeterInputs;
  if (!mv.allocated() || !def.allocated() || !nodes.allocated()) return;
  const int32 nvm = std::min(g_gui.NumMeters, mv.extent(1));
  for (int32 m = 1; m <= nvm; ++m) {
    const int32 ss = def(m, 1);
    const int32 kind = def(m, 2);
    const f64 v1 = volt(net, nodes(m, 1), ss);
    const f64 v2 = volt(net, nodes(m, 2), ss);
    const f64 v3 = volt(net, nodes(m, 3), ss);
    f64& y = mv(m);
    if (kind == 3) {
      const f64 hi = std::max({-1e20, v1, v2, v3});
      const f64 lo = std::min({1e20, v1, v2, v3});
      y = y * e + (1.0 - e) * kLineToLine * (hi - lo);
    } else if (kind == 1) {
      y = recursive_rms(y, v1, 4.0, w);
    } else if (kind == 2) {
      f64 u = std::fabs(v1);
      if (nodes(m, 2) >= 1) u += std::fabs(v2);
      // u adds two magnitudes, so c = 1 halves the result: nodes at +100 V and -100 V give u = 200
      // and settle at 100.
      y = recursive_rms(y, u, 1.0, w);
    } else {
      y = 0.0;
    }
  }

  RtArray<int32>& src = g_gui.Meter3Source;
  RtArray<f64>& pv = g_gui.Meter3Values;
  if (!src.allocated() || !pv.allocated()) return;
  const int32 npm = std::min(g_gui.NumMeters3, pv.extent(1));
  const int32 vm_rows = def.extent(1);  // the voltage meters allocated
  for (int32 p = 1; p <= npm; ++p) {
    const int32 m = src(p);
    if (m < 1 || m > vm_rows) continue;  // no such voltage meter: left unchanged
    const int32 ss = def(m, 1);
    const int32 kind = def(m, 2);
    if (kind == 3) {
      const int32 n[3] = {nodes(m, 1), nodes(m, 2), nodes(m, 3)};
      const f64 v[3] = {volt(net, n[0], ss), volt(net, n[1], ss), volt(net, n[2], ss)};
      f64 P = 0.0, Q = 0.0, hi = -1e20, lo = 1e20;
      for (int32 k = 0; k < 3; ++k) {
        const f64 i = current_out(net, p, k + 1, n[k], ss);
        if (n[k] != 0) P += i * v[k];
        const f64 d = v[(k + 1) % 3] - v[(k + 2) % 3];
        // In a balanced set the difference of the other two voltages over sqrt 3 is this phase's
        // voltage delayed by 90 degrees, so no past samples are needed. Q is positive when the
        // outgoing current lags.
        Q += i * kInvSqrt3 * d;
        hi = std::max(hi, i);
        lo = std::min(lo, i);
      }
      pv(p, 1) = pv(p, 1) * e + (1.0 - e) * kPhaseCurrent * (hi - lo);
      pv(p, 2) = pv(p, 2) * e + (1.0 - e) * P;
      pv(p, 3) = pv(p, 3) * e + (1.0 - e) * Q;
    } else if (kind == 1) {
      const int32 n1 = nodes(m, 1);
      const f64 i = current_out(net, p, 1, n1, ss);
      const f64 P = n1 != 0 ? i * volt(net, n1, ss) : 0.0;
      pv(p, 1) = recursive_rms(pv(p, 1), i, 4.0, w);
      pv(p, 2) = pv(p, 2) * e + (1.0 - e) * P;
      // Reactive power from the apparent power S = Irms Vrms and the active
      // power: |Q| = sqrt(S^2 - P^2), written while S exceeds P.
      const f64 S = pv(p, 1) * mv(m);
      // The root has no sign, so leading and lagging currents read alike. The max covers P below
      // -S: S = 5, P = -6 gives 25 - 36, hence 0.
      if (S > pv(p, 2)) pv(p, 3) = std::sqrt(std::max(0.0, S * S - pv(p, 2) * pv(p, 2)));
    } else {
      // Power is formed for kinds 1 and 3, so a power meter on a kind 2 voltage meter reads zero.
      pv(p, 1) = 0.0;
      pv(p, 2) = 0.0;
      pv(p, 3) = 0.0;
    }
  }
}

}  // namespace korva
