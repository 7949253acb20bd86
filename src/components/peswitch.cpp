#include "components/peswitch.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "input/component_checks.hpp"
#include "input/snapshot_io.hpp"
#include "network/network.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace S = pesw_slot;

namespace {

// A switch's STOR block addressed once: st[k] = S(k) = STOR(n + k).
struct SlotBlock {
  f64* first;  // STOR(n + 1)
  f64& operator[](int32 k) const { return first[k - 1]; }
};

struct PeswData {
  int32 type;
  bool flag;
  f64 Ron, Roff, Vbf, Vbr, Vf, tq;
};

// Where one switch's values lie in the run-time arrays: its records and
// its branch's elements, each addressed once. A kept set holds as long as no
// owning array has moved (RtMemory::Changes) and the switch is called with
// the same record pointers, branch and nodes.
struct PeswCols {
  std::uint64_t changes;
  int32 r, l, f, n, ss, br, nf, nt;
  int32* stori;       // STORI(r)
  logical* storl;     // STORL(l)
  f64* storf;         // STORF(f)
  f64* st;            // STOR(n + 1)
  int32* iorv;        // IORV(br, ss)
  f64* threshold;     // SwThreshold(br, ss)
  f64* fraction;      // SwFraction(br, ss)
  const f64* cbr;     // CBR(br, ss)
  const logical* openbr;  // OPENBR(br, ss)
  const f64* geq;     // GEQ(br, ss)
  const f64* gon;     // SwGOn(br, ss)
  const f64* goff;    // SwGOff(br, ss)
  const int32* ief;   // IEF(br, ss)
  const int32* iet;   // IET(br, ss)
  const f64* vfrom;   // NodeVoltage(nf, ss), null for ground
  const f64* vto;     // NodeVoltage(nt, ss), null for ground
  const logical* interp;        // SsInterpolate(ss)
  const f64* short_circuit;     // SsShortCircuit(ss)
};

[[gnu::noinline, gnu::cold]] PeswCols pesw_columns(int32 r, int32 l, int32 f, int32 n, int32 ss, int32 br) {
  const int32 nf = g_branch.IEF(br, ss), nt = g_branch.IET(br, ss);
  return {g_rtmem.Changes,
          r, l, f, n, ss, br, nf, nt,
          &g_stor.STORI(r),
          &g_stor.STORL(l),
          &g_stor.STORF(f),
          &g_nodes.STOR(n + 1),
          &g_solve.IORV(br, ss),
          &g_branch.SwThreshold(br, ss),
          &g_solve.SwFraction(br, ss),
          &g_branch.CBR(br, ss),
          &g_branch.OPENBR(br, ss),
          &g_branch.GEQ(br, ss),
          &g_branch.SwGOn(br, ss),
          &g_branch.SwGOff(br, ss),
          &g_branch.IEF(br, ss),
          &g_branch.IET(br, ss),
          nf > 0 ? &g_nodes.NodeVoltage(nf, ss) : nullptr,
          nt > 0 ? &g_nodes.NodeVoltage(nt, ss) : nullptr,
          &g_solve.SsInterpolate(ss),
          &g_switch.SsShortCircuit(ss)};
}

// The kept sets of the switches, in the order of their first calls, and
// where each switch's set is, by its record index r (position + 1, 0 = none).
// The switches are called in the same order every step: the set after the
// last one found is tried first.
std::vector<PeswCols> g_pesw_kept;
std::vector<int32> g_pesw_kept_at;
std::size_t g_pesw_next = 0;

inline bool pesw_holds(const PeswCols& c, int32 r, int32 l, int32 f, int32 n, int32 ss, int32 br) {
  return c.r == r && c.changes == g_rtmem.Changes && c.l == l && c.f == f && c.n == n && c.ss == ss && c.br == br &&
         *c.ief == c.nf && *c.iet == c.nt;
}

// The set of a switch that is not the one expected next: found by r, taken
// anew where it no longer holds, or added.
[[gnu::noinline]] const PeswCols& pesw_find_columns(int32 r, int32 l, int32 f, int32 n, int32 ss, int32 br) {
  const std::size_t key = static_cast<std::size_t>(r);
  if (key >= g_pesw_kept_at.size()) g_pesw_kept_at.resize(key + 1, 0);
  int32& at = g_pesw_kept_at[key];
  if (at == 0) {
    g_pesw_kept.push_back(pesw_columns(r, l, f, n, ss, br));
    at = static_cast<int32>(g_pesw_kept.size());
  }
  PeswCols& c = g_pesw_kept[static_cast<std::size_t>(at - 1)];
  if (!pesw_holds(c, r, l, f, n, ss, br)) c = pesw_columns(r, l, f, n, ss, br);
  g_pesw_next = static_cast<std::size_t>(at);
  return c;
}

// The set of the switch at (r, l, f, n) on branch br of subsystem ss (r >= 1):
// the kept one while it holds, else taken anew and kept.
[[gnu::always_inline]] inline const PeswCols& pesw_kept_columns(int32 r, int32 l, int32 f, int32 n, int32 ss,
                                                                int32 br) {
  std::size_t at = g_pesw_next;
  if (at >= g_pesw_kept.size()) at = 0;
  if (at < g_pesw_kept.size()) {
    const PeswCols& c = g_pesw_kept[at];
    if (pesw_holds(c, r, l, f, n, ss, br)) {
      g_pesw_next = at + 1;
      return c;
    }
  }
  return pesw_find_columns(r, l, f, n, ss, br);
}

// Start of the interval the coming network solution covers, computed as the
// per-step solution computes it (the reference of its timed switching test).
inline f64 step_start() { return static_cast<f64>(g_run.StepCount - 1) * g_run.DELT; }

void message2(bool warning, const std::string& first, const std::string& second) {
  const int32 id1 = g_msg.MsgArgs.id1, id2 = g_msg.MsgArgs.id2;
  if (warning) {
    COMP_WARNING(id1, id2, 2, first);
    COMP_WARNING(id1, id2, -1, second);
  } else {
    COMP_MESSAGE(id1, id2, 0, 2, first);
    COMP_MESSAGE(id1, id2, 0, -1, second);
  }
}

std::string where(int32 br, int32 ss) { return "branch " + std::to_string(br) + " of subsystem " + std::to_string(ss); }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Safety turn-off report, at most two per switch.
[[gnu::noinline, gnu::cold]] void PESW_SAFEOFF(int32 r, int32 n, int32 ss, int32 br) {
  f64& count = g_nodes.STOR(n + S::SafeOffCount);
  if (count >= 2.0) return;
  count += 1.0;
  const bool second = count > 1.5;
  const std::string word = PESW_TYPE(g_stor.STORI(r) - kPeswCodeBase);
  std::string line = word + "Safety off: SS# " + textio::fmt_I(ss, 2) + "   Br# " + textio::fmt_I(br, 4);
  if (second) line += " (Multiple)";
  textio::write_record(g_run.MsgUnit, line);
  std::string tail = " of subsystem " + std::to_string(ss);
  if (second) tail += " [Multiple]";
  message2(false, trimmed(word) + " Safety turn off in branch " + std::to_string(br), tail);
}

// Turns the switch on or off at an instant of the coming interval: armed as a
// timed switching when the instant lies inside it, done now (at the start of
// the interval) when it lies at or before its start, where the strict test
// of the switching-instant search would never take it.
enum class Timed { Armed, DoneNow };
[[gnu::noinline, gnu::cold]] Timed timed_switch(int32 ss, int32 br, f64 tf, bool on, f64 IH, int32 n_base) {
  if (tf > step_start()) {
    if (g_solve.IORV(br, ss) == 5) branch_kinds_may_change(ss);
    g_solve.IORV(br, ss) = 8;
    g_branch.SwThreshold(br, ss) = tf;
    return Timed::Armed;
  }
  if (on) {
    SWBR_CLOSE(ss, br, -13, IH);
    g_nodes.STOR(n_base + S::TurnOnTime) = tf;
  } else {
    SWBR_OPEN(ss, br, 6, 0.0);
    g_nodes.STOR(n_base + S::TurnOffTime) = tf;
  }
  return Timed::DoneNow;
}

// The instant of a switching that the network solution made in the last
// solved interval. The switching code records it exactly; the fraction alone
// is measured from the instant the solution had reached, which the model
// does not know, so it only serves when no recorded instant lies there.
f64 switched_instant(f64 recorded, f64 F) {
  const f64 TIME = g_run.TIME, DELT = g_run.DELT;
  const f64 lo = TIME - 2.0 * DELT, hi = TIME - DELT;
  const f64 eps = 1e-9 * DELT;
  if (recorded >= lo - eps && recorded <= hi + eps) return recorded;
  return TIME - (2.0 - F) * DELT;
}

// Opens a conducting switch whose current has fallen below the holding
// current: with interpolation at the start of the step, reported as a
// safety turn-off; without, at the present time.
[[gnu::noinline, gnu::cold]] void safety_off(int32 r, int32 n, int32 ss, int32 br, bool interp) {
  SWBR_OPEN(ss, br, 6, 0.0);
  if (interp) {
    g_nodes.STOR(n + S::TurnOffTime) = g_run.TIME - g_run.DELT;
    PESW_SAFEOFF(r, n, ss, br);
  } else {
    g_nodes.STOR(n + S::TurnOffTime) = g_run.TIME;
  }
}

[[gnu::noinline, gnu::cold]] void reverse_breakdown(int32 ss, int32 br, int32 n) {
  SWBR_CLOSE(ss, br, 6, 0.0);
  g_nodes.STOR(n + S::Broken) = 1.0;
  message2(true, "Reverse break down of PESwitch in ", where(br, ss));
  g_nodes.STOR(n + S::TurnOnTime) = g_run.TIME - g_run.DELT;
}

// Forward breakdown: the switch closes; a destructive one leaves it broken.
[[gnu::noinline, gnu::cold]] void forward_breakdown(const PeswCols& c) {
  SWBR_CLOSE(c.ss, c.br, 6, 0.0);
  message2(true, "Forward break down of PESwitch in ", where(c.br, c.ss));
  if (!is_true(g_stor.STORL(c.l + 1))) {
    message2(true, "Permanent break down of PESwitch in ", where(c.br, c.ss));
    g_nodes.STOR(c.n + S::Broken) = 1.0;
  }
}

// The switch's step between the calls' common part and the state word.
// The switch's record (at STORI r) names the same slots and branch as the
// call that found c: written so at set-up, checked at a run's first step.
[[gnu::always_inline]] inline void PESW_BODY(const PeswCols& c, int32 g, f64 tf, bool k) {
  const int32 r = c.r, l = c.l, f = c.f, n = c.n, ss = c.ss, br = c.br;
  g_ptrs.NSTORI = r + 8;
  g_ptrs.NSTORL = l + 2;
  g_ptrs.NSTORF = f + 7;
  g_ptrs.NEXC = n + 25;
  // Nothing called here moves the arrays.
  const SlotBlock st{c.st};
  if (st[S::Broken] > 0.5) return;

  const f64 TIME = g_run.TIME, DELT = g_run.DELT;
  const int32 type = c.stori[0] - kPeswCodeBase;
  const f64 IH = c.storf[1], Vf = c.storf[2], Vbf = c.storf[3], tq = c.storf[4];
  const f64 Vbr = std::fabs(c.storf[6]);
  const bool interp = is_true(*c.interp);
  // With interpolation the switching-instant search turns the switch on
  // once its voltage passes Vf, and off once its current falls below IH, by
  // more than the band; the tests at the start of the step take the same
  // band, or a voltage or current that hovers at the threshold within
  // rounding (a diode with Vf = 0 between floating nodes) would switch it at
  // every step start where the search would not.
  const f64 band = interp ? kSwitchBand : 0.0;

  if (g != -1) st[S::GateSeen] = 1.0;

  int32& iorv = *c.iorv;
  // The switch test below writes IORV only with codes other than an
  // arrester's 5: the branch kinds change only if it was 5 (the switchings
  // mark them themselves).
  if (iorv == 5) branch_kinds_may_change(ss);
  f64& threshold = *c.threshold;
  const f64 v = (c.vfrom != nullptr ? *c.vfrom : 0.0) - (c.vto != nullptr ? *c.vto : 0.0);
  const f64 i = *c.cbr;
  f64& fraction = *c.fraction;
  const f64 F = fraction;
  fraction = 1.5;

  // Forward voltage appearing since the last call.
  f64& vlast = st[S::LastVolt];
  if (v > Vf && vlast <= Vf) {
    const f64 a = std::fabs(vlast - v) <= 1e-20 ? 0.0 : (Vf - vlast) / (v - vlast);
    st[S::FwdRiseTime] = TIME - (2.0 - a) * DELT;
    if (st[S::FwdRiseTime] >= st[S::TurnOffTime])
      st[S::OffToFwd] = st[S::FwdRiseTime] - st[S::TurnOffTime];
  }
  const f64 x = (TIME - st[S::TurnOffTime]) * 1e6;

  if (!is_true(*c.openbr)) {
    // ON.
    c.storl[0] = kTrue;
    if (F <= 1.0) {
      st[S::TurnOnTime] = switched_instant(st[S::TurnOnTime], F);
      if (type == kPeswDiode) st[S::FwdRiseTime] = st[S::TurnOnTime];
    }
    if (g != -1) {
      if (i >= IH - band) {
        if (interp) {
          iorv = -13;
          threshold = IH;
        } else {
          iorv = 6;
        }
      } else {
        safety_off(r, n, ss, br, interp);
        if (g == 1 && interp) {
          iorv = 3;
          threshold = Vf;
        }
      }
    } else if (i >= IH) {
      if (k && interp) {
        timed_switch(ss, br, tf, false, IH, n);
      } else {
        SWBR_OPEN(ss, br, 6, 0.0);
        st[S::TurnOffTime] = TIME;
      }
    } else {
      safety_off(r, n, ss, br, interp);
    }
  } else {
    // OFF.
    if (F <= 1.0) st[S::TurnOffTime] = switched_instant(st[S::TurnOffTime], F);
    const int32 on_test = interp ? -13 : 6;
    if (g == 1) {
      if (v > Vf + band) {
        if (k && interp) {
          timed_switch(ss, br, tf, true, IH, n);
        } else {
          SWBR_CLOSE(ss, br, on_test, interp ? IH : 0.0);
          st[S::TurnOnTime] = TIME;
        }
      } else if (v < -Vbr) {
        reverse_breakdown(ss, br, n);
      } else if (interp) {
        iorv = 3;
        threshold = Vf;
      } else {
        iorv = 6;
      }
    } else {
      iorv = 6;
      if (v > Vbf) {
        forward_breakdown(c);
      } else if (v > Vf) {
        if (x < tq && is_true(c.storl[0])) {
          SWBR_CLOSE(ss, br, on_test, interp ? IH : 0.0);
          st[S::TurnOnTime] = TIME - DELT;
        }
      } else if (v < -Vbr) {
        reverse_breakdown(ss, br, n);
      }
    }
  }

  vlast = v;
  if (st[S::FwdRiseTime] >= st[S::TurnOffTime])
    st[S::OffToFwd] = st[S::FwdRiseTime] - st[S::TurnOffTime];
  if (st[S::TurnOnTime] >= st[S::FwdRiseTime])
    st[S::FwdToOn] = st[S::TurnOnTime] - st[S::FwdRiseTime];
}

// The first step of a run from a snapshot: the switch's record at STORI r
// names the pools' slots and the branch that PESW_BODY indexes by, so the
// restored record must be the one the set-up wrote (the pointers take the
// same values in every step).
[[gnu::noinline, gnu::cold]] void peswitch_record_restored(int32 r, int32 l, int32 f, int32 n, int32 ss, int32 br) {
  const int32 at[5] = {1, 2, 4, 5, 7};
  const int32 want[5] = {l, f, ss, br, n};
  const char* what[5] = {"the slot of its logical state", "the slot of its real state", "its subsystem", "its branch",
                         "the slot of its STOR block"};
  for (int32 k = 0; k < 5; ++k)
    if (g_stor.STORI(r + at[k]) != want[k])
      snap::restored_state_damaged("PESWITCH", "!STORI:", r + at[k], g_stor.STORI(r + at[k]),
                                   std::string(what[k]) + ", " + std::to_string(want[k]));
}

// The state word S(14): 1 when the branch conducts.
inline void pesw_state(const PeswCols& c, f64 Ron) {
  const f64 G = *c.geq;
  if (std::fabs(Ron) >= 1.0 / *c.short_circuit)
    c.st[S::State - 1] = G > (*c.gon + *c.goff) / 2.0 ? 1.0 : 0.0;
  else
    c.st[S::State - 1] = G < *c.goff / 2.0 ? 1.0 : 0.0;
}

// The switch's step after the set-up: effective gate, firing instant, the
// body and the state word, on the addresses in c.
[[gnu::always_inline]] inline void pesw_step(const PeswCols& c, int32 type, f64 Ron, int32 gate, f64 delay) {
  const f64 TIME = g_run.TIME, DELT = g_run.DELT;
  const SlotBlock st{c.st};

  // Effective gate.
  int32 g;
  if (gate == 2) {
    g = -1;
  } else if (type == kPeswDiode) {
    g = 1;
    delay = 0.0;
  } else if (type > 1 && gate != 1) {
    g = -1;
  } else {
    g = gate;
  }

  // Firing instant.
  bool k = false;
  f64 tf = 0.0;
  if (delay > 0.0 && delay <= DELT) {
    k = true;
    tf = TIME - delay;
    if (g == 1) st[S::OnCmdTime] = tf;
    if (g == -1) st[S::OffCmdTime] = tf;
  } else if (TIME - DELT < st[S::OnCmdTime] && st[S::OnCmdTime] < TIME) {
    g = 1;
    k = true;
    tf = st[S::OnCmdTime];
  } else if (TIME - DELT < st[S::OffCmdTime] && st[S::OffCmdTime] < TIME) {
    g = -1;
    k = true;
    tf = st[S::OffCmdTime];
  }

  c.storf[5] = delay;
  c.stori[6] = g;
  g_netctl.CurCompRec = c.r;
  PESW_BODY(c, g, tf, k);

  // Should a switching or a message of the body have moved an array, the
  // addresses are taken anew.
  if (c.changes != g_rtmem.Changes) [[unlikely]]
    pesw_state(pesw_columns(c.r, c.l, c.f, c.n, c.ss, c.br), Ron);
  else
    pesw_state(c, Ron);
}

// The common entry of the three forms outside the read-data pass, which
// reads of the switch's data only its type and Ron.
void pesw_entry_step(int32 ss, int32 brs, int32 type, f64 Ron, int32 gate, f64 delay) {
  const int32 br = std::abs(brs);
  const int32 r = g_ptrs.NSTORI, l = g_ptrs.NSTORL, f = g_ptrs.NSTORF, n = g_ptrs.NEXC;
  if (g_run.FirstStep) peswitch_record_restored(r, l, f, n, ss, br);
  if (r < 1) [[unlikely]]
    pesw_step(pesw_columns(r, l, f, n, ss, br), type, Ron, gate, delay);
  else
    pesw_step(pesw_kept_columns(r, l, f, n, ss, br), type, Ron, gate, delay);
}

// The common entry of the three forms.
void pesw_entry(int32 ss, int32 brs, const PeswData& d, int32 gate, f64 delay, bool write_flag) {
  const int32 br = std::abs(brs);
  const int32 r = g_ptrs.NSTORI, l = g_ptrs.NSTORL, f = g_ptrs.NSTORF, n = g_ptrs.NEXC;

  if (g_run.ReadDataPass) {
    const f64 TIME = g_run.TIME, DELT = g_run.DELT;
    const SlotBlock st{&g_nodes.STOR(n + 1)};
    const f64 Eon = d.Roff != 0.0 ? (d.Roff - d.Ron) * d.Vf / d.Roff : 0.0;
    SWBR_INIT(ss, br, d.Ron, d.Roff, Eon, 0.0, "PESWITCH");
    const f64 IH = d.Vf / d.Roff;
    g_branch.THISBR(br, ss) = r;
    g_stor.STORI(r) = d.type + kPeswCodeBase;
    branch_kinds_may_change(ss);
    g_stor.STORI(r + 1) = l;
    g_stor.STORI(r + 2) = f;
    g_stor.STORI(r + 3) = 0;
    g_stor.STORI(r + 4) = ss;
    g_stor.STORI(r + 5) = br;
    g_stor.STORI(r + 6) = 0;
    g_stor.STORI(r + 7) = n;
    g_stor.STORL(l) = kFalse;
    if (write_flag) g_stor.STORL(l + 1) = to_logical(d.flag);
    g_stor.STORF(f) = TIME;
    g_stor.STORF(f + 1) = IH;
    g_stor.STORF(f + 2) = d.Vf;
    g_stor.STORF(f + 3) = std::fabs(d.Vbf);
    g_stor.STORF(f + 4) = d.tq;
    g_stor.STORF(f + 5) = 0.0;
    g_stor.STORF(f + 6) = -std::fabs(d.Vbr);
    for (int32 s = 1; s <= 25; ++s) st[s] = 0.0;
    st[S::OnCmdTime] = -2.0 * DELT;
    st[S::OffCmdTime] = -2.0 * DELT;
    st[S::HoldCur] = IH;
    st[S::FwdVolt] = d.Vf;
    g_branch.BRANCH_R(br, ss) = d.Roff;
    pesw_step(pesw_columns(r, l, f, n, ss, br), d.type, d.Ron, gate, delay);
    return;
  }

  pesw_entry_step(ss, brs, d.type, d.Ron, gate, delay);
}

}  // namespace

// Blocking (gate 2) is an off command. A diode (type below 1) that is
// blocked becomes a gate-controlled device: the caller's type is set to 2, so
// that from then on the switch conducts only on an on command.
void PESWITCH(int32 ss, int32 br, f64 Ron, f64 Roff, int32 gate, f64 delay, int32& type, int32 flag, f64 Vbf,
              f64 Vbr, f64 Vf, f64 tq) {
  const PeswData d{type, flag > 0, Ron, Roff, Vbf, Vbr, Vf, tq};
  pesw_entry(ss, br, d, gate, delay, true);
  if (gate == 2 && type < 1) type = 2;
}

void PESWITCH_SYM(int32 ss, int32 br, f64 Ron, f64 Roff, int32 gate, f64 delay, int32& type, f64 Vb, f64 Vf,
                  f64 tq) {
  const PeswData d{type, false, Ron, Roff, std::fabs(Vb), std::fabs(Vb), Vf, tq};
  pesw_entry(ss, br, d, gate, delay, false);
  if (gate == 2 && type < 1) type = 2;
}

void PESWITCH_RT(int32 ss, int32 br, int32 gate, f64 delay) {
  const int32 m = g_ptrs.NRTCL, q = g_ptrs.NRTCI, p = g_ptrs.NRTCF;
  if (g_run.ReadDataPass) {
    const PeswData d{g_stor.RTCI(q),     is_true(g_stor.RTCL(m)), g_stor.RTCF(p),     g_stor.RTCF(p + 1),
                     g_stor.RTCF(p + 2), g_stor.RTCF(p + 3),      g_stor.RTCF(p + 4), g_stor.RTCF(p + 5)};
    pesw_entry(ss, br, d, gate, delay, true);
  } else {
    // A step reads of the record only the type and Ron.
    pesw_entry_step(ss, br, g_stor.RTCI(q), g_stor.RTCF(p), gate, delay);
  }
  g_ptrs.NRTCL = m + 1;
  g_ptrs.NRTCI = q + 1;
  g_ptrs.NRTCF = p + 6;
}

void PESW_RTC(int32 type, int32 flag, f64 Ron, f64 Roff, f64 Vbf, f64 Vbr, f64 Vf, f64 tq) {
  const int32 m = g_ptrs.NRTCL, q = g_ptrs.NRTCI, p = g_ptrs.NRTCF;
  g_stor.RTCL(m) = to_logical(flag > 0);
  g_stor.RTCI(q) = type;
  g_stor.RTCF(p) = Ron;
  g_stor.RTCF(p + 1) = Roff;
  g_stor.RTCF(p + 2) = Vbf;
  g_stor.RTCF(p + 3) = Vbr;
  g_stor.RTCF(p + 4) = Vf;
  g_stor.RTCF(p + 5) = tq;
  g_ptrs.NRTCL = m + 1;
  g_ptrs.NRTCI = q + 1;
  g_ptrs.NRTCF = p + 6;
}

std::string PESW_TYPE(int32 type) {
  const char* w;
  switch (type) {
    case 0: w = "Diode:"; break;
    case 1: w = "Thyristor"; break;
    case 2: w = "GTO:"; break;
    case 3: w = "IGBT:"; break;
    case 4: w = "MOSFET:"; break;
    case 5: w = "Transistor:"; break;
    default: w = "PESwitch:"; break;
  }
  return textio::pad(w, 12);
}

void THYR25(int32, int32, int32, f64, f64, int32, f64, f64, f64, f64, f64, f64) { DISCONTINUED("THYR25"); }

}  // namespace korva
