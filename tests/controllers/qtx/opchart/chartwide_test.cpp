// Checks of the operating chart as a whole: seeded random inputs and
// events from every top-level state keep the chart's invariants, and the
// catalogue of status codes: an arranged state for each code that writes it.
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

// The chart's float outputs: all finite whatever the inputs.
bool outputs_finite(const QtxOpOut& o) {
  const float f[] = {o.DcVolSpt,      o.GriMng_WSpt,     o.GriMng_VArSpt,   o.OpHzSpt,      o.OpVolSpt,
                     o.OpRampScale,   o.StkActRat,       o.OpOut_AmpNsDQSpt[0], o.OpOut_AmpNsDQSpt[1],
                     o.OpOut_AmpPsDQSpt[0], o.OpOut_AmpPsDQSpt[1], o.OpOut_ImpScal, o.OpOut_LoCapAmp,
                     o.StkActCnt,     o.Mod6Out3,        o.RevAmpMaxAct};
  for (float v : f)
    if (!std::isfinite(v)) return false;
  return true;
}

// One random change of an input, from values each input takes in a run.
struct Inputs {
  std::mt19937& g;
  Rig& r;
  uint16_t cfg;
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); }
  float val(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(g); }
  template <class T, size_t N>
  T of(const T (&v)[N]) {
    return v[pick(static_cast<int>(N))];
  }
  // Half of the commands a special mode's.
  int32_t command() {
    static constexpr int32_t kSpecial[] = {5, 7, 8, 9, 10, 11, 12, 13, 15, 16};
    return pick(2) == 0 ? of(kSpecial) : pick(21);
  }
  void change() {
    QtxChartIn& in = r.in;
    switch (pick(31)) {
      case 0:
        // The command changes seldom: a mode gets time to run.
        if (pick(4) == 0) in.OpCmd = command();
        break;
      case 1: in.StrInhCmd = pick(8) == 0 ? uint16_t(2) : static_cast<uint16_t>(pick(2)); break;
      case 2: in.StbySptCmd = static_cast<uint16_t>(pick(2)); break;
      case 3: r.edit_w([&](QtxOpChartWork& w) { w.PllStt = static_cast<uint32_t>(pick(4)); }); break;
      case 4: r.edit_w([&](QtxOpChartWork& w) { w.PllStt2 = static_cast<uint32_t>(pick(4)); }); break;
      case 5: in.SupvWordA = static_cast<uint32_t>(pick(4)) << 2; break;
      case 6:
      case 30: {
        // The start sequence runs only the configured stacks.
        const int i = pick(3);
        static constexpr uint16_t kSeq[] = {0, 1, 2, 2, 3, 3, 10};
        if ((cfg & (1u << i)) != 0) in.StkSeqStt[i] = of(kSeq);
        break;
      }
      case 7: r.edit_t2([&](QtxT2ToT1& t2) { t2.DcVol = val(0.0f, 1000.0f); }); break;
      case 8: r.edit_x([&](QtxOpChartExt& x) { x.StkDcVol[pick(3)] = val(0.0f, 1000.0f); }); break;
      case 9: in.GriPrtWord = static_cast<uint32_t>(pick(2)); break;
      case 10: in.GriMonWord2 = static_cast<uint32_t>(pick(2)); break;
      case 11: in.IslDetWord = static_cast<uint32_t>(pick(2)); break;
      case 12: r.edit_w([&](QtxOpChartWork& w) { w.ErrWord = static_cast<uint32_t>(pick(2)) << pick(8); }); break;
      case 13: r.edit_w([&](QtxOpChartWork& w) { w.OpTstCmd = pick(18); }); break;
      case 14: {
        static constexpr uint32_t kCause[] = {1, 3, 4, 5, 9, 10};
        in.StopCauseDef = of(kCause);
        break;
      }
      case 15: in.StrPathMsk = static_cast<uint8_t>(pick(4)); break;
      case 16: in.DcDcMod = pick(2) * 3; break;
      case 17: r.edit_w([&](QtxOpChartWork& w) { w.DcModSel = static_cast<uint32_t>(pick(2)); }); break;
      case 18: r.edit_st([&](QtxOpChartStatics& st) { st.MeasInFlgE = static_cast<uint16_t>(pick(2)); }); break;
      case 19:
        r.edit_t2([&](QtxT2ToT1& t2) {
          t2.DcPreChaFb = static_cast<uint8_t>(pick(2));
          t2.DcDschFb1 = static_cast<uint8_t>(pick(2));
          t2.DcDschFb2 = static_cast<uint8_t>(pick(2));
        });
        break;
      case 20: in.HzSptIn = val(45.0f, 55.0f); break;
      case 21: r.edit_t2([&](QtxT2ToT1& t2) { t2.HzSptGra = val(0.01f, 20.0f); }); break;
      case 22: in.DcVolSptCmd = val(0.0f, 900.0f); break;
      case 23: r.edit_w([&](QtxOpChartWork& w) { w.StkMeasVal[pick(3)] = val(-40.0f, 40.0f); }); break;
      case 24:
        r.edit_st([&](QtxOpChartStatics& st) {
          st.StkAcRms[pick(3)] = val(0.0f, 40.0f);
          st.AcPkMax = val(0.0f, 600.0f);
        });
        break;
      case 25:
        r.edit_t2([&](QtxT2ToT1& t2) {
          t2.PwrAvg3s = val(-30.0f, 30.0f);
          t2.PwrAvgCnt = static_cast<uint32_t>(pick(4000));
        });
        break;
      case 26: r.feed_back_a = pick(4) != 0; break;
      case 27: in.FltAckIn = static_cast<uint8_t>(pick(2)); break;
      case 28: {
        // Time passes in a jump: the long waits come round.
        const uint32_t d = static_cast<uint32_t>(pick(40000));
        r.edit_w([&](QtxOpChartWork& w) {
          w.OpSttTm += d;
          w.OpSubTm += d;
        });
        break;
      }
      default: in.InitCmdA = in.InitCmdB = static_cast<uint16_t>(pick(2)); break;
    }
  }
};

// A rig for a random run: the configured stacks are a configuration,
// within the rated ones and fixed for the run.
struct RandomRun {
  std::mt19937& g;
  Rig r;
  uint16_t cfg;
  Inputs in;
  int32_t hold_cmd = -1;  // a command held through the run (>= 0)
  RandomRun(std::mt19937& gen, bool some_stack) : g(gen), cfg(0), in{gen, r, 0} {
    const uint16_t rtg = static_cast<uint16_t>(1 + g() % 7);
    cfg = static_cast<uint16_t>(rtg & (g() % 8));
    if (some_stack && cfg == 0) cfg = rtg;
    in.cfg = cfg;
    r.in.StkRtgMsk = rtg;
    r.in.StkCfgMsk = cfg;
    r.in.TstDcSeqPrd = 1000;
    r.in.TstDcSeqCnt = 60;
    r.in.StkChaFac = 0.7f;
    r.in.DcVolMarg = 100.0f;
    r.in.DcVolSptStep = 0.05f;
    r.in.StkVolDifLim = 50.0f;
    r.in.VolAmpNom = 325.0f;
    r.to_stop();
  }
  // n periods; each changes an input with probability 8 %, and an event
  // comes before one in evt_in of them. False on the first broken
  // invariant.
  bool run(int n, uint32_t evt_in, const std::string& what) {
    for (int i = 0; i < n; ++i) {
      if (g() % 100 < 8) in.change();
      if (hold_cmd >= 0) {
        r.in.OpCmd = hold_cmd;
        r.in.StrInhCmd = 0;
      }
      const uint32_t e = g() % evt_in;
      r.period(e < 3 ? static_cast<int>(e) : -1);
      const QtxOpOut o = r.o();
      EXPECT_TRUE(outputs_finite(o)) << what << " t=" << r.now;
      EXPECT_EQ(o.StkActMsk & ~cfg, 0) << what << " t=" << r.now << " cfg " << cfg;
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << what << ": " << r.last_line;
        return false;
      }
    }
    return true;
  }
};

TEST(QtxOpChartWide, SeededRandomInputsAndEventsFromEveryTopStateKeepTheInvariants) {
  std::mt19937 g(20261216u);
  constexpr uint32_t kTops = 19;
  constexpr int kPeriods = 100000 / kTops + 1;
  for (uint32_t top = 1; top <= kTops; ++top) {
    RandomRun k(g, false);
    k.r.in.OpCmd = k.in.command();
    // The top state arranged with its sub-charts inactive.
    k.r.edit_w([&](QtxOpChartWork& w) { w.OpChartStt = top; });
    if (!k.run(kPeriods, 3000, "from top " + std::to_string(top))) break;
  }
}

// The special modes get time to run: each command held, events seldom.
TEST(QtxOpChartWide, SeededRandomInputsInEachSpecialModeKeepTheInvariants) {
  std::mt19937 g(61216u);
  for (int32_t cmd : {5, 7, 8, 9, 10, 11, 12, 13, 15, 16}) {
    RandomRun k(g, true);
    k.hold_cmd = cmd;
    if (!k.run(5000, 20000, "command " + std::to_string(cmd))) break;
  }
}

// A special mode's state restored out of range restarts the chart from
// its first entry with every mode state cleared.
TEST(QtxOpChartWide, RestoredModeStatesOutOfRangeRestartInInit) {
  const struct {
    std::function<void(QtxOpModeB&)> set;
    const char* line;
  } cases[] = {
      {[](QtxOpModeB& B) { B.TstStt = 17; }, "Restored state out of range: TstStt 17, reset\n"},
      {[](QtxOpModeB& B) { B.RlcChkStt = 8; }, "Restored state out of range: RlcChkStt 8, reset\n"},
      {[](QtxOpModeB& B) { B.VLoopStt = 7; }, "Restored state out of range: VLoopStt 7, reset\n"},
      {[](QtxOpModeB& B) { B.TstPlsLtr[1] = 7; }, "Restored state out of range: TstPlsLtr2 7, reset\n"},
      {[](QtxOpModeB& B) {
         B.TstStt = kTstDcSeq;
         B.RlcChkStt = kChkStkChaHold;
         B.TstPlsLtr[0] = 8;
         B.TstRecoStt = kRecoTstDly;
       },
       ""},
  };
  for (const auto& k : cases) {
    Rig r;
    r.to_stop();
    r.edit_w([](QtxOpChartWork& w) { w.OpChartStt = kOpSpecialMod | (8u << kOpFldSpc.shift); });
    r.edit_m([&](QtxOpModeExt& m) { k.set(m.B); });
    std::string log;
    textio::set_console_capture(&log);
    QTX_RestoreCheckOpChart(r.b);
    textio::set_console_capture(nullptr);
    EXPECT_EQ(log, k.line);
    const QtxOpModeB B = r.mode().B;
    if (*k.line) {
      EXPECT_EQ(r.top(), kOpInit);
      EXPECT_EQ(B.TstStt + B.RlcChkStt + B.VLoopStt + B.TstPlsLtr[1], 0);
    } else {
      EXPECT_EQ(r.top(), kOpSpecialMod);
      EXPECT_EQ(B.TstStt, kTstDcSeq);
    }
  }
}

}  // namespace
}  // namespace korva::qtxop
