// SpecialMod run period by period from Stop: the stay condition and the
// return to Stop, and the command-13 mode's sub-chart with its entries,
// its stack-start wait and its exit.
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;

// Stop, then command 13 in the next period (numbered 0 in the trace).
void enter_cmd13(Rig& r) {
  r.to_stop();
  r.in.StkStartModCfg = 2;
  r.edit_w([](QtxOpChartWork& w) { w.PllStt = 3; });
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 300.0f; });
  r.in.OpCmd = 13;
  r.now = -1;
  r.trace.clear();
  r.last_line.clear();
  r.period();
  ASSERT_EQ(r.top(), kOpSpecialMod);
}

TEST(QtxOpSpecial, StaysWhileTheCommandIsSpecialAndStartsAreNotInhibited) {
  struct Case {
    int32_t cmd;
    uint16_t inh;
    bool stays;
  } cases[] = {{13, 0, true}, {13, 1, true}, {13, 2, false}, {5, 0, true}, {16, 0, true},
               {1, 0, false}, {3, 0, false}, {6, 0, false}, {14, 0, false}};
  for (const Case& k : cases) {
    Rig r;
    enter_cmd13(r);
    r.period();
    r.in.OpCmd = k.cmd;
    r.in.StrInhCmd = k.inh;
    r.edit_w([](QtxOpChartWork& w) { w.RstWaitFlg = 1; });
    r.period();
    if (k.stays) {
      EXPECT_EQ(r.top(), kOpSpecialMod) << k.cmd << " " << k.inh;
      EXPECT_EQ(r.o().OpStt, 19) << k.cmd;
      continue;
    }
    EXPECT_EQ(r.top(), kOpStop) << k.cmd << " " << k.inh;
    EXPECT_EQ(r.o().OpSttCode, 6) << k.cmd;
    EXPECT_EQ(r.w().RstWaitFlg, 0) << k.cmd;
    EXPECT_EQ(r.w().Spc19Stt, 0) << k.cmd;
    EXPECT_EQ(r.o().OpStartFlg, 0) << k.cmd;
  }
}

// A command off the list at the entry (sub-state 9): no mode runs, the
// next call returns to Stop; a sub-state out of range is cleared.
TEST(QtxOpSpecial, SubStateNineAndOutOfRange) {
  Rig r;
  enter_cmd13(r);
  r.edit_w([](QtxOpChartWork& w) {
    w.OpChartStt = (w.OpChartStt & ~(15u << kOpFldSpc.shift)) | (12u << kOpFldSpc.shift);
  });
  r.period();
  EXPECT_EQ(r.top(), kOpSpecialMod);
  EXPECT_EQ((r.w().OpChartStt >> kOpFldSpc.shift) & 15u, 0u);
  r.in.OpCmd = 6;
  r.edit_w([](QtxOpChartWork& w) { w.OpChartStt = kOpSpecialMod | (9u << kOpFldSpc.shift); });
  r.period();
  EXPECT_EQ(r.top(), kOpStop);
}

TEST(QtxOpSpecial, Command13RunsThroughItsStartAndAlternatesOnProtectionWords) {
  Rig r;
  enter_cmd13(r);
  EXPECT_EQ(r.w().Spc19Stt, kSpc19FbWait);
  EXPECT_EQ(r.o().RstPermit, 1);
  r.run_to(30);
  EXPECT_EQ(r.w().StkStartMod, 2) << "the DC link at 300 V: the configured mode";
  r.in.StkSeqStt[1] = 2;
  r.run_to(35);
  r.in.SupvWordA = 1u << 2;
  r.run_to(50);
  r.in.StbySptCmd = 1;
  r.run_to(55);
  // The protection word alone: the error wait tests only the monitoring
  // word and leaves at once, the pause comes back into it.
  r.in.GriPrtWord = 1;
  r.run_to(59);
  r.in.GriPrtWord = 0;
  r.in.GriMonWord2 = 1;
  r.run_to(62);
  r.in.GriMonWord2 = 0;
  r.in.StbySptCmd = 0;
  r.run_to(65);
  const Trace want = {"t=0 16/4 19 76",  "t=10 16/4 19 77", "t=31 16/4 19 78", "t=41 16/4 19 79",
                      "t=42 16/4 19 80", "t=51 16/4 19 81", "t=56 16/4 19 79", "t=57 16/4 19 81",
                      "t=58 16/4 19 79", "t=59 16/4 19 81", "t=60 16/4 19 79", "t=63 16/4 19 80"};
  EXPECT_EQ(r.trace, want);
  const QtxOpOut o = r.o();
  EXPECT_EQ(o.CnvMod, 4u);
  EXPECT_EQ(o.OpCtlTyp, 3);
  EXPECT_EQ(o.StkActMsk, 7);
  EXPECT_EQ(o.StkLead, 1);
  EXPECT_EQ(r.w().StkStartMod, 0);
}

TEST(QtxOpSpecial, Command13StackStartWait) {
  struct Case {
    float dc, stk2;
    uint16_t mode;
  } cases[] = {{99.9f, 99.9f, 1}, {99.9f, 100.0f, 2}, {100.0f, 0.0f, 2}, {0.0f, 0.0f, 1}};
  for (const Case& k : cases) {
    Rig r;
    enter_cmd13(r);
    r.edit_t2([&](QtxT2ToT1& t2) { t2.DcVol = k.dc; });
    r.edit_x([&](QtxOpChartExt& x) { x.StkDcVol[0] = x.StkDcVol[1] = 0.0f, x.StkDcVol[2] = k.stk2; });
    r.run_to(11);
    ASSERT_EQ(r.w().Spc19Stt, kSpc19StkWait);
    EXPECT_EQ(r.w().StkStartMod, k.mode) << k.dc << " " << k.stk2;
  }
  Rig r;
  enter_cmd13(r);
  r.run_to(1009);
  EXPECT_EQ(r.w().StkSeqTmo, 0);
  r.period();
  EXPECT_EQ(r.w().StkSeqTmo, 1) << "after 1000 ms in the stack wait";
  // Leaving SpecialMod from the stack wait clears the wait's outputs.
  r.in.OpCmd = 1;
  r.period();
  EXPECT_EQ(r.top(), kOpStop);
  EXPECT_EQ(r.w().StkSeqTmo, 0);
  EXPECT_EQ(r.w().StkStartMod, 0);
}

}  // namespace
}  // namespace korva::qtxop
