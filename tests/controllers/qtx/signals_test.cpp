// Signal mapping and the operating-state report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/grid_management/grid_management_state.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "textio/textio.hpp"
#include "qtx_test_util.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

// Builds a zeroed block with the library's defaults on top, so a field the defaults do not set
// reads 0 in these tests. Each caller gets its own block, which matters because the mapping and
// report functions keep state in it from one call to the next, such as the latch counter and the
// last reported state.
std::unique_ptr<QtxInstanceBlock> block_with_defaults() {
  auto b = std::make_unique<QtxInstanceBlock>();
  std::memset(b.get(), 0, sizeof(QtxInstanceBlock));
  ZUR_QTX_SetDefaults(b.get());
  return b;
}

// The conversion cuts towards zero and does not round: half scale is 16383.5 and gives 16383, and
// -0.9 gives 0. It saturates symmetrically at 32767 and -32767, so -40000 does not reach -32768,
// and NaN takes the negative end.
TEST(QtxSignals, Quantisation) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    double v;
    int16_t q;
  } cases[] = {{2 * 32767.0, 32767}, {-2 * 32767.0, -32767}, {nan, -32767}, {-0.9, 0},
               {0.5 * 32767.0, 16383}, {-40000.0, -32767},   {32766.99, 32766}, {-32766.99, -32766}};
  for (auto& c : cases) EXPECT_EQ(QTX_Quant(c.v), c.q) << c.v;
}

// The stack configuration decides which bridges carry current, and the total is divided by the
// number of bridges that are on. The code is no plain bit mask with bit 0 for the first bridge: 6
// has bit 0 clear, yet switches on the first and the third.
TEST(QtxSignals, BridgeRuleSharesTheCurrents) {
  struct {
    uint16_t cfg;
    double d;
    bool on[3];
  } cases[] = {{6, 2.0, {true, false, true}}, {1, 1.0, {true, false, false}}, {7, 3.0, {true, true, true}}};
  for (auto& c : cases) {
    auto b = block_with_defaults();
    b->par.Hw_StkCfg = c.cfg;
    QtxWrapIn in;
    QtxWrapPar par;
    in.Amp[0] = 1000.0;
    in.DcStk = 800.0;
    // The console takes no part in the call's arguments: it collects what is logged while it
    // exists, so it has to be created before the mapping runs.
    Console con;
    QTX_InputMapping(&in, &par, b.get());
    const std::size_t amp[3] = {kMeas_AmpB1, kMeas_AmpB2, kMeas_AmpB3};
    for (int k = 0; k < 3; ++k) {
      // The share is taken before the conversion to a word. With configuration 6 each active
      // bridge gets 500 A, and 500 / 3350 * 25598 = 3820.6 is cut to 3820. A bridge that is off
      // must read exactly 0.
      const int16_t want = c.on[k] ? QTX_Quant(1000.0 / c.d / 3350.0 * 25598.0) : int16_t(0);
      EXPECT_EQ(qtx_get<int16_t>(b.get(), amp[k]), want) << c.cfg << " bridge " << k;
      // The DC current is split by the same divisor but has its own scale: 800 A over two bridges
      // is 800 / 1650 * 32767 / 2 = 7943.5, stored as 7943. The three words lie 2 bytes apart.
      const int16_t want_dc = c.on[k] ? QTX_Quant(800.0 / 1650.0 * 32767.0 / c.d) : int16_t(0);
      EXPECT_EQ(qtx_get<int16_t>(b.get(), kDc_Stk + 2 * k), want_dc);
    }
  }
}

// The switching frequency is inversely proportional to the period word: 16666 / 10000 * 3000 =
// 4999.8 with the default period, and 4166.5 with 12000. The modulation index runs from -1 at
// compare value 0 to +1 where the compare value equals the period.
TEST(QtxSignals, PwmPeriodAndModulation) {
  auto b = block_with_defaults();
  QtxWrapOut out;
  QTX_OutputMapping(b.get(), &out);
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kPwm_Period), 10000);
  EXPECT_EQ(out.SwFreq, 4999.8);
  EXPECT_EQ(out.ModIdx[0], -1.0);
  qtx_put<uint16_t>(b.get(), kPwm_Period, 12000);
  // Offsets are in bytes and the words are 16 bits wide, so + 2 addresses the second compare word,
  // read back as ModIdx[1], and + 4 in the next line the third enable word. That one enable word
  // is enough to report PwmOn.
  qtx_put<uint16_t>(b.get(), kPwm_Cmp + 2, 12000);
  qtx_put<uint16_t>(b.get(), kPwm_Ena + 4, 1);
  QTX_OutputMapping(b.get(), &out);
  EXPECT_EQ(out.ModIdx[1], 1.0);
  EXPECT_EQ(out.PwmOn, 1u);
  EXPECT_DOUBLE_EQ(out.SwFreq, 16666.0 / 12000 * 3000.0);
}

// A hold length of 1 covers the step counts 0 to 5, and a length of 0 never holds. While held, the
// gradients are replaced by large fixed values. From step 6 on they come from the header again,
// which is why the test sets the configured gradients there and not in the parameters that the
// mapping overwrites.
TEST(QtxSignals, StartUpHold) {
  for (uint32_t hold : {0u, 1u}) {
    auto b = block_with_defaults();
    b->hdr.WGra = 0.25f;
    b->hdr.DcAmpSptGra = 7.0f;
    QtxWrapIn in;
    QtxWrapPar par;
    par.HoldLen = hold;
    for (uint32_t step = 0; step < 8; ++step) {
      // The test sets the step count itself, since the hold is decided by this counter and not by
      // how often the mapping has been called.
      b->hdr.StepCount = step;
      Console con;
      QTX_InputMapping(&in, &par, b.get());
      const bool held = step < 6 * hold;
      EXPECT_EQ(qtx_get<float>(b.get(), kCmd_WGra), held ? 10.0f : 0.25f) << hold << " " << step;
      EXPECT_EQ(b->par.F3132, held ? 20000.0f : 7.0f);
      EXPECT_EQ(b->par.WCtlHzLoHi_WGra, held ? 600000.0f : 0.0f);
    }
  }
}

// A single call with the input set must stay visible for 60 calls in all, counting the one that
// set it. The input is cleared straight afterwards, so the remaining 59 come from the hold counter
// alone, which has to end at exactly 0.
TEST(QtxSignals, LatchHoldsSixtyCalls) {
  auto b = block_with_defaults();
  QtxWrapIn in;
  QtxWrapPar par;
  Console con;
  in.Latch = 1;
  QTX_InputMapping(&in, &par, b.get());
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kMeas_Latch), 1);
  in.Latch = 0;
  // Starts at 1 for the triggering call checked above. The loop runs well past the hold time, so a
  // latch that failed to release would raise the count above 60.
  int on = 1;
  for (int call = 0; call < 100; ++call) {
    QTX_InputMapping(&in, &par, b.get());
    on += qtx_get<uint16_t>(b.get(), kMeas_Latch);
  }
  EXPECT_EQ(on, 60);
  EXPECT_EQ(b->hdr.LatchHold, 0);
}

// With command code 3 the control mode selects the model command. Mode 1 gives 3, or 4 with QoDMod
// set, and mode 13 gives 17, or 18 with GriForm_Mod set. Modes 0 and 14, which have no entry of
// their own, fall back to 3.
TEST(QtxSignals, CommandWordByControlMode) {
  struct {
    int32_t mode;
    int32_t qod;
    int32_t grid_form;
    int32_t want;
  } cases[] = {{1, 0, 0, 3}, {1, 1, 0, 4}, {2, 0, 0, 2},  {4, 0, 0, 5},  {5, 0, 0, 11}, {6, 0, 0, 8},  {7, 0, 0, 9},
               {8, 0, 0, 10}, {11, 0, 0, 15}, {12, 0, 0, 16}, {13, 0, 1, 18}, {13, 0, 0, 17}, {0, 0, 0, 3}, {14, 0, 0, 3}};
  for (auto& c : cases) {
    auto b = block_with_defaults();
    // The operating state has to be above 1 here, otherwise the mapping forces command 1 and the
    // mode would have no effect.
    qtx_put<int32_t>(b.get(), kCtl_OpState, 5);
    b->hdr.InvCtlMod = c.mode;
    b->hdr.QoDMod = c.qod;
    b->hdr.GriForm_Mod = c.grid_form;
    QtxWrapIn in;
    in.RunEna = 1;
    in.CmdCode = 3;
    QTX_CommandMapping(&in, b.get());
    EXPECT_EQ(qtx_get<int32_t>(b.get(), kCmd_ModelCmd), c.want) << c.mode;
    // Some modes also write parameters besides the command: 7 and 8 put 4 into one word, and 11
    // sets two words to 1.
    if (c.mode == 7 || c.mode == 8) {
      EXPECT_EQ(qtx_get<int32_t>(b.get(), kPar_4548), 4);
    }
    if (c.mode == 11) {
      EXPECT_EQ(qtx_get<uint16_t>(b.get(), kPar_4958), 1);
      EXPECT_EQ(qtx_get<uint16_t>(b.get(), kPar_4960), 1);
    }
    EXPECT_EQ(qtx_get<uint16_t>(b.get(), kCmd_CmdOptBits) & 20u, 20u);
    // Operating state 0 or 1, or no run enable, force 1.
    qtx_put<int32_t>(b.get(), kCtl_OpState, 1);
    // Run enable is still 1 from above, so the forced command 1 is due to the operating state
    // alone.
    QTX_CommandMapping(&in, b.get());
    EXPECT_EQ(qtx_get<int32_t>(b.get(), kCmd_ModelCmd), 1);
  }
}

// With UseQTSOpCmd set, the command code itself selects the command and the control mode is
// bypassed: mode 13 would give 17, yet the unknown code 12345 leaves the command at 77. Only the
// low 16 bits of the code count, so 21417 + 65536 acts like 21417.
TEST(QtxSignals, ExternalOperationCommands) {
  struct {
    int32_t code;
    int32_t cmd, qual;
    uint16_t w1156;
  } cases[] = {{381, 1, 9, 0},     {21415, 17, 9, 1}, {21416, 17, 0, 0}, {21417, 17, 2, 0},
               {21418, 17, 1, 0},  {21521, 18, 0, 0}, {12345, 77, 9, 5}, {21417 + 65536, 17, 2, 0}};
  for (auto& c : cases) {
    auto b = block_with_defaults();
    qtx_put<int32_t>(b.get(), kCtl_OpState, 5);
    // 77, 9 and 5 are markers that show which words a code writes. An unknown code leaves all
    // three alone, while 381 and 21415 set the command and the third word but keep the qualifier
    // at 9.
    qtx_put<int32_t>(b.get(), kCmd_ModelCmd, 77);
    qtx_put<int32_t>(b.get(), kCmd_CmdQual, 9);
    qtx_put<uint16_t>(b.get(), kCmd_1156, 5);
    b->hdr.InvCtlMod = 13;
    b->hdr.UseQTSOpCmd = 1;
    QtxWrapIn in;
    in.RunEna = 1;
    in.CmdCode = c.code;
    QTX_CommandMapping(&in, b.get());
    EXPECT_EQ(qtx_get<int32_t>(b.get(), kCmd_ModelCmd), c.cmd) << c.code;
    EXPECT_EQ(qtx_get<int32_t>(b.get(), kCmd_CmdQual), c.qual) << c.code;
    EXPECT_EQ(qtx_get<uint16_t>(b.get(), kCmd_1156), c.w1156) << c.code;
  }
}

// The string mode owns the two lowest option bits, and the others must survive. The word starts as
// 84 | 3 = 87, so both low bits have to be actively cleared: mode 1 gives 85, mode 2 gives 86,
// modes 0 and 3 give 84.
TEST(QtxSignals, CmdOptBitsFollowTheStringMode) {
  for (int32_t mode : {0, 1, 2, 3}) {
    auto b = block_with_defaults();
    qtx_put<uint16_t>(b.get(), kCmd_CmdOptBits, 84 | 3);
    b->hdr.Bsc_InvStrMod = mode;
    QtxWrapIn in;
    QTX_CommandMapping(&in, b.get());
    const uint16_t want = static_cast<uint16_t>(84 | (mode == 1 ? 1 : mode == 2 ? 2 : 0));
    EXPECT_EQ(qtx_get<uint16_t>(b.get(), kCmd_CmdOptBits), want) << mode;
  }
}

TEST(QtxSignals, MonitorValues) {
  auto b = block_with_defaults();
  // Fills the whole range with the float 3.0, so a monitor value that reads any float there has a
  // known source value and only its scaling is under test.
  for (std::size_t off = kStatics; off < kRec; off += 4) qtx_put<float>(b.get(), off, 3.0f);
  b->hdr.DcDc_Count = 0;
  QtxWrapOut out;
  QTX_OutputMapping(b.get(), &out);
  // These monitor slots have no source and must be 0 even though the block is filled with 3.0.
  for (int k = 77; k < 100; ++k) EXPECT_EQ(out.Mon[k], 0.0) << k;
  EXPECT_EQ(out.Mon[38], out.Mon[39]);
  // Currents are related to the peak of the rated current, hence the factor sqrt(2). Voltages are
  // related to the phase peak of the rated line voltage, hence sqrt(2/3).
  EXPECT_DOUBLE_EQ(out.Mon[2], 3.0 / (3350.0 * 1.41421356));
  EXPECT_DOUBLE_EQ(out.Mon[11], 3.0 / (385.0 * 0.81649658092));
  EXPECT_EQ(out.Mon[32], 3.0);
  // With a unit count of 0 neither the sum nor the single values may pick up the 3.0 lying in the
  // block.
  EXPECT_EQ(out.DcDcShareSum, 0.0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out.DcDcVal[i], 0.0);
  // Ratings not above 0: the values pass unscaled.
  b->par.AmpRtg = 0.0f;
  b->par.VolRtg = 0.0f;
  QTX_OutputMapping(b.get(), &out);
  EXPECT_EQ(out.Mon[2], 3.0);
  EXPECT_EQ(out.Mon[11], 3.0);
  EXPECT_EQ(out.Mon[25], 3.0);
  // A restored count above 8 reads eight units only.
  b->hdr.DcDc_Count = 4000000000u;
  QTX_OutputMapping(b.get(), &out);
  // Eight units of 3.0 each give 24. Without the limit, a count of 4000000000 would read far
  // beyond the block.
  EXPECT_EQ(out.DcDcShareSum, 24.0);
}

// With this rating at 0 the requested 0.5 is not used: the active set point becomes the fixed 5000
// and the reactive one 0. The text is compared as a whole, so the message must appear exactly once
// and alone.
TEST(QtxSignals, ZeroRatingsGiveFixedSetpoints) {
  auto b = block_with_defaults();
  b->par.VArRtg = 0.0f;
  QtxWrapIn in;
  QtxWrapPar par;
  in.WSpt = 0.5;
  Console con;
  QTX_InputMapping(&in, &par, b.get());
  EXPECT_EQ(con.text, "VARtg equals Zero\n");
  EXPECT_EQ(qtx_get<float>(b.get(), kCmd_WSpt), 5000.0f);
  EXPECT_EQ(qtx_get<float>(b.get(), kCmd_VArSpt), 0.0f);
}

// ---------------------------------------------------------- the report ---
struct Report {
  // The operating state to report, then the two status words and the standby word that name its
  // causes. The log is the exact text expected from that one step, and an empty string means the
  // step must log nothing.
  int32_t state;
  uint32_t a, b, stby;
  const char* log;
};

// Runs all steps on one block, because a report is written only when the state differs from the
// one reported before. Separate blocks would make each step look like a change.
std::string run_reports(std::initializer_list<Report> steps, std::string* each_last = nullptr) {
  auto b = block_with_defaults();
  std::string all;
  for (const Report& r : steps) {
    qtx_put<int32_t>(b.get(), kCtl_OpState, r.state);
    qtx_put<uint32_t>(b.get(), kCtl_StatusA, r.a);
    qtx_put<uint32_t>(b.get(), kCtl_StatusB, r.b);
    qtx_put<uint32_t>(b.get(), kCtl_Standby, r.stby);
    // A new console for each step keeps the earlier text out of the comparison.
    Console con;
    ZUR_QTX_ReportOpState(1.25, b.get());
    EXPECT_EQ(con.text, r.log) << r.state;
    all += con.text;
  }
  if (each_last) *each_last = all;
  return all;
}

// The operating chart's latched error words, as the grid-management task
// hands them on, give the causes when the status words carry none.
struct Latched {
  uint32_t flt, grid, isl, stby;
};

// Puts the four words into ErrOutA, ErrOutC, ErrOutD and ErrOutE and leaves the status words at 0,
// so every cause in the returned text stems from the latched words. The block is new, so the first
// report of state 14 or 15 counts as a change.
std::string report_latched(int32_t state, const Latched& w) {
  auto b = block_with_defaults();
  // The field writer takes offsets from the start of the work record, so the place of the nested
  // output structure has to be added to each field's own offset.
  constexpr std::size_t o = offsetof(QtxGriMngWork, GriMngOut);
  qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutA), w.flt);
  qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutC), w.grid);
  qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutD), w.isl);
  qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutE), w.stby);
  qtx_put<int32_t>(b.get(), kCtl_OpState, state);
  Console con;
  ZUR_QTX_ReportOpState(2.5, b.get());
  return con.text;
}

TEST(QtxReport, CausesFromTheChartsLatchedWords) {
  const struct {
    int32_t state;
    Latched w;
    const char* log;
  } cases[] = {
      // Grid error: the under-voltage stage 2 and the passive islanding bit.
      {15, {1u << 10, 1u << 8, 1u, 0},
       "Time: 2.500 : !! Inverter fault !!\n!! Grid Err.: !! VCtl.Lo2Lim !!\n!! Pld.Mod !!\n"},
      // Converter faults in the log's order; the grid words alone name no
      // cause without the grid-error bit.
      {15, {(1u << 17) | (1u << 3) | (1u << 31), 1u << 2, 0, 0},
       "Time: 2.500 : !! Inverter fault !!\n!! DC over current !!\n!! DC voltage Plus <--> Minus!!\n"
       "!! Battery err. vector!!\n"},
      // Standby: the PLL and the grid-forming ride-through, with the grid
      // limit lines under the standby word's grid bit.
      {14, {0, 1u << 17, 2u, (1u << 1) | (1u << 2) | (1u << 10)},
       "Time: 2.500 : !! Inverter Standby !!\n!! PLL unlocked !!\n!! Grid Err.: !! HzCtl.Hi1Lim !!\n"
       "!! Aid.Mod !!\n!! Grid Forming FRT !!\n"},
      // Other states report none of it.
      {7, {1u << 10, 1u << 8, 1u, 2u}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(report_latched(c.state, c.w), c.log) << c.state;
}

// The chart's latched second fault word names the stack selection's
// time-out (bit 5) after the status word A causes; its other bits and a
// report outside Fault name nothing.
TEST(QtxReport, TheSecondFaultWordNamesTheStackSelectionTimeOut) {
  // The first word goes to ErrOutA and the second to ErrOutB. The case with both set fixes the
  // order of their lines, and its bit 4 shows that a neighbouring bit adds no text.
  const struct {
    int32_t state;
    uint32_t flt, flt2;
    const char* log;
  } cases[] = {
      {15, 0, 1u << 5,
       "Time: 2.500 : !! Inverter fault !!\n"
       "!! stack selection timeout, DC link outside the release band, StkSelTmLim !!\n"},
      {15, 1u, (1u << 5) | (1u << 4),
       "Time: 2.500 : !! Inverter fault !!\n!! DC over voltage !!\n"
       "!! stack selection timeout, DC link outside the release band, StkSelTmLim !!\n"},
      {15, 0, 1u << 4, "Time: 2.500 : !! Inverter fault !!\n"},
      {14, 0, 1u << 5, "Time: 2.500 : !! Inverter Standby !!\n"},
  };
  for (const auto& c : cases) {
    auto b = block_with_defaults();
    constexpr std::size_t o = offsetof(QtxGriMngWork, GriMngOut);
    qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutA), c.flt);
    qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutB), c.flt2);
    qtx_put<int32_t>(b.get(), kCtl_OpState, c.state);
    Console con;
    ZUR_QTX_ReportOpState(2.5, b.get());
    EXPECT_EQ(con.text, c.log) << c.state << " " << c.flt2;
  }
}

// A grid error whose source was the grid-monitoring word (no protection
// stage, so status word B's stage bits are clear) carries bit 31 of the
// latched grid-protection word: the log names the limits of the grid
// monitoring's limit word, else those it recorded when the grid left its
// window, else the running reconnection time, in the fault report and in
// the standby report.
TEST(QtxReport, AGridErrorOfTheGridMonitoringNamesItsCause) {
  // The limit word, the recorded cause and the reconnection selection are the three sources. With
  // the selection at 1, limit bit 0 is named with the ending Recon. A recorded cause of bit 31
  // alone names no limit and leads to the line about the running time.
  const struct {
    int32_t state;
    uint32_t lim, cause;
    uint16_t recon;
    const char* log;
  } cases[] = {
      {15, (1u << 0) | (1u << 3), 0, 1,
       "Time: 2.500 : !! Inverter fault !!\n!! Grid Err.: !! Grid monitoring: VCtl.OpMaxNomRecon !!\n"
       "!! Grid monitoring: VCtl.Hi2Lim !!\n"},
      {15, 0, (1u << 31) | (1u << 16), 0,
       "Time: 2.500 : !! Inverter fault !!\n!! Grid Err.: !! Grid monitoring: HzCtl.OpMinNom !!\n"},
      {15, 0, 1u << 31, 0,
       "Time: 2.500 : !! Inverter fault !!\n!! Grid Err.: !! Grid monitoring: reconnection time running !!\n"},
      {14, 1u << 7, 0, 0,
       "Time: 2.500 : !! Inverter Standby !!\n!! Grid Err.: !! Grid monitoring: VCtl.Lo1Lim !!\n"},
  };
  for (const auto& c : cases) {
    auto b = block_with_defaults();
    constexpr std::size_t o = offsetof(QtxGriMngWork, GriMngOut);
    // The grid words are looked at only if the word of the reported state announces a grid error:
    // bit 10 of ErrOutA for a fault, bit 2 of ErrOutE for standby. Setting just the matching one
    // shows that each report uses its own.
    qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutA), c.state == 15 ? 1u << 10 : 0u);
    qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutC), 1u << 31);
    qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), o + offsetof(QtxOpOut, ErrOutE), c.state == 14 ? 4u : 0u);
    qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), offsetof(QtxGriMngWork, GriMon_LimWord), c.lim);
    qtx_field_put<QtxGriMngWork, uint32_t>(b.get(), offsetof(QtxGriMngWork, ChartIn.MonInWord3), c.cause);
    qtx_field_put<QtxGriMngWork, uint16_t>(b.get(), offsetof(QtxGriMngWork, GriMon_ReconSel), c.recon);
    qtx_put<int32_t>(b.get(), kCtl_OpState, c.state);
    Console con;
    ZUR_QTX_ReportOpState(2.5, b.get());
    EXPECT_EQ(con.text, c.log) << c.state << " " << c.lim << " " << c.cause;
  }
}

// The grid error text leaves its line open so that the first limit can follow on it, and further
// limits get lines of their own. The suppression of repeats compares with the previous state only,
// so 10, 15, 10 gives three reports while 15, 15 gives one.
TEST(QtxReport, Cases) {
  // Fault twice: one report.
  run_reports({{15, 1, 0, 0, "Time: 1.250 : !! Inverter fault !!\n!! DC over voltage !!\n"}, {15, 1, 0, 0, ""}});
  // Grid error with no limit bit: its line ends there, and the next cause
  // (DC over voltage; in standby the low set-point) starts a line of its own.
  run_reports({{15, 0x400, 0, 0, "Time: 1.250 : !! Inverter fault !!\n!! Grid Err.: \n"}});
  // 0x401 is the grid error bit 10 together with bit 0, DC over voltage. The grid error is written
  // first although its bit is the higher one, so the log order is not the bit order.
  run_reports({{15, 0x401, 0, 0, "Time: 1.250 : !! Inverter fault !!\n!! Grid Err.: \n!! DC over voltage !!\n"}});
  run_reports({{14, 0, 0, 4u | (1u << 8),
                "Time: 1.250 : !! Inverter Standby !!\n!! Grid Err.: \n!! Low PQ setpoint, PwrSpt2StbyTm !!\n"}});
  // Standby with bits 5 and 8: bit 8 first; status B bit 2 without standby bit 2 gives no limit line.
  run_reports({{14, 0, 4, (1u << 5) | (1u << 8),
                "Time: 1.250 : !! Inverter Standby !!\n!! Low PQ setpoint, PwrSpt2StbyTm !!\n"
                "!! External Standby Setpoint !!\n"}});
  // 10 to 15 and back to 10.
  run_reports({{10, 0, 0, 0, "Time: 1.250 : !! Inverter FRT !!\n"},
               {15, 0, 0, 0, "Time: 1.250 : !! Inverter fault !!\n"},
               {10, 0, 0, 0, "Time: 1.250 : !! Inverter FRT !!\n"}});
  // Limit lines in bit order.
  run_reports({{15, 0x400, (1u << 2) | (1u << 11) | (1u << 14) | (1u << 22) | (1u << 23) | (1u << 30), 0,
                "Time: 1.250 : !! Inverter fault !!\n!! Grid Err.: !! VCtl.Hi1Lim !!\n!! VCtl.Lo5Lim !!\n"
                "!! VCtl.PkLim !!\n!! HzCtl.Hi6Lim !!\n!! HzCtl.Lo1Lim !!\n!! HzCtl.Prco241 !!\n"}});
}

}  // namespace
