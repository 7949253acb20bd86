// The RLC mode of command 16 run from Stop: the checks from the stacks off
// to the restart permission, the stack selection with its rising setpoint,
// the run with its pause, the loss of the loops and the exits.
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;

void start(Rig& r) {
  r.in.StkStartModCfg = 2;
  r.in.SupvWordA = 1u << 3;
  r.in.StkChaFac = 0.7f;
  r.in.DcVolMarg = 100.0f;
  r.in.DcVolSptStep = 0.05f;
  r.in.StkVolDifLim = 50.0f;
  r.in.DcVolSptCmd = 650.0f;
  r.edit_st([](QtxOpChartStatics& st) { st.AcPkMax = 400.0f; });
  r.edit_w([](QtxOpChartWork& w) { w.PllStt = w.PllStt2 = 3; });
  r.enter_mode(16);
  ASSERT_EQ(r.top(), kOpSpecialMod);
}
void stk_vol(Rig& r, float a, float b, float c) {
  r.edit_x([&](QtxOpChartExt& x) {
    x.StkDcVol[0] = a;
    x.StkDcVol[1] = b;
    x.StkDcVol[2] = c;
  });
}
void dc_vol(Rig& r, float v) {
  r.edit_t2([&](QtxT2ToT1& t2) { t2.DcVol = v; });
}
std::string line(int t, int code) { return "t=" + std::to_string(t) + " 16/10 23 " + std::to_string(code); }

TEST(QtxOpRlc, ChecksSelectionRunPauseAndLossOfTheLoops) {
  Rig r;
  start(r);
  dc_vol(r, 500.0f);  // exactly AcPkMax + DcVolMarg: not yet enough
  r.run_to(49);
  EXPECT_EQ(r.o().SwCmd2, 1) << "charging through the charge switch";
  stk_vol(r, 300.0f, 360.0f, 301.0f);
  r.run_to(1349);
  EXPECT_EQ(r.w().StkSeqTmo, 0);
  r.period();
  EXPECT_EQ(r.w().StkSeqTmo, 1) << "1000 ms in the DC check";
  EXPECT_EQ(r.o().SwCmd2, 0);
  EXPECT_EQ(r.o().StartChkOk, 1);
  dc_vol(r, 600.0f);
  r.run_to(1401);
  QtxOpOut o = r.o();
  EXPECT_EQ(r.w().StkSeqTmo, 0);
  EXPECT_EQ(o.DcVolSpt, 300.0f) << "the lowest stack voltage";
  EXPECT_EQ(o.StkLead, 1);
  EXPECT_EQ(o.OpModSel, 4u);
  EXPECT_EQ(o.StartMod, 2);
  EXPECT_EQ(r.w().StkStartMod, 2);
  // A stack in start state 3: switched on once the rising setpoint passes
  // its voltage, with the other stack within 50 V; the one 59 V off stays.
  r.in.StkSeqStt[2] = 3;
  r.run_to(1410);
  EXPECT_EQ(r.o().StkActMsk, 0);
  r.run_to(1430);
  EXPECT_EQ(r.o().StkActMsk, 5);
  EXPECT_EQ(r.o().CnvMod, 5u);
  r.in.StkSeqStt[0] = 2;
  r.period();
  o = r.o();
  EXPECT_EQ(o.StkActMsk, 7);
  EXPECT_EQ(o.DcVolSpt, 650.0f);
  EXPECT_EQ(o.OpModAux, 2);
  EXPECT_EQ(o.OpModSel, 0u);
  EXPECT_EQ(r.w().StkStartMod, 0);
  r.in.DcVolSptCmd = 640.0f;
  r.period();
  EXPECT_EQ(r.o().DcVolSpt, 640.0f) << "the run follows the setpoint input";
  r.in.StbySptCmd = 1;
  r.run_to(1440);
  EXPECT_EQ(r.o().CnvMod, 1u);
  EXPECT_EQ(r.o().OpModAux, 0);
  r.in.StbySptCmd = 0;
  r.run_to(1450);
  r.edit_w([](QtxOpChartWork& w) { w.PllStt2 = 2; });
  r.period();
  const Trace want = {line(0, 146),    line(1, 147),    line(11, 148),   line(50, 149),  line(150, 150),
                      line(250, 151),  line(350, 152),  line(1351, 153), line(1352, 95), line(1431, 154),
                      line(1433, 155), line(1441, 154), line(1451, 146)};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.mode().B.RlcStt, kRlcStkOff);
  EXPECT_EQ(r.o().RstPermit, 1);
  EXPECT_EQ(r.o().StkActMsk, 0);
  EXPECT_EQ(r.o().OpCtlTyp, 2);
}

// Without a configured stack the stacks never count as charged; after 60 s
// of charging the time-out flag, cleared by the exit.
TEST(QtxOpRlc, NoConfiguredStackChargesForEver) {
  Rig r;
  r.in.StkCfgMsk = 0;
  start(r);
  stk_vol(r, 900.0f, 900.0f, 900.0f);
  r.run_to(11);
  ASSERT_EQ(r.mode().B.RlcChkStt, kChkStkCha);
  r.edit_w([](QtxOpChartWork& w) { w.OpSttTm = 59998; });
  r.period();
  EXPECT_EQ(r.w().StkChaTmo, 0);
  r.period();
  EXPECT_EQ(r.w().StkChaTmo, 1);
  EXPECT_EQ(r.mode().B.RlcChkStt, kChkStkCha);
  r.in.OpCmd = 1;
  r.period();
  EXPECT_EQ(r.w().StkChaTmo, 0);
  EXPECT_EQ(r.mode().B.RlcStt, 0);
}

// The second loop lost in the DC check: back to the charge switch's
// opening check.
TEST(QtxOpRlc, SecondLoopLostInDcCheck) {
  Rig r;
  start(r);
  stk_vol(r, 300.0f, 300.0f, 300.0f);
  r.run_to(360);
  ASSERT_EQ(r.mode().B.RlcChkStt, kChkDcPk);
  r.edit_w([](QtxOpChartWork& w) { w.PllStt2 = 1; });
  r.period();
  EXPECT_EQ(r.mode().B.RlcChkStt, kChkSwOff);
  EXPECT_EQ(r.o().OpSttCode, 151);
}

// The stack selection arranged in one period.
struct SelCase {
  uint16_t cfg;
  float u[3];
  uint16_t seq[3];
  float spt;
  uint16_t flag;
  uint16_t msk;  // StkActMsk after the period
  uint16_t lead;
  float spt_after;
};

void sel_period(const SelCase& k, Rig& r) {
  r.in.StkCfgMsk = k.cfg;
  start(r);
  dc_vol(r, 600.0f);
  stk_vol(r, k.u[0], k.u[1], k.u[2]);
  r.edit_m([](QtxOpModeExt& m) {
    m.B.RlcStt = kRlcStkSel;
    m.B.RlcChkStt = 0;
  });
  r.edit_w([&](QtxOpChartWork& w) {
    w.OpOut.DcVolSpt = k.spt;
    w.OpOut.StkActMsk = 0;
    w.DcVolSptSetFlg = k.flag;
  });
  for (int i = 0; i < 3; ++i) r.in.StkSeqStt[i] = k.seq[i];
  r.period();
}

TEST(QtxOpRlc, StackSelectionTable) {
  const SelCase cases[] = {
      // Stack 2 switched on with stack 1 (40 V off), not stack 0 (60 V).
      {7, {420.0f, 520.0f, 480.0f}, {0, 0, 3}, 481.0f, 1, 6, 1, 481.05f},
      // Only configured stacks join: stack 1 within 10 V is not one.
      {5, {470.0f, 490.0f, 480.0f}, {0, 0, 3}, 481.0f, 1, 5, 1, 481.05f},
      // The lowest configured stack; the unconfigured first is ignored.
      {6, {0.0f, 500.0f, 480.0f}, {0, 3, 0}, 470.0f, 1, 0, 3, 470.05f},
      // A setpoint above the lowest stack before the first pull-down; the
      // stack in state 3 is above it.
      {7, {500.0f, 480.0f, 520.0f}, {0, 0, 3}, 700.0f, 0, 0, 2, 480.05f},
      // Stack 0 at 10: every configured stack on, the lead moves to stack 3.
      {7, {300.0f, 300.0f, 300.0f}, {10, 3, 0}, 200.0f, 1, 7, 3, 200.05f},
      // No stack in state 3: nothing changes.
      {7, {300.0f, 300.0f, 300.0f}, {1, 0, 0}, 700.0f, 0, 0, 1, 700.0f},
  };
  for (const SelCase& k : cases) {
    Rig r;
    sel_period(k, r);
    const QtxOpOut o = r.o();
    EXPECT_EQ(o.StkActMsk, k.msk) << k.cfg << " " << k.spt;
    EXPECT_EQ(o.StkLead, k.lead) << k.cfg << " " << k.spt;
    EXPECT_FLOAT_EQ(o.DcVolSpt, k.spt_after) << k.cfg << " " << k.spt;
    EXPECT_EQ(r.o().OpSttCode, 146) << "no status code of its own in a period of the selection";
  }
  // The pulled-down setpoint rises by the step each period up to DcVol.
  Rig r;
  sel_period(cases[3], r);
  const float s0 = r.o().DcVolSpt;
  r.period();
  EXPECT_EQ(r.o().DcVolSpt, s0 + 0.05f);
  EXPECT_EQ(r.w().DcVolSptSetFlg, 1);
  dc_vol(r, 400.0f);
  r.period();
  EXPECT_EQ(r.o().DcVolSpt, 400.0f);
}

}  // namespace
}  // namespace korva::qtxop
