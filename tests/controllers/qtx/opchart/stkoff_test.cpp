// StkOff from GriFeed: the switch-off, the timed restart, the AC-side test
// and the capacitor-current check, run period by period.
#include <cmath>
#include <string>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

using Trace = std::vector<std::string>;

// A rig feeding under command 3 with the power in the switch-off band; the
// switch-off comes 1000 periods after the feeding entry at t=0.
struct StkOffRig : FeedRig {
  explicit StkOffRig(uint16_t cmd) {
    feed(3);
    in.StkOffCmd = cmd;
    in.StkOffWLo = 200.0f;
    in.StkOffWHi = 220.0f;
    in.WAct = 210.0f;
    in.SupvWordA = 1u << 2;  // main switch open
    in.AmpRtg = 1000.0f;
    in.AcCapVal = 0.000445f;
    in.CapAmpFac = 0.85f;
    edit_st([](QtxOpChartStatics& s) {
      s.AcPkMax = 565.0f;
      s.StkAcVol[0] = s.StkAcVol[1] = s.StkAcVol[2] = 400.0f;
    });
    edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
  }
  void amps(float a) {
    edit_t2([&](QtxT2ToT1& t2) { t2.AcAmpRms[0] = t2.AcAmpRms[1] = t2.AcAmpRms[2] = a; });
  }
};

TEST(QtxOpStkOff, RestartCommandWaitsThreeAndTwoSeconds) {
  StkOffRig r(8);
  r.run_to(7000);
  const Trace want = {"t=1 9/4 7 97", "t=1000 6/3 22 145", "t=2000 6/4 22 209", "t=5000 6/4 22 210", "t=7000 2/3 4 84"};
  EXPECT_EQ(r.trace, want);
  EXPECT_EQ(r.o().StartMod, 2);
  EXPECT_EQ(r.o().PrtLatchRls, 1);
  // Without a command bit StkOff returns to StartChk after the second with
  // the switch open; the switch still closed holds it.
  StkOffRig q(16);
  q.in.SupvWordA = 0;
  q.run_to(2500);
  EXPECT_EQ(q.top(), kOpStkOff);
  q.in.SupvWordA = 1u << 2;
  q.period();
  EXPECT_EQ(q.top(), kOpStartChk);
  EXPECT_EQ(q.o().OpSttCode, 84);
}

TEST(QtxOpStkOff, TestAndCheckSequence) {
  StkOffRig r(6);
  r.in.AuxSupvEna = 1;
  r.run_to(2000);
  ASSERT_EQ(r.o().OpSttCode, 135);
  EXPECT_EQ(r.o().CnvMod, 6u);
  EXPECT_EQ(r.o().OpHzSpt, 45.0f);
  r.run_to(2070);
  ASSERT_EQ(r.o().OpSttCode, 136);
  r.amps(300.0f);  // above 0.423 x 1000 / 1.4142135 = 299.1
  r.period();
  ASSERT_EQ(r.o().OpSttCode, 137);
  // TstEnd's pulse: one period in twelve.
  r.run_to(2121);
  ASSERT_EQ(r.o().OpSttCode, 138);
  EXPECT_EQ(r.x().StkOffTstTmoA, 1);
  int ones = 0;
  std::vector<int> at;
  for (int n = 1; n < 420; ++n) {
    r.period();
    if (r.w().StkOffTstFlg == 1) at.push_back(n);
    ones += r.w().StkOffTstFlg;
  }
  ASSERT_GE(at.size(), 2u);
  EXPECT_EQ(at[1] - at[0], 12);
  EXPECT_EQ(ones, 34);
  r.period();
  ASSERT_EQ(r.o().OpSttCode, 139);
  EXPECT_EQ(r.w().StkOffTstFlg, 0);
  r.amps(200.0f);
  r.run_to(r.now + 500);
  ASSERT_EQ(r.o().OpSttCode, 140);
  r.run_to(r.now + 500);
  ASSERT_EQ(r.o().OpSttCode, 141);
  EXPECT_EQ(r.sub().StkOffStt, 2);
  EXPECT_EQ(r.o().CnvMod, 4u);
  // The check: the voltage reached, the capacitor current above its limit
  // at 50 Hz: 1200 / 1.7320508 x 6.2832 x 50 x 0.000445 x 0.85 = 82.3 A.
  r.edit_w([](QtxOpChartWork& w) {
    w.ChkValAct = 100.0f;
    w.ChkValRef = 110.0f;
    w.ChkHz = 50.0f;
    w.ChkHzSpt = 50.5f;
  });
  r.amps(90.0f);
  r.period();
  EXPECT_EQ(r.o().OpSttCode, 142);
  r.period();
  EXPECT_EQ(r.o().OpSttCode, 143);
  r.run_to(r.now + 500);
  EXPECT_EQ(r.o().OpSttCode, 144);
  EXPECT_EQ(r.o().OpVolSpt, 10.0f);
  EXPECT_EQ(r.o().OpHzSpt, 50.5f);
  EXPECT_EQ(r.o().CnvMod, 3u);
  r.run_to(r.now + 500);
  EXPECT_EQ(r.top(), kOpStartChk);
  EXPECT_EQ(r.o().OpSttCode, 84);
  EXPECT_EQ(r.o().GriFormMod, 0);
  EXPECT_EQ(r.w().StkOffChkTmo, 0);
  const std::vector<std::string> codes = [&] {
    std::vector<std::string> c;
    for (const std::string& l : r.trace) c.push_back(l.substr(l.rfind(' ') + 1));
    return c;
  }();
  const std::vector<std::string> want = {"97", "145", "135", "136", "137", "138", "139", "140",
                                         "141", "142", "143", "144", "84"};
  EXPECT_EQ(codes, want);
}

// The test's current limits in f32, left to right, computed here from the
// same inputs.
TEST(QtxOpStkOff, CurrentLimitsOfTheTestAndTheCheck) {
  View v;
  v.in.AcCapVal = 0.000445f;
  v.in.CapAmpFac = 0.85f;
  v.st.StkAcVol[0] = 1000.0f;
  v.st.StkAcVol[1] = 1100.0f;
  v.st.StkAcVol[2] = 1200.0f;
  const float sum = 1000.0f + 1100.0f + 1200.0f;
  const float lim45 = sum / 1.7320508f * 282.69f * 0.000445f * 2.0f;
  auto amps = [&](float a0, float a1, float a2) {
    v.t2.AcAmpRms[0] = a0;
    v.t2.AcAmpRms[1] = a1;
    v.t2.AcAmpRms[2] = a2;
  };
  amps(0.0f, std::nextafter(lim45, 1e9f), 0.0f);
  EXPECT_EQ(QTX_StkOffCapAmpHi(v.c), 1);
  amps(0.0f, lim45, 0.0f);
  EXPECT_EQ(QTX_StkOffCapAmpHi(v.c), 0);
  // Above the limit but not above 100 A.
  v.st.StkAcVol[0] = v.st.StkAcVol[1] = v.st.StkAcVol[2] = 1.0f;
  amps(100.0f, 0.0f, 0.0f);
  EXPECT_EQ(QTX_StkOffCapAmpHi(v.c), 0);

  v.st.StkAcVol[0] = 1000.0f;
  v.st.StkAcVol[1] = 1100.0f;
  v.st.StkAcVol[2] = 1200.0f;
  v.w.ChkHz = 49.7f;
  const float ilim = sum / 1.7320508f * 6.2832f * 49.7f * 0.000445f * 0.85f;
  amps(ilim, ilim + 50.0f, ilim + 60.0f);
  EXPECT_EQ(QTX_StkOffCapTest(v.c), 2);  // Imin = Ilim is not above it
  amps(std::nextafter(ilim, 1e9f), ilim + 50.0f, ilim + 60.0f);
  EXPECT_EQ(QTX_StkOffCapTest(v.c), 1);
  amps(ilim * 0.9f, ilim, ilim);
  EXPECT_EQ(QTX_StkOffCapTest(v.c), 0);

  v.in.AmpRtg = 1000.0f;
  v.w.AmpChkB = -180.5f;
  EXPECT_EQ(QTX_StkOffAmpChk(v.c), 1);
  v.w.AmpChkB = -180.0f;
  EXPECT_EQ(QTX_StkOffAmpChk(v.c), 0);
}

TEST(QtxOpStkOff, LowLinkAbortsTheTestAndTheCheck) {
  StkOffRig r(2 | 8);
  r.in.AuxSupvEna = 1;
  r.run_to(2100);
  ASSERT_EQ(r.sub().StkOffStt, 1);
  r.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 500.0f; });
  r.period();
  EXPECT_EQ(r.w().StkOffDcLoFlg, 1);
  EXPECT_EQ(r.sub().StkOffStt, 4);  // bit 3: the restart
  EXPECT_EQ(r.o().OpSttCode, 209);
  EXPECT_EQ(r.o().GriFormMod, 0);
  EXPECT_EQ(r.o().StkActMsk, 0);
  // The check sub-chart left on a low link: to StartChk without bit 3.
  StkOffRig q(4);
  q.run_to(2000);
  ASSERT_EQ(q.o().OpSttCode, 141);
  q.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 500.0f; });
  q.period();
  EXPECT_EQ(q.top(), kOpStartChk);
  EXPECT_EQ(q.w().StkOffDcLoFlg, 1);
}

}  // namespace
}  // namespace korva::qtxop
