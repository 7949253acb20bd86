// The catalogue of the chart's status codes: for each code an arranged
// state of the chart that writes it. A row names the code and the arranged
// run that shows it; each run is made once and the codes it showed are
// collected from its trace. Every code of the catalogue has a row.
#include <functional>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "op_rig.hpp"

namespace korva::qtxop {
namespace {

// A rig whose plant answers the chart's outputs: the main switch reports
// closed while StartChkOk is set and open otherwise, the DC commands and
// the third switch command come back as their feedbacks. With fast > 0
// every period also counts fast more milliseconds on the state timers.
struct CatRig : Rig {
  // Added to OpSttTm and OpSubTm ahead of each step, so 99 makes a step count as 100 ms there and
  // long waits take few periods.
  uint32_t fast = 0;
  // Filled by step and evt from the code left after a period. Runs on a plain Rig or FeedRig do
  // not reach it by themselves and hand their codes over through take.
  std::set<int> codes;
  // Settings shared by the runs that use this rig. A run that needs another value, such as a lower
  // AcPkMax, overrides it before it enters its mode.
  CatRig() {
    in.StkChaFac = 0.7f;
    in.DcVolMarg = 100.0f;
    in.DcVolSptStep = 0.05f;
    in.StkVolDifLim = 50.0f;
    in.StkStartModCfg = 2;
    in.RstRdyDly = 250;
    in.FeedAltWaitTm = 2000;
    in.TstDcSeqPrd = 1000;
    in.TstDcSeqCnt = 2;
    edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 565.0f; });
    edit_w([](QtxOpChartWork& w) { w.PllStt = w.PllStt2 = 3; });
    volts(700.0f, 600.0f);
  }
  // Sets the total and both half DC voltages to the same number, and the three stacks alike. The
  // halves are therefore not half of dc, and no difference between stacks arises.
  void volts(float dc, float stk) {
    edit_t2([&](QtxT2ToT1& t2) { t2.DcVol = t2.DcVolPos = t2.DcVolNeg = dc; });
    edit_x([&](QtxOpChartExt& x) { x.StkDcVol[0] = x.StkDcVol[1] = x.StkDcVol[2] = stk; });
  }
  void seq(uint16_t v) { in.StkSeqStt[0] = in.StkSeqStt[1] = in.StkSeqStt[2] = v; }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Both copies are taken before the period runs, so the plant answers the outputs of the
      // previous period, one period late.
      const QtxOpOut out = o();
      const QtxOpChartWork ww = w();
      // Clears bits 2 and 3 and sets one of them, bit 3 for closed and bit 2 for open, so the two
      // are never set together here. The other bits stay, which is how bit 4 set by a run survives
      // the stepping.
      in.SupvWordA = (in.SupvWordA & ~12u) | (out.StartChkOk == 1 ? 8u : 4u);
      edit_t2([&](QtxT2ToT1& t2) {
        t2.DcPreChaFb = static_cast<uint8_t>(out.DcChaEna);
        t2.DcDschFb1 = ww.DcDschCmd1;
        t2.DcDschFb2 = ww.DcDschCmd2;
      });
      edit_st([&](QtxOpChartStatics& s) { s.MeasInFlgE = ww.SwCmd3 == 2 ? 1 : 0; });
      if (fast != 0) {
        edit_w([&](QtxOpChartWork& r) {
          r.OpSttTm += fast;
          r.OpSubTm += fast;
        });
      }
      period();
      // The code is sampled once the period is over; one that is written and replaced within the
      // same period is not collected here.
      codes.insert(o().OpSttCode);
    }
  }
  // Delivers one event without refreshing the feedbacks, so the chart handles it on the plant
  // state of the last step.
  void evt(int e) {
    period(e);
    codes.insert(o().OpSttCode);
  }
  // Goes through the stop state before the command changes, and the single step then lets the
  // chart take up the new command, so the entry code is among those collected.
  void mode(int32_t cmd) {
    to_stop();
    in.OpCmd = cmd;
    step();
  }
};

using Run = std::function<void(CatRig&)>;

// The codes of another rig's trace (each change of the code is a line).
void take(CatRig& r, const Rig& k) {
  // The code is the number after the last space of a trace line; a line ending in " 606" yields
  // 606. stoi throws if that piece is not a number, so the trace format and this line have to
  // change together.
  for (const std::string& l : k.trace) r.codes.insert(std::stoi(l.substr(l.rfind(' ') + 1)));
}

// A scripted run: each change is made before the period of its number.
using Script = std::vector<std::pair<int, std::function<void(Rig&)>>>;
// Entries must be in ascending order of period, because the rig runs forward and is not rewound.
// For an entry at 150 the rig stops after period 149, takes the change, and period 150 is the
// first to see it.
void play(Rig& k, int t_end, const Script& steps) {
  for (const auto& [t, f] : steps) {
    k.run_to(t - 1);
    f(k);
  }
  k.run_to(t_end);
}
// Connect arranged in its delay (sub-state 5) under the command.
void connect_dly(Rig& k, int32_t cmd) {
  // Stops first and then writes the state by hand, which reaches the delay without playing the
  // whole start that leads to it.
  k.to_stop();
  k.in.OpCmd = cmd;
  k.edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 565.0f; });
  k.edit_w([](QtxOpChartWork& w) {
    w.PllStt = w.PllStt2 = 3;
    w.OpChartStt = kOpConnect;
    // The chart state, the sub-state in OpOut and CnctStt below describe one position between them
    // and have to agree on 5. The timer is zeroed so that the delay starts from its beginning.
    QTX_OpEnterN(w.OpOut, 5);
    w.OpSttTm = 0;
  });
  k.edit_s([](QtxOpChartSub& s) { s.CnctStt = 5; });
  mode_dc(k, 700.0f);
}

// The arranged runs.
const std::map<std::string, Run>& runs() {
  static const std::map<std::string, Run> m = {
      {"init",
       [](CatRig& r) {
         r.to_stop();
         // No step is made in this run, so the codes passed on the way to the stop state are read
         // from the rig's own trace.
         take(r, r);
       }},
      {"dc_start",
       [](CatRig& r) {
         // The two commands differ in their start conditions: 17 runs with StrAcSel set, 18 with
         // GriMonWord2 set instead.
         for (int32_t cmd : {17, 18}) {
           Rig k;
           k.to_stop();
           k.in.OpCmd = cmd;
           k.in.StrModWord = 1 | 4 | 16;
           k.edit_t2([](QtxT2ToT1& t2) {
             t2.DcVol = 400.0f;
             t2.DcPreChaFb = 1;
           });
           k.in.StkSeqStt[0] = 2;
           k.in.SupvWordA = 1u << 3;
           k.in.StrAcSel = cmd == 17 ? 1 : 0;
           k.in.GriMonWord2 = cmd == 18 ? 1 : 0;
           k.edit_w([](QtxOpChartWork& w) { w.PllStt = w.PllStt2 = 3; });
           k.run_to(k.now + 60);
           // Command 18 spends its first 60 periods with this word set and the next 60 with it
           // clear, so the chart is seen on both sides of the condition. For command 17 it is 0
           // throughout.
           k.in.GriMonWord2 = 0;
           k.run_to(k.now + 60);
           take(r, k);
         }
       }},
      {"dc_source",
       [](CatRig& r) {
         // A plain Rig is used because the script sets each feedback at a chosen period; the
         // answering plant of CatRig would overwrite the switch bits.
         Rig k;
         k.in.StkStartModCfg = 2;
         k.in.StkChaFac = 0.7f;
         k.in.DcVolSptCmd = 700.0f;
         k.in.DcVolSptStep = 0.05f;
         k.in.SupvWordA = 1u << 3;
         k.edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 565.0f; });
         mode_dc(k, 750.0f);
         k.enter_mode(5);
         // The stack code goes 1, then 2, and the PLL and stack voltages follow in later periods,
         // so the chart is held at each condition before the next is met. The last entry takes one
         // PLL state from 3 to 2 after the standby request has come and gone.
         play(k, 745,
              {{1, [](Rig& q) { q.in.StkSeqStt[0] = 1; }},
               {150, [](Rig& q) { q.in.StkSeqStt[0] = 2; }},
               {200, [](Rig& q) { mode_pll(q, 3, 3); }},
               {250, [](Rig& q) { mode_stk_dc(q, 600.0f, 580.0f, 620.0f); }},
               {700, [](Rig& q) { mode_stk_dc(q, 700.0f, 690.5f, 700.0f); }},
               {720, [](Rig& q) { q.in.StbySptCmd = 1; }},
               {730, [](Rig& q) { q.in.StbySptCmd = 0; }},
               {740, [](Rig& q) { mode_pll(q, 3, 2); }}});
         take(r, k);
       }},
      {"cmd11",
       [](CatRig& r) {
         Rig k;
         k.in.StkStartModCfg = 2;
         k.in.SupvWordA = 1u << 3;
         mode_dc(k, 300.0f);
         k.edit_w([](QtxOpChartWork& w) { w.StkMeasVal[0] = -25.0f; });
         k.enter_mode(11);
         // The measured values stay put for the first 500 periods. The standby request then comes
         // twice, at 525 and 560, with a release in between, so its codes are met from two
         // situations.
         play(k, 575,
              {{500, [](Rig& q) { q.in.StkSeqStt[1] = 2; }},
               {510,
                [](Rig& q) {
                  q.edit_w([](QtxOpChartWork& w) { w.StkMeasVal[0] = 19.9f; });
                  q.edit_st([](QtxOpChartStatics& s) { s.StkAcRms[2] = 19.9f; });
                }},
               {525, [](Rig& q) { q.in.StbySptCmd = 1; }},
               {540, [](Rig& q) { q.in.StbySptCmd = 0; }},
               {560, [](Rig& q) { q.in.StbySptCmd = 1; }}});
         take(r, k);
       }},
      {"cmd12",
       [](CatRig& r) {
         Rig k;
         k.in.StkStartModCfg = 2;
         k.in.SupvWordA = 1u << 3;
         mode_dc(k, 300.0f);
         k.enter_mode(12);
         play(k, 135,
              {{50, [](Rig& q) { q.in.StkSeqStt[0] = 2; }},
               {100, [](Rig& q) { q.in.SupvWordA = 1u << 2; }},
               {120,
                [](Rig& q) {
                  mode_pll(q, 3, 0);
                  q.in.StbySptCmd = 1;
                }},
               {130, [](Rig& q) { q.in.StbySptCmd = 0; }}});
         take(r, k);
       }},
      {"cmd9",
       [](CatRig& r) {
         Rig k;
         mode_cwg_settings(k);
         k.enter_mode(9);
         // The stacks report code 2 at period 20, but the voltages wait until 301, which leaves
         // the chart some 280 periods in between.
         play(k, 1405,
              {{20, [](Rig& q) { q.in.StkSeqStt[0] = 2; }},
               {301,
                [](Rig& q) {
                  q.edit_w([](QtxOpChartWork& w) { w.StkMeasVal[1] = 30.0f; });
                  q.edit_st([](QtxOpChartStatics& s) { s.StkAcRms[0] = 20.0f; });
                }},
               {1400, [](Rig& q) { q.in.StbySptCmd = 1; }}});
         take(r, k);
       }},
      {"cmd10",
       [](CatRig& r) {
         Rig k;
         mode_mpp_settings(k);
         k.enter_mode(10);
         // The longest script, since several of its codes depend on waits of thousands of periods.
         // The power average is negative from 3300 to 7390, about 4.1 s, and the inhibit lasts
         // from 7500 to 37600, about 30 s at a period of 1 ms.
         play(k, 40010,
              {{20, [](Rig& q) { q.in.StkSeqStt[0] = 2; }},
               {1100, [](Rig& q) { mode_dc(q, 600.0f); }},
               {2200, [](Rig& q) { q.in.StbySptCmd = 1; }},
               {2210, [](Rig& q) { q.in.StbySptCmd = 0; }},
               {3300,
                [](Rig& q) {
                  q.edit_t2([](QtxT2ToT1& t2) {
                    t2.PwrAvg3s = -5.0f;
                    t2.PwrAvgCnt = 60;
                  });
                }},
               {7390, [](Rig& q) { q.edit_t2([](QtxT2ToT1& t2) { t2.PwrAvg3s = 0.0f; }); }},
               {7400, [](Rig& q) { mode_dc(q, 625.0f); }},
               {7500,
                [](Rig& q) {
                  q.in.StrInhCmd = 1;
                  mode_dc(q, 500.0f);
                }},
               {37600, [](Rig& q) { q.in.StrInhCmd = 0; }},
               {38000,
                [](Rig& q) {
                  // The voltage and RetryEna change ahead of the same period, so the chart meets a
                  // restored DC side and a permitted retry together.
                  mode_dc(q, 700.0f);
                  q.edit_w([](QtxOpChartWork& w) { w.OpOut.RetryEna = 1; });
                }}});
         take(r, k);
       }},
      {"connect",
       [](CatRig& r) {
         // The DC wait for a retry under stop cause 4 (code 91).
         Rig k;
         // Three rigs are used because each part needs its own starting position, and a rig that
         // has moved on cannot be brought back without a new stop.
         connect_dly(k, 3);
         k.in.StopCauseDef = 4;
         // Set after connect_dly, which stops the rig and writes the work state itself.
         k.edit_w([](QtxOpChartWork& w) { w.RetryReq = 1; });
         k.run_to(k.now + 110);
         take(r, k);
         // Command 19 with the battery in standby mode 2: the pre-charge
         // wait, then its check.
         Rig b;
         connect_dly(b, 19);
         b.edit_t2([](QtxT2ToT1& t2) { t2.BatStbyMod = 2; });
         b.run_to(b.now + 60);
         take(r, b);
         // Connected's wait with a stack in start-sequence code 1.
         FeedRig f;
         f.in.StkSeqStt[0] = 1;
         f.in.OpCmd = 3;
         f.period();
         take(r, f);
       }},
      {"stby_entry",
       [](CatRig& r) {
         // The standby event without an error: the error wait; with the
         // reference-system change: the control-type wait.
         for (const uint32_t err : {0u, 1u << 11}) {
           Rig k;
           k.to_stop();
           // The error word is in place before the event, because the chart picks its wait in the
           // period that handles the event.
           k.edit_w([&](QtxOpChartWork& w) { w.ErrWord = err; });
           mode_dc(k, 700.0f);
           k.period(1);
           take(r, k);
         }
       }},
      {"feedalt",
       [](CatRig& r) {
         for (const uint32_t cause : {1u, 4u}) {
           FeedRig k;
           k.in.StopCauseDef = cause;
           k.in.SupvWordB = 1u << 19;
           k.edit_t3([](QtxT3ToT1& t3) { t3.RecoTmLim = 500; });
           k.edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 565.0f; });
           k.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
           k.feed(4);
           k.in.StkSeqStt[0] = 0;
           // The low-power input carries 60 for exactly one period and goes back to 0. That is
           // enough to move the chart, and the long run to 4000 then happens without the trigger.
           k.low_power(0.0f, 60);
           k.period();
           k.low_power(0.0f, 0);
           k.run_to(4000);
           // The power average and the stack code change ten periods apart, so the first is seen
           // by the chart before the second arrives.
           k.edit_t2([](QtxT2ToT1& t2) { t2.PwrAvg3s = 15.5f; });
           k.run_to(4010);
           k.in.StkSeqStt[1] = 2;
           k.run_to(4020);
           take(r, k);
         }
       }},
      {"rampdown",
       [](CatRig& r) {
         Rig k;
         k.to_stop();
         k.in.RampDnGra = 0.01f;
         // Puts the chart straight into GriFeed with half the nominal power flowing, so the stop
         // event on period(2) has something to ramp down.
         k.edit_w([](QtxOpChartWork& w) {
           w.OpChartStt = kOpGriFeed;
           QTX_OpEnterN(w.OpOut, 7);
           w.WActNom = 0.5f;
         });
         k.edit_x([](QtxOpChartExt& x) { x.StkDcVol[0] = x.StkDcVol[1] = x.StkDcVol[2] = 400.0f; });
         k.period(2);
         k.run_to(k.now + 6500);
         // Bit 2, the open report, is set by hand since a plain Rig does not answer the chart's
         // outputs. The stack voltage drops to 10 later still, which lets the shutdown be seen
         // waiting for each in turn.
         k.in.SupvWordA = 4;
         k.run_to(k.now + 1500);
         k.edit_x([](QtxOpChartExt& x) { x.StkDcVol[0] = x.StkDcVol[1] = x.StkDcVol[2] = 10.0f; });
         k.run_to(k.now + 1200);
         take(r, k);
       }},
      {"feedalt_lim",
       [](CatRig& r) {
         FeedRig k;
         k.feed(3);
         k.edit_w([](QtxOpChartWork& w) { w.OpOut.StartMod = 2; });
         // Edited after feed(3), so the chart is already feeding when the limited mode bits, the
         // power count and the record flag turn up.
         k.edit_t2([](QtxT2ToT1& t2) {
           t2.SptModBits = 1 | 4;
           t2.PwrAvgB = 0.0f;
           t2.PwrAvgBCnt = 60;
           t2.BatRecFlg[0] = 1;
           t2.DcVol = 900.0f;
         });
         k.in.StkSeqStt[0] = 0;
         k.run_to(3001);
         // The flag is held for 3001 periods and then cleared; the nine further periods show what
         // the chart does once it is gone.
         k.edit_t2([](QtxT2ToT1& t2) { t2.BatRecFlg[0] = 0; });
         k.run_to(3010);
         take(r, k);
       }},
      {"feedalt_bat",
       [](CatRig& r) {
         FeedRig k;
         k.feed(17);
         k.edit_w([](QtxOpChartWork& w) {
           w.WActNom = -0.05f;
           w.OpOut.StartMod = 2;
         });
         // The word is 0x80 for the first five periods and 0x10 afterwards, so the chart first
         // leaves normal feeding and then meets the condition to go on.
         k.in.StrModWord = 0x80;
         k.run_to(5);
         k.in.StrModWord = 0x10;
         k.in.StkSeqStt[2] = 2;
         k.run_to(10);
         take(r, k);
       }},
      {"stkoff",
       [](CatRig& r) {
         // The test and check (command 6), the timed restart (8).
         for (const uint16_t cmd : {uint16_t(6), uint16_t(8)}) {
           // Commands 6 and 8 go through the same script; the branches the chart takes for each
           // make up the set of codes.
           FeedRig k;
           k.feed(3);
           // The actual power of 210 lies between the limits of 200 and 220 given here.
           k.in.StkOffCmd = cmd;
           k.in.StkOffWLo = 200.0f;
           k.in.StkOffWHi = 220.0f;
           k.in.WAct = 210.0f;
           k.in.SupvWordA = 1u << 2;
           k.in.AmpRtg = 1000.0f;
           k.in.AcCapVal = 0.000445f;
           k.in.CapAmpFac = 0.85f;
           k.in.AuxSupvEna = 1;
           k.edit_st([](QtxOpChartStatics& s) {
             s.AcPkMax = 565.0f;
             s.StkAcVol[0] = s.StkAcVol[1] = s.StkAcVol[2] = 400.0f;
           });
           k.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
           // Sets the three phase currents alike. They fall in stages, 300 from period 2070, 200
           // from 2600 and 90 from 3600, so each stage of the test meets a lower current.
           const auto amps = [&](float a) {
             k.edit_t2([&](QtxT2ToT1& t2) { t2.AcAmpRms[0] = t2.AcAmpRms[1] = t2.AcAmpRms[2] = a; });
           };
           k.run_to(2070);
           amps(300.0f);
           k.run_to(2600);
           amps(200.0f);
           k.run_to(3600);
           // The check values are given after the second current stage, just before the last drop,
           // and differ from their references by 10 and by 0.5 Hz.
           k.edit_w([](QtxOpChartWork& w) {
             w.ChkValAct = 100.0f;
             w.ChkValRef = 110.0f;
             w.ChkHz = 50.0f;
             w.ChkHzSpt = 50.5f;
           });
           amps(90.0f);
           k.run_to(7000);
           take(r, k);
         }
       }},
      {"feed_entries",
       [](CatRig& r) {
         // GriFeed's entry by the command (and its qualifier).
         const std::pair<int32_t, uint32_t> cmds[] = {{2, 0},  {6, 0},  {17, 1}, {17, 2}, {17, 5},
                                                      {18, 0}, {19, 1}, {19, 2}, {19, 0}};
         for (const auto& [cmd, qual] : cmds) {
           FeedRig k;
           // The qualifier and the battery mode are set before feed, because the entry chooses its
           // code from them and just that one code is collected.
           k.in.CmdQual = qual;
           k.edit_t2([](QtxT2ToT1& t2) { t2.BatStbyMod = 2; });
           k.feed(cmd);
           r.codes.insert(k.o().OpSttCode);
         }
       }},
      {"feedalt_dcok",
       [](CatRig& r) {
         // The battery and limited variants' DC check under stop cause 4.
         for (const bool bat : {true, false}) {
           FeedRig k;
           k.in.StopCauseDef = 4;
           k.in.SupvWordB = 1u << 19;
           k.edit_t3([](QtxT3ToT1& t3) { t3.RecoTmLim = 300; });
           k.edit_t2([](QtxT2ToT1& t2) { t2.DcVol = 700.0f; });
           // Two ways into the same check: the battery variant by the mode word under command 17,
           // the limited variant by the power count under command 3. In both the trigger is held
           // for one period.
           if (bat) {
             k.in.StrModWord = 0x80;
             k.feed(17);
             k.period();
             k.in.StrModWord = 0x10;
           } else {
             k.feed(3);
             k.in.StkSeqStt[0] = 0;
             k.edit_t2([](QtxT2ToT1& t2) {
               t2.SptModBits = 1;
               t2.PwrAvgB = 0.0f;
               t2.PwrAvgBCnt = 60;
             });
             k.period();
             k.edit_t2([](QtxT2ToT1& t2) { t2.PwrAvgBCnt = 0; });
           }
           k.in.StkSeqStt[0] = 0;
           // Runs well past the recovery limit of 300, so both the wait and what follows it are in
           // the trace.
           k.run_to(2500);
           take(r, k);
         }
       }},
      {"feedhold",
       [](CatRig& r) {
         // The hold is requested once early in feeding and once after more than a second. It lasts
         // 20 periods, and 2980 more follow its release.
         for (const int wait : {3, 1100}) {
           FeedRig k;
           k.in.Frt_Mod = 3;
           k.feed(3);
           k.run_to(wait);
           k.in.FeedHoldReq = 1;
           k.in.HoldCodeIn = 42;
           k.run_to(wait + 20);
           k.in.FeedHoldReq = 0;
           k.run_to(wait + 3000);
           take(r, k);
         }
         // The grid-forming trip.
         FeedRig k;
         k.feed(3);
         k.in.FeedHoldTrip = 1;
         k.period();
         take(r, k);
       }},
      {"entries",
       [](CatRig& r) {
         for (int32_t cmd : {5, 7, 8, 9, 10, 11, 12, 13, 15, 16}) {
           // A new rig for each command keeps the state left by one mode out of the next. Its
           // codes are copied by hand because the caller reads r alone.
           CatRig k;
           k.mode(cmd);
           r.codes.insert(k.codes.begin(), k.codes.end());
         }
         // A command off the special list reaching the entry.
         View v;
         v.in.OpCmd = 6;
         QTX_OpSpecEntry(v.c);
         r.codes.insert(v.w.OpOut.OpSttCode);
       }},
      {"vloop",
       [](CatRig& r) {
         r.mode(8);
         // The stacks report code 2 only after the mode has been entered, so the codes of the wait
         // for them are collected too.
         r.seq(2);
         r.step(50);
         r.in.StbySptCmd = 1;
         r.step(2);
       }},
      {"spc19",
       [](CatRig& r) {
         // Same script as the run above, under command 13.
         r.mode(13);
         r.seq(2);
         r.step(50);
         r.in.StbySptCmd = 1;
         r.step(2);
       }},
      {"rlc",
       [](CatRig& r) {
         // Set before the mode is entered so that the chart begins with discharged stacks. They
         // rise to 300 after 20 periods, which separates the charging codes from those that come
         // after.
         r.volts(600.0f, 0.0f);
         r.edit_st([](QtxOpChartStatics& s) { s.AcPkMax = 400.0f; });
         r.mode(16);
         r.step(20);
         r.volts(600.0f, 300.0f);
         r.step(600);
         // Code 3 is held for five periods before code 2, so the chart passes through the state
         // between them.
         r.seq(3);
         r.step(5);
         r.seq(2);
         r.step(2);
         r.in.StbySptCmd = 1;
         r.step(2);
       }},
      {"tests",
       [](CatRig& r) {
         // Each test for 200 periods at 100 ms a period.
         for (int32_t tst : {3, 7, 5, 6, 14, 15, 8, 12, 11, 9, 4, 16, 10, 2}) {
           // Each test gets its own rig, because a finished test leaves the chart in a state of
           // its own.
           CatRig k;
           k.in.DcDcMod = 3;
           k.in.StopCauseDef = 3;
           k.edit_w([&](QtxOpChartWork& w) {
             w.DcModSel = 1;
             w.OpTstCmd = tst;
           });
           k.mode(7);
           k.seq(1);
           k.fast = 99;
           // At 100 ms a step, 300 steps cover 30 s of state time; test 2 gets 3000 steps, which
           // is 300 s.
           k.step(tst == 2 ? 3000 : 300);
           r.codes.insert(k.codes.begin(), k.codes.end());
         }
       }},
      {"fault",
       [](CatRig& r) {
         r.in.LatchSel = 1;
         r.in.FltAckIn = 3;
         r.to_stop();
         // The fault bit is present for a single period. What keeps the chart in the fault after
         // that is its own state, not the input.
         r.edit_x([](QtxOpChartExt& x) { x.FltWord = 1u << 10; });
         r.evt(0);
         r.edit_x([](QtxOpChartExt& x) { x.FltWord = 0; });
         for (int i = 0; i < 400; ++i) {
           // The acknowledge input alternates, 0 for i from 0 to 19 and 3 from 20 to 39, so 400
           // steps give ten changes from 0 to 3. A constant value would offer no change to react
           // to.
           r.in.FltAckIn = static_cast<uint8_t>(i % 40 < 20 ? 0 : 3);
           r.step();
         }
       }},
      {"discharge",
       [](CatRig& r) {
         r.in.DcDsch_DcVolLim = 50.0f;
         r.in.DcDsch_LimTm = 10;
         r.in.DcDsch_Hz = 5;
         r.to_stop();
         r.volts(400.0f, 400.0f);
         r.in.DcDsch_Ena_Trg = 1;
         // Ends when OpStt reaches 30 and gives up after 6000 periods, so a chart that gets stuck
         // fails on missing codes and does not hang the test.
         for (int k = 0; k < 6000 && r.o().OpStt != 30; ++k) {
           r.step();
           // The voltages fall to 0 in answer to code 606. Dropping them earlier would let the
           // chart skip the codes of the wait for the discharge.
           if (r.o().OpSttCode == 606) r.volts(0.0f, 0.0f);
         }
       }},
      {"ac_start",
       [](CatRig& r) {
         r.in.SupvWordA = 1u << 4;
         r.to_stop();
         r.in.OpCmd = 3;
         for (int i = 0; i < 2600; ++i) {
           // The stacks report code 2 once the chart has reached Connected, as if they answered
           // its start command; reporting it from the outset would hide the codes that wait for
           // them.
           if (r.top() == kOpConnected) r.seq(2);
           r.step();
         }
         // Fed: a stop event ramps down and shuts down.
         r.evt(2);
         r.step(6000);
       }},
      {"ac_charge",
       [](CatRig& r) {
         // The stacks below the charge level at the start check.
         r.in.SupvWordA = 1u << 4;
         r.volts(700.0f, 300.0f);
         r.to_stop();
         r.in.OpCmd = 3;
         r.step(100);
         // After 100 periods with the stacks at 300 they are lifted to 600, so the charging codes
         // come first and the start can then go on.
         r.volts(700.0f, 600.0f);
         r.step(300);
       }},
      {"standby",
       [](CatRig& r) {
         r.in.OpCmd = 3;
         // The command is set before the stop here, so it is already standing when the standby
         // event arrives.
         r.to_stop();
         stby_settings(r);
         r.edit_w([](QtxOpChartWork& w) { w.ErrWord = 1u << 4; });
         r.evt(1);
         r.step(8000);
         r.edit_w([](QtxOpChartWork& w) { w.ErrWord = 0; });
         r.volts(730.0f, 600.0f);
         r.step(400);
         // A held grid error, then the tunable stop in the restart wait.
         r.edit_w([](QtxOpChartWork& w) { w.ErrWord = 1u << 2; });
         r.evt(1);
         r.step(200);
         // Overwrites the word, so bit 2 disappears in the same period in which bit 6 appears and
         // the chart sees no period without an error.
         r.edit_w([](QtxOpChartWork& w) { w.ErrWord = 1u << 6; });
         r.step(200);
       }},
  };
  return m;
}

struct Row {
  int code;
  // Has to match a key of runs(); the test stops with the name if it does not.
  const char* run;
};
// One row per code; a code may be shown by any run that writes it.
constexpr Row kRows[] = {
    {1, "init"},          {2, "init"},       {4, "init"},       {5, "init"},        {6, "init"},
    {7, "fault"},         {8, "fault"},      {10, "discharge"}, {11, "discharge"},  {12, "discharge"},
    {14, "discharge"},    {605, "discharge"}, {606, "discharge"}, {607, "discharge"}, {608, "discharge"},
    {609, "discharge"},   {610, "discharge"}, {611, "discharge"}, {612, "discharge"}, {613, "discharge"},
    {15, "entries"},      {21, "entries"},   {27, "entries"},   {40, "entries"},    {69, "entries"},
    {70, "entries"},      {76, "entries"},   {114, "entries"},  {122, "entries"},   {146, "entries"},
    {16, "vloop"},        {17, "vloop"},     {18, "vloop"},     {19, "vloop"},      {20, "vloop"},
    {77, "spc19"},        {78, "spc19"},     {79, "spc19"},     {80, "spc19"},      {81, "spc19"},
    {95, "rlc"},          {147, "rlc"},      {148, "rlc"},      {149, "rlc"},       {150, "rlc"},
    {151, "rlc"},         {152, "rlc"},      {153, "rlc"},      {154, "rlc"},       {155, "rlc"},
    {83, "ac_start"},     {84, "ac_start"},  {87, "ac_start"},  {88, "ac_start"},   {89, "ac_start"},
    {90, "ac_start"},     {92, "ac_start"},  {93, "ac_start"},  {97, "ac_start"},
    {9, "ac_start"},      {200, "dc_start"}, {201, "dc_start"}, {202, "dc_start"},  {203, "dc_start"},
    {204, "dc_start"},    {205, "dc_start"}, {206, "dc_start"}, {207, "dc_start"},  {208, "dc_start"},
    {305, "dc_start"},    {99, "feedhold"},  {102, "feedhold"}, {110, "feedalt"},   {111, "feedalt"},
    {112, "feedalt"},     {113, "feedalt"},  {13, "rampdown"},  {300, "feedalt_bat"}, {301, "feedalt_bat"},
    {302, "feedalt_bat"}, {308, "feedalt_lim"}, {309, "feedalt_lim"}, {310, "feedalt_lim"}, {135, "stkoff"},
    {136, "stkoff"},      {137, "stkoff"},   {138, "stkoff"},   {139, "stkoff"},    {140, "stkoff"},
    {141, "stkoff"},      {142, "stkoff"},   {143, "stkoff"},   {144, "stkoff"},    {145, "stkoff"},
    {103, "standby"},     {104, "standby"},  {105, "standby"},  {107, "standby"},   {108, "standby"},
    {109, "standby"},     {85, "ac_charge"}, {86, "ac_charge"}, {209, "stkoff"},    {210, "stkoff"},
    {303, "feedalt_dcok"}, {311, "feedalt_dcok"}, {312, "feedalt_dcok"}, {96, "feed_entries"},
    {98, "feed_entries"}, {306, "feed_entries"}, {501, "feed_entries"}, {602, "feed_entries"},
    {604, "feed_entries"},
    {41, "tests"}, {42, "tests"}, {43, "tests"}, {44, "tests"}, {45, "tests"}, {46, "tests"},
    {47, "tests"}, {48, "tests"}, {49, "tests"}, {50, "tests"}, {51, "tests"}, {52, "tests"},
    {53, "tests"}, {54, "tests"}, {55, "tests"}, {56, "tests"}, {57, "tests"}, {58, "tests"},
    {59, "tests"}, {60, "tests"}, {61, "tests"}, {62, "tests"}, {63, "tests"}, {64, "tests"},
    {65, "tests"}, {66, "tests"}, {67, "tests"}, {68, "tests"}, {156, "tests"}, {157, "tests"},
    {158, "tests"}, {159, "tests"}, {160, "tests"}, {161, "tests"}, {162, "tests"}, {163, "tests"},
    {164, "tests"}, {165, "tests"}, {166, "tests"}, {167, "tests"}, {168, "tests"}, {169, "tests"},
    {170, "tests"}, {171, "tests"}, {172, "tests"}, {173, "tests"},
    {28, "dc_source"}, {29, "dc_source"}, {30, "dc_source"}, {31, "dc_source"}, {32, "dc_source"},
    {33, "dc_source"}, {34, "dc_source"}, {35, "dc_source"}, {36, "dc_source"}, {37, "dc_source"},
    {38, "dc_source"}, {39, "dc_source"}, {22, "cmd11"}, {23, "cmd11"}, {24, "cmd11"},
    {25, "cmd11"}, {26, "cmd11"}, {71, "cmd12"}, {72, "cmd12"}, {73, "cmd12"},
    {74, "cmd12"}, {75, "cmd12"}, {115, "cmd9"}, {116, "cmd9"}, {117, "cmd9"},
    {118, "cmd9"}, {119, "cmd9"}, {120, "cmd9"}, {121, "cmd9"}, {123, "cmd10"},
    {124, "cmd10"}, {125, "cmd10"}, {126, "cmd10"}, {127, "cmd10"}, {128, "cmd10"},
    {129, "cmd10"}, {130, "cmd10"}, {131, "cmd10"}, {132, "cmd10"}, {133, "cmd10"},
    {134, "cmd10"}, {91, "connect"}, {600, "connect"}, {601, "connect"}, {94, "connect"},
    {106, "stby_entry"}, {502, "stby_entry"}, {100, "feedhold"}, {307, "feed_entries"}, {603, "feed_entries"},
};

// The codes of the catalogue, with the states that write them.
std::vector<int> catalogue() {
  // The codes that fall outside the ranges below, in no special order, with a few such as 40 and
  // 76 that the ranges contain as well.
  std::vector<int> v = {1,   2,   4,   5,   6,   7,   8,   9,   10,  104, 106, 201, 502, 200, 11,  12,  13,  14,
                        605, 606, 607, 608, 609, 610, 611, 612, 613, 15,  21,  27,  40,  69,  70,  76,  114, 95,
                        83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  600, 601, 94,  96,  97,  98,  99,
                        100, 102, 145, 305, 306, 307, 501, 602, 603, 604, 103, 105, 107, 108, 109, 110, 111, 112,
                        113, 300, 301, 302, 303, 308, 309, 310, 311, 312, 209, 210, 202, 203, 204, 205, 206, 207,
                        208};
  // Both ends are included, so range(16, 20) adds five codes.
  const auto range = [&](int a, int b) {
    for (int c = a; c <= b; ++c) v.push_back(c);
  };
  range(16, 20);
  range(22, 26);
  range(28, 68);
  range(71, 81);
  range(115, 134);
  range(146, 173);
  range(135, 144);
  // Sorting comes first because unique drops adjacent repeats only, such as the second 40 and 76,
  // and because the test looks codes up by binary search.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Checks both directions: a row's code must be shown by its run, and a code shown by any run must
// be in the catalogue. The last two loops then require exactly one row for each catalogue code.
TEST(QtxOpCatalogue, EachCodeWithARowIsWrittenByItsArrangedRun) {
  std::map<std::string, std::set<int>> seen;
  for (const auto& [name, run] : runs()) {
    // A fresh rig for each run keeps settings and collected codes from leaking into the next, so
    // the runs may execute in the map's alphabetical order.
    CatRig r;
    run(r);
    seen[name] = r.codes;
  }
  for (const Row& k : kRows) {
    // An assertion and not an expectation, because indexing seen with an unknown name on the next
    // line would quietly add an empty set.
    ASSERT_TRUE(seen.count(k.run)) << k.run;
    EXPECT_TRUE(seen[k.run].count(k.code)) << "code " << k.code << " not written by " << k.run;
  }
  // Every code the runs show belongs to the catalogue.
  const std::vector<int> cat = catalogue();
  for (const auto& [name, codes] : seen) {
    for (int c : codes) EXPECT_TRUE(std::binary_search(cat.begin(), cat.end(), c)) << name << " wrote " << c;
  }
  std::set<int> rows;
  for (const Row& k : kRows) EXPECT_TRUE(rows.insert(k.code).second) << "two rows for " << k.code;
  for (int c : cat) EXPECT_TRUE(rows.count(c)) << "code " << c << " has no row";
}

}  // namespace
}  // namespace korva::qtxop
