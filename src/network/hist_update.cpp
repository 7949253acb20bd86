// Branch history update (trapezoidal companion models) and chatter detection.
#include <cmath>
#include <cstddef>
#include <string>

#include "input/run_setup.hpp"
#include "network/network.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"
#include "transformers/transformers.hpp"

namespace korva {

using namespace net;

void HIST_UPDATE(int32 ss) {
  DSMDYN(ss);
  const int32 nb = BranchCount(ss);
  if (nb < 1) return;
  f64* nh = &NodeHistCur(1, ss);  // nh[n - 1] is node n
  const logical* defrd = column1(DEFRDBR, ss);
  const logical* inductor = column1(INDUCTOR, ss);
  const logical* capacitr = column1(CAPACITR, ss);
  const int32* ief = column1(IEF, ss);
  const int32* iet = column1(IET, ss);
  const f64* cbr = column1(CBR, ss);
  const f64* g2l = column1(G2L, ss);
  const f64* g2c = column1(G2C, ss);
  const f64* v12l = column1(V12L, ss);
  const f64* v20l = column1(V20L, ss);
  const f64* rlg = column1(RLG, ss);
  const f64* rcg = column1(RCG, ss);
  f64* ccl = column1(CCL, ss);
  f64* ccld = column1(CCLD, ss);
  f64* ccc = column1(CCC, ss);
  f64* cccd = column1(CCCD, ss);
  f64* ccbr = column1(CCBR, ss);
  f64* ccbrd = column1(CCBRD, ss);
  for (int32 br = 1; br <= nb; ++br) {
    if (is_true(defrd[br])) continue;
    const bool ind = is_true(inductor[br]);
    const bool cap = is_true(capacitr[br]);
    if (!ind && !cap) continue;
    const f64 i = cbr[br];
    f64 h = 0.0;
    if (ind) {
      ccld[br] = ccl[br];
      ccl[br] = g2l[br] * v12l[br] + i;
      h = ccl[br] * rlg[br];
    }
    if (cap) {
      cccd[br] = ccc[br];
      ccc[br] = -g2c[br] * v20l[br] - i;
      h = h + ccc[br] * rcg[br];
    }
    ccbrd[br] = ccbr[br];
    ccbr[br] = h;
    const int32 t = iet[br];
    const int32 f = ief[br];
    if (t != 0) nh[t - 1] -= h;
    if (f != 0) nh[f - 1] += h;
  }
}

void CHATTER_DET(int32 ss, int32 mode) {
  if (mode == 3) return;
  const f64 level = SsChatterLevel(ss);
  const bool nodes = mode == 1;
  const int32 count = nodes ? BusCount(ss) : BranchCount(ss);
  if (count < 1) return;
  bool pending = is_true(ChatterPending(ss));
  // Chatter is reported while the console plot is on or the link is active.
  const bool write = g_setup.ShowProgress || g_run.LinkActive;
  for (int32 i = 1; i <= count; ++i) {
    int32& cnt = nodes ? NodeChatterCount(i, ss) : BranchChatterCount(i, ss);
    if (pending) {
      cnt = 0;
      continue;
    }
    const f64 old = nodes ? NodeVoltage(i, ss) : CBR(i, ss);
    const f64 nw = nodes ? SolVoltage(i) : SolBranchCur(i);
    const f64 mid = (old + nw) * 0.5;
    int32 c = cnt;
    if (nw >= mid)
      c = (c < 0 && std::fabs(nw - mid) > level) ? 1 - c : 1;
    else
      c = (c >= 0 && std::fabs(nw - mid) > level) ? -c - 1 : -1;
    if (c > 5 || c < -5) {
      ChatterPending(ss) = kTrue;
      pending = true;
      c = 0;
      if (write) {
        if (nodes && is_true(NodeChatterMsg(i, ss))) {
          textio::console_write("Voltage chatter:        SS# " + textio::fmt_I(ss, 2) + " Node# " +
                                textio::fmt_I(i, 4) + "\n");
          NodeChatterMsg(i, ss) = kFalse;
        } else if (mode == 2 && is_true(BranchChatterMsg(i, ss))) {
          textio::console_write("Current chatter:        SS# " + textio::fmt_I(ss, 2) + "   Br# " +
                                textio::fmt_I(i, 4) + "\n");
          BranchChatterMsg(i, ss) = kFalse;
        }
      }
    }
    cnt = c;
  }
}

void SET_CHATOPT(int32 ss, int32 interpolate, int32 remove) {
  SsInterpolate(ss) = to_logical(interpolate == 1);
  SsRemoveChatter(ss) = to_logical(remove == 1);
}

}  // namespace korva
