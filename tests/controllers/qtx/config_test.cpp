// The configuration file reader: the fixture CfgFile3.txt against its
// hand-checked log, the edge cases of the format as one table, the key
// table and the number grammar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "controllers/qtx/qtx_config.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_rating_sets.hpp"
#include "textio/textio.hpp"
#include "qtx_test_util.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

const std::string kCases = std::string(KORVA_TEST_CASES_DIR) + "/qtx";

// A block as the set-up chain leaves it before the configuration read:
// defaults, the rating set of model 00102, the finishing step, the statics.
std::unique_ptr<QtxInstanceBlock> set_up_block(const std::string& dir) {
  auto b = std::make_unique<QtxInstanceBlock>();
  std::memset(b.get(), 0, sizeof(QtxInstanceBlock));
  ZUR_QTX_SaveGlobals(b->Statics);
  ZUR_QTX_SetDefaults(b.get());
  ZUR_QTX_RatingSet_00102(b.get());
  QtxWrapPar par;
  par.ModelCode = 0x102;
  ZUR_QTX_FinishModel(&par, b.get());
  std::snprintf(b->hdr.CfgDir, sizeof b->hdr.CfgDir, "%s/", dir.c_str());
  return b;
}

// The block as the set-up chain leaves it, for the values that a refused
// line keeps.
const QtxInstanceBlock& reference_block() {
  static const std::unique_ptr<QtxInstanceBlock> b = set_up_block(".");
  return *b;
}

// A file whose every line is refused leaves every setting as it was: the
// parameters, the frequency set-point and the DC/DC rating.
void keeps_every_setting(const QtxInstanceBlock* b) {
  const QtxInstanceBlock& ref = reference_block();
  EXPECT_EQ(std::memcmp(&b->par, &ref.par, sizeof ref.par), 0);
  EXPECT_EQ(qtx_get<float>(b, kCmd_HzSpt), qtx_get<float>(&ref, kCmd_HzSpt));
  EXPECT_EQ(qtx_get<float>(b, kSt_DcDc_DcWattRtg), qtx_get<float>(&ref, kSt_DcDc_DcWattRtg));
}

TEST(QtxConfig, FixtureLogEqualsItsGoldenFile) {
  auto b = set_up_block(kCases);
  Console con;
  ZUR_QTX_ReadCfgFile(3, b.get());
  const std::string log = replace_all(con.text, kCases + "/", "<dir>/");
  EXPECT_EQ(log, slurp(kCases + "/CfgFile3.log"));

  const QtxParameters& p = b->par;
  EXPECT_EQ(b->hdr.InvCtlMod, 13);
  EXPECT_EQ(p.VARtg, 2000.0f);
  EXPECT_EQ(p.WRtg, 1900.5f);
  EXPECT_EQ(p.AmpRtg, 3500.0f);
  EXPECT_EQ(p.AmpRtgPk, 3500.0f * std::sqrt(2.0f));
  EXPECT_EQ(p.VolRtg, 400.0f);
  EXPECT_EQ(p.VolRtgPk, 326.5986328125f);
  EXPECT_EQ(p.HzRtg, 60.0f);
  EXPECT_EQ(qtx_get<float>(b.get(), kCmd_HzSpt), 60.0f);
  EXPECT_EQ(b->hdr.UseQTSOpCmd, 1);
  EXPECT_EQ(p.Frt_WaitTmHi, 0.3f);
  EXPECT_EQ(p.Frt_WaitTmLo, 0.3f);
  EXPECT_EQ(p.GriForm_AcCtl_WSptScal, 0.8f);
  EXPECT_EQ(p.GriForm_AcCtl_VArSptScal, 0.9f);
  EXPECT_EQ(b->hdr.DcDc_Count, 8u);
  EXPECT_EQ(p.DcCfgMod, 2);
  EXPECT_EQ(qtx_get<uint8_t>(b.get(), kSt_DcDc_UntMsk), 255);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(qtx_get<float>(b.get(), kSt_DcDc_DcWattRtg + 4 * i), 250.0f);
  EXPECT_EQ(p.WFilTm, 0.25f);
  EXPECT_EQ(b->hdr.WGra, 2.5f);
  EXPECT_EQ(p.HzCtl_Hi1LimTm, 2);
  EXPECT_EQ(static_cast<uint32_t>(p.WCtlHz_EnaTm), 4000000000u);
  EXPECT_EQ(p.Hw_StkAmpLimOn, 65535);
  EXPECT_EQ(qtx_get<uint8_t>(b.get(), kSt_Dcs_HiDynRsNegEna), 44);
  EXPECT_EQ(p.GriForm_AcCtl_AmpPsDFbEna, 1);
  EXPECT_EQ(p.DcChrg_DcPreChaRis_En, -2);
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kSt_AcCtl_AmpABCtlFrt), 65534);
  EXPECT_EQ(qtx_get<uint8_t>(b.get(), kSt_Dcs_ActUnt), 3);
  EXPECT_EQ(p.WGraMod, 1);  // the wrong-case name left the default
  EXPECT_EQ(p.SvmMod, 2);
  EXPECT_EQ(b->hdr.QoDMod, 1);
  EXPECT_EQ(p.GriForm_AcCtl_InertiaThetaMod, 2);
  EXPECT_EQ(p.GriForm_AcCtl_InertiaVolMod, 1);
  EXPECT_EQ(b->hdr.VArExlSpt_RefMod, 4);
  EXPECT_EQ(p.WCtlLoHz_WGraPosEna, 7);
  EXPECT_EQ(b->hdr.GriForm_Mod, 0);
  EXPECT_EQ(p.WCtlLoHz_DrgIndMod, 1);
  EXPECT_EQ(b->hdr.DrtFac, 0.0f);
  EXPECT_EQ(p.HzCtl_Hi2LimTm, 10000);     // out of range: not stored
  EXPECT_EQ(p.Hw_StkAmpLimOff, 2200);     // out of range: not stored
  EXPECT_EQ(qtx_get<float>(b.get(), kCmd_RisSpt), -50000.0f);
  EXPECT_EQ(qtx_get<float>(b.get(), kSt_DcVolSptOfs), 17.5f);
  EXPECT_EQ(b->hdr.Bsc_InvStrMod, 1);
  EXPECT_EQ(p.Frt_HiDb, 1.2f);
  EXPECT_EQ(p.Frt_LoDb, 0.85f);
  EXPECT_EQ(qtx_get<int32_t>(b.get(), kSt_Dcs_BatPriEna), 1);
}

// The alpha-beta current controller's settings live among the model's
// statics; a file that leaves them out runs the controller on their
// defaults (proportional 0.02 V/A, output limit 250 V, a notch at 750 Hz
// over 0.5 ms, half the capacitor current, the limit ramp of 10 V falling
// at 1 per second), not on zeros, which clamp its output to 0.
TEST(QtxConfig, AlphaBetaControllerRunsOnItsDefaultsWhereTheFileLeavesThemOut) {
  auto b = set_up_block(kCases);
  Console con;
  ZUR_QTX_ReadCfgFile(3, b.get());
  const std::pair<std::size_t, float> floats[] = {
      {kSt_AcCtl_AmpABkp, 0.02f},         {kSt_AcCtl_AmpABki, 0.0f},           {kSt_AcCtl_AmpABke, 0.0f},
      {kSt_AcCtl_AmpABOutLim, 250.0f},    {kSt_AcCtl_AmpABRmpLim, 10.0f},      {kSt_AcCtl_AmpABCtlGraPos, 10000.0f},
      {kSt_AcCtl_AmpABCtlGraNeg, 1.0f},   {kSt_AcCtl_AmpABFilFrq, 750.0f},     {kSt_AcCtl_AmpABFilTm, 0.0005f},
      {kSt_AcCtl_AmpABAdjCCur, -0.5f}};
  for (const auto& [off, want] : floats) EXPECT_EQ(qtx_get<float>(b.get(), off), want) << off;
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kSt_AcCtl_AmpABCtlRmp), 1);
}

TEST(QtxConfig, DefaultFilesAreReadFromTheWorkingDirectory) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(kCases.c_str()), 0);
  auto b = set_up_block("/nonexistent/dir");
  std::string log0, log999;
  {
    Console con;
    ZUR_QTX_ReadCfgFile(0, b.get());
    log0 = con.text;
  }
  {
    Console con;
    ZUR_QTX_ReadCfgFile(999, b.get());
    log999 = con.text;
  }
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(log0, "Opening Default.txt\nConfiguration File: Default \nDcDc_DcWattRtg: 600.0000\n");
  EXPECT_EQ(log999,
            "Opening Default_Zur.txt\nOpening Default_Zur.txt\nConfiguration File: Zur \nDcDc_DcWattRtg: 600.0000\n");
  EXPECT_EQ(b->par.WRtg, 1000.0f);
  EXPECT_EQ(b->par.VolRtg, 420.0f);
}

// ------------------------------------------------------- format cases ---
struct FormatCase {
  const char* name;
  const char* file;  // null: no file
  const char* log;   // the log after the "Opening" line
  std::function<void(QtxInstanceBlock*)> before;
  std::function<void(const QtxInstanceBlock*)> check;
};

const FormatCase kFormatCases[] = {
    {"missing file", nullptr, "ZUR inverter config file not found!!!\nRunning on Defaults!!!\n",
     [](QtxInstanceBlock* b) {
       b->hdr.DcDc_Count = 3;
       qtx_put<float>(b, kSt_DcDc_DcWattRtg, 250.0f);
     },
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->hdr.DcDc_Count, 3u);
       EXPECT_EQ(qtx_get<float>(b, kSt_DcDc_DcWattRtg + 4), 600.0f);
     }},
    {"comments only still run the end rules", "# nothing\n\n", "Enabling 3 DC/DC converter units\nDcDc_DcWattRtg: 600.0000\n",
     [](QtxInstanceBlock* b) { b->hdr.DcDc_Count = 3; },
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.DcCfgMod, 2);
       EXPECT_EQ(qtx_get<uint8_t>(b, kSt_DcDc_UntMsk), 7);
     }},
    {"blank line and key without value", "# c\n   \nWRtg\n", "Syntax error, line 2\nSyntax error, line 3\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, nullptr},
    {"indented comment", "  # two words\n  #one\n",
     "!!!!\n! UNRECOGNIZED PARAMETER: '#' Please check spelling!!\n!!!!\nSyntax error, line 2\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, nullptr},
    {"float text that is no number", "WGraRecon abc\n", "WGraRecon: 0.00\nDcDc_DcWattRtg: 600.0000\n", nullptr,
     [](const QtxInstanceBlock* b) { EXPECT_EQ(b->par.WGraRecon, 0.0f); }},
    // A negative time is refused (in a 16-bit word it would stand for some
    // 65 s); other 16-bit words keep the low 16 bits of a negative value.
    {"integer codes", "HzCtl_Hi1LimTm 2.7\nDcChrg_DcVolLimTm -2.9\nDcChrg_DcVolLimTm 65534.9\nWCtlHzLoHi_WSptDl -1\n",
     "WARNING: HzCtl_Hi1LimTm value 2.7 is not an integer: read as 2\n"
     "HzCtl_Hi1LimTm: 2\nWARNING: DcChrg_DcVolLimTm value -2.9 is negative: not stored\n"
     "WARNING: DcChrg_DcVolLimTm given again on line 3 (first on line 2): the lines take effect in file order\n"
     "DcChrg_DcVolLimTm: 65534 (not read by this model)\nWCtlHzLoHi_WSptDl: 65535\nDcDc_DcWattRtg: 600.0000\n", nullptr,
     [](const QtxInstanceBlock* b) { EXPECT_EQ(b->par.DcChrg_DcVolLimTm, 65534); }},
    {"wrong case key and name", "vartg 100\nWGraMod switch_stt_enable\nWCtlHzMod nope\n",
     "!!!!\n! UNRECOGNIZED PARAMETER: 'vartg' Please check spelling!!\n!!!!\nWGraMod: INVALID\nDcDc_DcWattRtg: 600.0000\n",
     nullptr,
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.WGraMod, 1);
       EXPECT_EQ(b->par.WCtlHzMod, 2);
     }},
    {"SvmMod and QoDMod names", "SvmMod SVM_MODE_UXN\nQoDMod 2\n", "SvmMod: SVM_MODE_U0N\nDcDc_DcWattRtg: 600.0000\n",
     nullptr,
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.SvmMod, 2);
       EXPECT_EQ(b->hdr.QoDMod, 0);
     }},
    {"VARtg lowered then capped", "VARtg 900\nVARtg 950\nWRtg 950\n",
     "WARNING: VARtg given again on line 2 (first on line 1): the lines take effect in file order\nCAUTION: You can not set VARtg higher than : 900.00\n"
     "CAUTION: You can not set WRtg higher than : 900.00\n"
     "DcDc_DcWattRtg: 600.0000\n",
     [](QtxInstanceBlock* b) { b->par.VARtg = 1000.0f; },
     [](const QtxInstanceBlock* b) { EXPECT_EQ(b->par.VARtg, 900.0f); }},
    {"AmpRtg cap", "AmpRtg 1051\nAmpRtg 1200\n",
     "WARNING: AmpRtg given again on line 2 (first on line 1): the lines take effect in file order\nCAUTION: You can not set AmpRtg higher than : 1051.00\n"
     "DcDc_DcWattRtg: 600.0000\n",
     [](QtxInstanceBlock* b) { b->par.AmpRtg = 1000.0f; },
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.AmpRtg, 1051.0f);
       EXPECT_EQ(b->par.AmpRtgPk, 1051.0f * std::sqrt(2.0f));
     }},
    {"AmpRtg steps of 5.1 percent", "AmpRtg 1050\nAmpRtg 1100\nAmpRtg 1060\n",
     "WARNING: AmpRtg given again on line 2 (first on line 1): the lines take effect in file order\n"
     "WARNING: AmpRtg given again on line 3 (first on line 1): the lines take effect in file order\nDcDc_DcWattRtg: 600.0000\n",
     [](QtxInstanceBlock* b) { b->par.AmpRtg = 1000.0f; },
     [](const QtxInstanceBlock* b) { EXPECT_EQ(b->par.AmpRtg, 1060.0f); }},
    {"AmpRtg 1060 refused from 1000", "AmpRtg 1060\n",
     "CAUTION: You can not set AmpRtg higher than : 1000.00\nDcDc_DcWattRtg: 600.0000\n",
     [](QtxInstanceBlock* b) { b->par.AmpRtg = 1000.0f; }, nullptr},
    {"ratings once, before the first InvCtlMod", "InvCtlMod INVCTLMOD_CTL\nWRtg 100\nInvCtlMod INVCTLMOD_RLC\n",
     "VARtg: 2200.00\nWRtg: 2200.00\nVArRtg: 1320.00\nVArRtgQoD: 1320.00\nVolRtg: 385.00\nAmpRtg: 3350.00\n"
     "InvCtlMod: INVCTLMOD_CTL\nWARNING: InvCtlMod given again on line 3 (first on line 1): the lines take effect in file order\nInvCtlMod: INVCTLMOD_RLC\n"
     "DcDc_DcWattRtg: 600.0000\n",
     nullptr,
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.WRtg, 100.0f);
       EXPECT_EQ(b->hdr.InvCtlMod, 12);
     }},
    {"Frt_WaitTm", "Frt_WaitTm 0.3\n",
     "COMPATIBILITY FIX Frt_WaitTm!!! Pls. use Frt_WaitTmHi and Frt_WaitTmLo!!!!\nDcDc_DcWattRtg: 600.0000\n", nullptr,
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.Frt_WaitTmHi, 0.3f);
       EXPECT_EQ(b->par.Frt_WaitTmLo, 0.3f);
     }},
    {"PhsAngDlTm and UseQTSOpCmd", "PhsAngDlTm 3\nUseQTSOpCmd 0\n",
     "PhsAngDlTm: Deleted from config file due to misusage!!!!\nUsing external QTSOpCmd\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, [](const QtxInstanceBlock* b) { EXPECT_EQ(b->hdr.UseQTSOpCmd, 1); }},
    {"DcDc_Count with DcCfgMod 1", "DcDc_Count 3\n",
     "DcDc_Count: 3 \nATTENTION: 'DcDc_Count' is not supported for this model\nDcDc_DcWattRtg: 600.0000\n",
     [](QtxInstanceBlock* b) { b->par.DcCfgMod = 1; },
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->hdr.DcDc_Count, 0u);
       EXPECT_EQ(b->par.DcCfgMod, 1);
     }},
    {"DcDc_Count 12", "DcDc_Count 12\n", "DcDc_Count: 12 \nEnabling 8 DC/DC converter units\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, [](const QtxInstanceBlock* b) { EXPECT_EQ(qtx_get<uint8_t>(b, kSt_DcDc_UntMsk), 255); }},
    {"DcDc_DcWattRtg not positive", "DcDc_DcWattRtg 0\n", "DcDc_DcWattRtg: 0.0000\n", nullptr,
     [](const QtxInstanceBlock* b) { EXPECT_EQ(qtx_get<float>(b, kSt_DcDc_DcWattRtg + 4), 600.0f); }},
    {"names of the grid-code sets only", "HzSpt 50\nGriErrTm 3\nWCtlLoHz_DrgIndEna 1\n",
     "!!!!\n! UNRECOGNIZED PARAMETER: 'HzSpt' Please check spelling!!\n!!!!\n"
     "!!!!\n! UNRECOGNIZED PARAMETER: 'GriErrTm' Please check spelling!!\n!!!!\n"
     "!!!!\n! UNRECOGNIZED PARAMETER: 'WCtlLoHz_DrgIndEna' Please check spelling!!\n!!!!\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, nullptr},
    {"numbers beyond their code", "WGra 4e38\nHzCtl_Hi1LimTm 2147483648\nWCtlHz_EnaTm 4294967296\nDcDsch_Hz 1e19\n",
     "WARNING: WGra value 4e38 is beyond the range of a float: not stored\n"
     "Value of HzCtl_Hi1LimTm out of range, line 2: not stored\n"
     "Value of WCtlHz_EnaTm out of range, line 3: not stored\nValue of DcDsch_Hz out of range, line 4: not stored\n"
     "DcDc_DcWattRtg: 600.0000\n",
     nullptr,
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.HzCtl_Hi1LimTm, 1000);
       EXPECT_EQ(b->par.DcDsch_Hz, 100);
     }},
    // The ratings have no echo: a text that is not wholly a number is taken
    // as far as it goes, and a warning names the key and the text; what is
    // not positive is not stored.
    {"ratings that are not numbers", "VolRtg volts\nAmpRtg 3000e\nVArRtgQoD -\nVArRtg 1000kVA\nWRtg 1500\nVARtg abc\n",
     "WARNING: VolRtg value volts is not a number: not stored\n"
     "WARNING: AmpRtg value 3000e is not a number: read as 3000.00\n"
     "WARNING: VArRtgQoD value - is not a number: not stored\n"
     "WARNING: VArRtg value 1000kVA is not a number: read as 1000.00\n"
     "WARNING: VARtg value abc is not a number: not stored\nDcDc_DcWattRtg: 600.0000\n",
     nullptr,
     [](const QtxInstanceBlock* b) {
       const QtxParameters& ref = reference_block().par;
       EXPECT_EQ(b->par.VolRtg, ref.VolRtg);
       EXPECT_EQ(b->par.VolRtgPk, ref.VolRtgPk);
       EXPECT_EQ(b->par.AmpRtg, 3000.0f);
       EXPECT_EQ(b->par.AmpRtgPk, 3000.0f * std::sqrt(2.0f));
       EXPECT_EQ(b->par.VArRtgQoD, ref.VArRtgQoD);
       EXPECT_EQ(b->par.VArRtg, 1000.0f);
       EXPECT_EQ(b->par.WRtg, 1500.0f);
       EXPECT_EQ(b->par.VARtg, ref.VARtg);
     }},
    // Numbers that no inverter has: a negative filter inductance, a gain of
    // 1e30, a negative k-factor, rated voltages and frequencies far outside
    // the rating sets, ratings of a hundredth of the smallest set's and
    // below. Each is refused with a warning naming the key and the text.
    {"settings that cannot be physical",
     "Hw_SfInduc -6.4e-5\nAcCtl_AmpDQki 1e30\nFrt_LoGra1 -2\nVolRtg 1e38\nVolRtg 6.3\nHzRtg 1e-30\nHzRtg 400\n"
     "AmpRtg 1e-30\nVARtg 1\nWRtg 16\nHw_SfRis 0\nPll_Inv_SetTm -0.045\nWFilTm -0.25\nWGraStr -100\n",
     "WARNING: Hw_SfInduc value -6.4e-5 is not positive: not stored\n"
     "WARNING: AcCtl_AmpDQki value 1e30 is beyond the largest gain of 1e6: not stored\n"
     "WARNING: Frt_LoGra1 value -2 is negative: not stored\n"
     "WARNING: VolRtg value 1e38 is outside 334.8 to 442.8 (the model's rated voltage of 385.0 with the spread of the "
     "rating sets' voltage classes): not stored\n"
     "WARNING: VolRtg given again on line 5 (first on line 4): the lines take effect in file order\n"
     "WARNING: VolRtg value 6.3 is outside 334.8 to 442.8 (the model's rated voltage of 385.0 with the spread of the "
     "rating sets' voltage classes): not stored\n"
     "WARNING: HzRtg value 1e-30 is outside 40.0 to 72.0 (the span of the model's rated values with margin): not stored\n"
     "WARNING: HzRtg given again on line 7 (first on line 6): the lines take effect in file order\n"
     "WARNING: HzRtg value 400 is outside 40.0 to 72.0 (the span of the model's rated values with margin): not stored\n"
     "WARNING: AmpRtg value 1e-30 is below 23.10 (a hundredth of the smallest rating set's): not stored\n"
     "WARNING: VARtg value 1 is below 17.60 (a hundredth of the smallest rating set's): not stored\n"
     "WARNING: WRtg value 16 is below 16.66 (a hundredth of the smallest rating set's): not stored\n"
     "WARNING: Hw_SfRis value 0 is not positive: not stored\n"
     "WARNING: Pll_Inv_SetTm value -0.045 is not positive: not stored\n"
     "WARNING: WFilTm value -0.25 is negative: not stored\n"
     "WARNING: WGraStr value -100 is negative: not stored\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, keeps_every_setting},
    // Values at or near their bounds are taken; a gain whose value in force is
    // negative keeps its sign; a key no part of the model reads says so.
    {"settings at their bounds",
     "VolRtg 442\nHzRtg 72\nAcCtl_AmpDQki 1e6\nFrt_LoGra1 0\nWFilTm 0\nGriForm_Frt_VolPsQCtlKp -2\n"
     "GriForm_AcCtl_AmpQLimKp 0.5\n",
     "HzRtg: 72.00\nHzSpt: 72.00\n"
     "WARNING: HzRtg value 72 on line 2 does not fit the frequency limits in force: HzCtl_OpMaxNom 50.05, which this "
     "file does not set, is not above the rated frequency of 72.00 Hz\n"
     "AcCtl_AmpDQki: 1000000.00\nFrt_LoGra1: 0.00\nWFilTm:  0.000\n"
     "GriForm_Frt_VolPsQCtlKp: -2.000\nGriForm_AcCtl_AmpQLimKp: 0.50 (not read by this model)\n"
     "DcDc_DcWattRtg: 600.0000\n",
     nullptr,
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.VolRtg, 442.0f);
       EXPECT_EQ(b->par.HzRtg, 72.0f);
       EXPECT_EQ(b->par.AcCtl_AmpDQki, 1e6f);
       EXPECT_EQ(b->par.Frt_LoGra1, 0.0f);
       EXPECT_EQ(b->par.GriForm_Frt_VolPsQCtlKp, -2.0f);
     }},
    // The DC charging limits are stored, but no part of the model reads
    // them: each echo says so, in the format of its kind.
    {"keys the model does not read",
     "DcChrg_DcVolMin 0.7\nDcChrg_DcVolMax 1.05\nDcChrg_DcVolLimTm 1500\nDcChrg_DcVolMinStr -15\n",
     "DcChrg_DcVolMin: 0.70 (not read by this model)\nDcChrg_DcVolMax: 1.05 (not read by this model)\n"
     "DcChrg_DcVolLimTm: 1500 (not read by this model)\nDcChrg_DcVolMinStr: -15.00\nDcDc_DcWattRtg: 600.0000\n",
     nullptr,
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.DcChrg_DcVolMin, 0.7f);
       EXPECT_EQ(b->par.DcChrg_DcVolMax, 1.05f);
       EXPECT_EQ(b->par.DcChrg_DcVolLimTm, 1500);
       EXPECT_EQ(b->par.DcChrg_DcVolMinStr, -15.0f);
     }},
    {"ratings and the rated frequency not positive", "VolRtg 0\nAmpRtg -3000\nHzRtg 0\nWRtg -1\nVArRtg 0.0\nHzRtg -50\n",
     "WARNING: VolRtg value 0 is not positive: not stored\n"
     "WARNING: AmpRtg value -3000 is not positive: not stored\n"
     "WARNING: HzRtg value 0 is not positive: not stored\n"
     "WARNING: WRtg value -1 is not positive: not stored\n"
     "WARNING: VArRtg value 0.0 is not positive: not stored\n"
     "WARNING: HzRtg given again on line 6 (first on line 3): the lines take effect in file order\n"
     "WARNING: HzRtg value -50 is not positive: not stored\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, keeps_every_setting},
    // Words a program prints for such numbers, in any case and sign: every
    // kind of float key keeps its value and says so.
    {"settings that are not finite numbers",
     "VCtl_Lo1Lim nan\nWGraStr -INF\nAmpGra NaN\nFrt_WaitTm inf\nGriForm_AcCtl_ScalWSpt -nan\n"
     "DcDc_DcWattRtg Infinity\nVARtg nan\nHzRtg +inf\nPll_GriMon_SetTm nan\n",
     "WARNING: VCtl_Lo1Lim value nan is not a finite number: not stored\n"
     "WARNING: WGraStr value -INF is not a finite number: not stored\n"
     "WARNING: AmpGra value NaN is not a finite number: not stored\n"
     "WARNING: Frt_WaitTm value inf is not a finite number: not stored\n"
     "WARNING: GriForm_AcCtl_ScalWSpt value -nan is not a finite number: not stored\n"
     "WARNING: DcDc_DcWattRtg value Infinity is not a finite number: not stored\n"
     "WARNING: VARtg value nan is not a finite number: not stored\n"
     "WARNING: HzRtg value +inf is not a finite number: not stored\n"
     "WARNING: Pll_GriMon_SetTm value nan is not a finite number: not stored\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, keeps_every_setting},
    // Integer text with a fraction or an exponent is read whole and
    // truncated toward zero, with a warning (digits alone would stop at the
    // point or the "e"); beyond 64 bits it is out of range.
    {"integer keys with a fraction or an exponent",
     "VCtl_Lo1LimTm 1e3\nHzCtl_Hi1LimTm -2.5E+1\nWCtlHz_EnaTm .5\nHw_StkAmpLimOn 1e30\nHzCtl_Hi2LimTm 7e\n",
     "WARNING: VCtl_Lo1LimTm value 1e3 is not an integer: read as 1000\nVCtl_Lo1LimTm: 1000\n"
     "WARNING: HzCtl_Hi1LimTm value -2.5E+1 is not an integer: read as -25\n"
     "WARNING: HzCtl_Hi1LimTm value -2.5E+1 is negative: not stored\n"
     "WARNING: WCtlHz_EnaTm value .5 is not an integer: read as 0\nWCtlHz_EnaTm: 0\n"
     "Value of Hw_StkAmpLimOn out of range, line 4: not stored\nHzCtl_Hi2LimTm: 7\nDcDc_DcWattRtg: 600.0000\n",
     nullptr,
     [](const QtxInstanceBlock* b) {
       EXPECT_EQ(b->par.VCtl_Lo1LimTm, 1000);
       EXPECT_EQ(b->par.HzCtl_Hi1LimTm, reference_block().par.HzCtl_Hi1LimTm);
       EXPECT_EQ(b->par.Hw_StkAmpLimOn, reference_block().par.Hw_StkAmpLimOn);
       EXPECT_EQ(b->par.HzCtl_Hi2LimTm, 7);
     }},
    // A settling time or damping ratio that is not positive, or one that
    // makes the integral gain 0 (wn^2 below the float range), leaves the loop
    // unable to lock: one warning per loop once the file is read.
    // (a settling time or damping ratio that is not positive is refused at
    // its line, so the loops keep their usable gains)
    {"phase-locked loops without a usable gain", "Pll_GriMon_SetTm 0\nPll_Inv_DmpRto -0.7\n",
     "WARNING: Pll_GriMon_SetTm value 0 is not positive: not stored\n"
     "WARNING: Pll_Inv_DmpRto value -0.7 is not positive: not stored\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, keeps_every_setting},
    {"a settling time that leaves no integral gain", "Pll_Inv_SetTm 1e21\nPll_GriMon_SetTm 1e20\n",
     "Pll_Inv_SetTm: 1000000020040877342720.0000\nPll_GriMon_SetTm: 100000002004087734272.0000\n"
     "DcDc_DcWattRtg: 600.0000\n"
     "WARNING: Pll_Inv_SetTm 1000000020040877342720.0000 with Pll_Inv_DmpRto 1.5000 makes a gain of the "
     "phase-locked loop zero or not finite: the loop cannot lock\n",
     nullptr, nullptr},
    // A key given twice is taken in file order, with a warning naming both
    // lines; a last line without a line end (a file cut inside it) is read
    // as it stands with a warning naming the file and the line; a last
    // comment without one is no data.
    {"key given twice", "WGraRecon 0.5\nWGraStr 1\nWGraRecon 0.25\nWGraRecon 0.75\n",
     "WGraRecon: 0.50\nWGraStr: 1.00\n"
     "WARNING: WGraRecon given again on line 3 (first on line 1): the lines take effect in file order\nWGraRecon: 0.25\n"
     "WARNING: WGraRecon given again on line 4 (first on line 1): the lines take effect in file order\nWGraRecon: 0.75\n"
     "DcDc_DcWattRtg: 600.0000\n",
     nullptr, [](const QtxInstanceBlock* b) { EXPECT_EQ(b->par.WGraRecon, 0.75f); }},
    {"last line without a line end", "WGraStr 1\nWGraRecon 0.5",
     "WGraStr: 1.00\nWARNING: <dir>/CfgFile7.txt ends inside line 2 (no line end): the line is read as it stands; the "
     "file may be cut short\nWGraRecon: 0.50\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, [](const QtxInstanceBlock* b) { EXPECT_EQ(b->par.WGraRecon, 0.5f); }},
    {"last comment without a line end", "WGraRecon 0.5\n# end", "WGraRecon: 0.50\nDcDc_DcWattRtg: 600.0000\n", nullptr,
     nullptr},
    {"no hex, inf or nan", "WGraRecon 0x10\nWGraStr inf\nAmpGra nan\n",
     "WGraRecon: 0.00\nWARNING: WGraStr value inf is not a finite number: not stored\n"
     "WARNING: AmpGra value nan is not a finite number: not stored\nDcDc_DcWattRtg: 600.0000\n",
     nullptr, nullptr},
};

TEST(QtxConfig, FormatCases) {
  const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/qtx_format_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    auto b = set_up_block(dir);
    std::filesystem::remove(dir + "/CfgFile7.txt");
    if (c.file != nullptr) std::ofstream(dir + "/CfgFile7.txt", std::ios::binary) << c.file;
    if (c.before) c.before(b.get());
    Console con;
    ZUR_QTX_ReadCfgFile(7, b.get());
    EXPECT_EQ(replace_all(con.text, dir + "/", "<dir>/"), "Opening <dir>/CfgFile7.txt\n" + std::string(c.log));
    if (c.check) c.check(b.get());
  }
  std::filesystem::remove_all(dir);
}

// ----------------------------------------------------- damaged files ---
// Files that are no text of lines: a NUL byte in a line (a few flipped
// bytes) skips that line with a warning naming the file, the line and the
// column; text in UTF-16 (with either byte-order mark, or without one), a
// folder named as the file and a file longer than any configuration file
// are not read at all: a line names the file and what it is, and the unit
// runs on the settings in force (the end rules do not run, as for a
// missing file).
TEST(QtxConfig, DamagedFiles) {
  using namespace std::string_literals;
  auto utf16 = [](const std::string& t, bool big_endian, bool bom) {
    std::string o = bom ? (big_endian ? "\xFE\xFF"s : "\xFF\xFE"s) : ""s;
    for (char c : t) o += big_endian ? "\0"s + c : std::string(1, c) + '\0';
    return o;
  };
  const std::string text = "Version X\nWGraStr 1\n";
  const std::string refused = "\nRunning on Defaults!!!\n";
  const std::string cannot = "ZUR inverter config file cannot be read: <dir>/CfgFile7.txt is ";
  const struct {
    const char* name;
    std::string file;  // empty: a folder of the file's name
    std::string log;   // after the "Opening" line
  } cases[] = {
      {"NUL byte first on a line", "WGraStr 1\n\0WGraRecon 0.5\nWGra 2\n"s,
       "WGraStr: 1.00\nWARNING: <dir>/CfgFile7.txt line 2 holds a NUL byte (column 1): not text, the line is "
       "skipped\nWGra: 2.00\nDcDc_DcWattRtg: 600.0000\n"},
      {"NUL byte inside a line", "WGraRecon 0.\0" "5\n"s,
       "WARNING: <dir>/CfgFile7.txt line 1 holds a NUL byte (column 13): not text, the line is skipped\n"
       "DcDc_DcWattRtg: 600.0000\n"},
      {"NUL byte alone, last, without a line end", "WGra 2\n\0"s,
       "WGra: 2.00\nWARNING: <dir>/CfgFile7.txt line 2 holds a NUL byte (column 1): not text, the line is "
       "skipped\nDcDc_DcWattRtg: 600.0000\n"},
      {"NUL bytes only", std::string(3000, '\0'),
       "WARNING: <dir>/CfgFile7.txt line 1 holds a NUL byte (column 1): not text, the line is skipped\n"
       "WARNING: <dir>/CfgFile7.txt line 2 holds a NUL byte (column 1): not text, the line is skipped\n"
       "WARNING: <dir>/CfgFile7.txt line 3 holds a NUL byte (column 1): not text, the line is skipped\n"
       "DcDc_DcWattRtg: 600.0000\n"},
      {"UTF-16 little-endian with its mark", utf16(text, false, true),
       cannot + "text in UTF-16 (its byte-order mark FF FE); save it as plain text (ASCII or UTF-8)" + refused},
      {"UTF-16 big-endian with its mark", utf16(text, true, true),
       cannot + "text in UTF-16 (its byte-order mark FE FF); save it as plain text (ASCII or UTF-8)" + refused},
      {"UTF-16 without a mark", utf16(text, false, false),
       cannot + "text in UTF-16 (every other byte 0); save it as plain text (ASCII or UTF-8)" + refused},
      {"a folder", "", cannot + "a folder, not a file" + refused},
      {"longer than any configuration file", std::string(5u << 20, '#'),
       cannot + "longer than 4194304 bytes (no configuration file is)" + refused},
  };
  const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/qtx_damaged_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = set_up_block(dir);
    const bool not_read = c.log.find("Running on Defaults") != std::string::npos;
    if (not_read) b->hdr.DcDc_Count = 3;  // the end rules would enable the units
    std::filesystem::remove_all(dir + "/CfgFile7.txt");
    if (c.file.empty()) {
      std::filesystem::create_directory(dir + "/CfgFile7.txt");
    } else {
      std::ofstream(dir + "/CfgFile7.txt", std::ios::binary) << c.file;
    }
    Console con;
    ZUR_QTX_ReadCfgFile(7, b.get());
    EXPECT_EQ(replace_all(con.text, dir + "/", "<dir>/"), "Opening <dir>/CfgFile7.txt\n" + c.log);
    if (not_read) {
      keeps_every_setting(b.get());
      EXPECT_EQ(b->hdr.DcDc_Count, 3u);
    }
  }
  // A file its user may not read (the superuser reads every file).
  if (geteuid() != 0) {
    std::filesystem::remove_all(dir + "/CfgFile7.txt");
    std::ofstream(dir + "/CfgFile7.txt") << text;
    std::filesystem::permissions(dir + "/CfgFile7.txt", std::filesystem::perms::none);
    auto b = set_up_block(dir);
    Console con;
    ZUR_QTX_ReadCfgFile(7, b.get());
    EXPECT_EQ(replace_all(con.text, dir + "/", "<dir>/"),
              "Opening <dir>/CfgFile7.txt\n" + cannot + "not readable (Permission denied)" + refused);
  }
  std::filesystem::remove_all(dir);
}

// ------------------------------------------------- ranges by meaning ---
// One line at a time through the reader, on a block of model 04101 (630 V,
// as the bundled plant's units), with the DE BDEW frequency of 50 Hz in
// force: a rated voltage within the model's own with the spread of the
// rating sets' voltage classes (600 to 690 V for one current rating, a
// factor of 1.15 either way: 547.8 to 724.5 V); a voltage or current stage,
// window or ride-through dead-band bound above the rated value above 1 pu,
// one below it from 0 to below 1 pu; frequency stages and window bounds likewise about the rated
// frequency in force; no negative integer-coded time (the correction times
// excepted, negative in several grid-code sets); the filter inductance
// within a tenth of the rating sets' smallest (48 uH) and ten times their
// largest (93.89 uH), the filter resistance not below a tenth of their
// smallest (1 mohm). A refused line leaves every setting as it was; a
// stored value is echoed in a form that reads back.
TEST(QtxConfig, RangesByMeaning) {
  const char* const kVol = " (the model's rated voltage of 630.0 with the spread of the rating sets' voltage classes)";
  const std::string vol_out = std::string("is outside 547.8 to 724.5") + kVol + ": not stored\n";
  const std::string hz_hi = "is not above the rated frequency of 50.00 Hz: not stored\n";
  const std::string hz_lo = "is outside 0 to 50.00 Hz (0 up to below the rated frequency): not stored\n";
  const std::string pu_lo = "is outside 0 to 1 pu (0 up to below the rated voltage): not stored\n";
  const std::string induc = "is outside 4.8 to 938.9 uH (a tenth of the rating sets' smallest filter inductance to ten "
                            "times their largest): not stored\n";
  const std::string w = "WARNING: ";
  const struct {
    const char* line;
    std::string log;  // after the "Opening" line, before the end rules' line
    double stored;    // the field's value when stored; NAN: refused
  } cases[] = {
      {"VolRtg 269.6", w + "VolRtg value 269.6 " + vol_out, NAN},
      {"VolRtg 828", w + "VolRtg value 828 " + vol_out, NAN},
      {"VolRtg 547", w + "VolRtg value 547 " + vol_out, NAN},
      {"VolRtg 600", "", 600.0},
      {"VolRtg 690", "", 690.0},
      {"VCtl_Lo1Lim 5", w + "VCtl_Lo1Lim value 5 " + pu_lo, NAN},
      {"VCtl_Lo1Lim 1", w + "VCtl_Lo1Lim value 1 " + pu_lo, NAN},
      {"VCtl_Lo2Lim -5", w + "VCtl_Lo2Lim value -5 " + pu_lo, NAN},
      {"VCtl_Lo3Lim 0", "VCtl_Lo3Lim: 0.00\n", 0.0},
      {"VCtl_OpMinNom 0.9", "VCtl_OpMinNom: 0.90\n", 0.9},
      {"VCtl_OpMinNomRecon 1.05", w + "VCtl_OpMinNomRecon value 1.05 " + pu_lo, NAN},
      {"VCtl_Hi1Lim 1", w + "VCtl_Hi1Lim value 1 is not above 1 pu (the rated voltage): not stored\n", NAN},
      {"VCtl_Hi5Lim 2", "VCtl_Hi5Lim: 2.00\n", 2.0},
      {"VCtl_OpMaxNom 0.95", w + "VCtl_OpMaxNom value 0.95 is not above 1 pu (the rated voltage): not stored\n", NAN},
      {"Frt_LoDb 1.1", w + "Frt_LoDb value 1.1 " + pu_lo, NAN},
      {"Frt_HiDb 0.9", w + "Frt_HiDb value 0.9 is not above 1 pu (the rated voltage): not stored\n", NAN},
      {"Frt_LoDb 0.85", "Frt_LoDb: 0.85\n", 0.85},
      {"ACtl_Hi1Lim 0.5", w + "ACtl_Hi1Lim value 0.5 is not above 1 pu (the rated current): not stored\n", NAN},
      {"HzCtl_Hi1Lim 0", w + "HzCtl_Hi1Lim value 0 " + hz_hi, NAN},
      {"HzCtl_Hi6Lim 50", w + "HzCtl_Hi6Lim value 50 " + hz_hi, NAN},
      {"HzCtl_Hi1Lim 51.5", "HzCtl_Hi1Lim: 51.50\n", 51.5},
      {"HzCtl_OpMaxNomRecon 49.9", w + "HzCtl_OpMaxNomRecon value 49.9 " + hz_hi, NAN},
      {"HzCtl_Lo1Lim 51", w + "HzCtl_Lo1Lim value 51 " + hz_lo, NAN},
      {"HzCtl_OpMinNom -1", w + "HzCtl_OpMinNom value -1 " + hz_lo, NAN},
      {"HzCtl_Lo6Lim 0", "HzCtl_Lo6Lim: 0.00\n", 0.0},
      {"HzCtl_DifMax 0", w + "HzCtl_DifMax value 0 is not positive: not stored\n", NAN},
      {"VCtl_Lo1LimTm -5", w + "VCtl_Lo1LimTm value -5 is negative: not stored\n", NAN},
      {"HzCtl_Hi1LimTm 0", "HzCtl_Hi1LimTm: 0\n", 0.0},
      {"HzCtl_CorrTm -55", "HzCtl_CorrTm: -55\n", -55.0},
      {"VCtl_PkLimBlkPwm_PkLimActTm -6", w + "VCtl_PkLimBlkPwm_PkLimActTm value -6 is negative: not stored\n", NAN},
      {"DcChrg_DcPreChaWaitTm -1", w + "DcChrg_DcPreChaWaitTm value -1 is negative: not stored\n", NAN},
      {"DcChrg_DcPreChaWaitTmLong -3.5", w + "DcChrg_DcPreChaWaitTmLong value -3.5 is negative: not stored\n", NAN},
      {"Hw_SfInduc 1e-30", w + "Hw_SfInduc value 1e-30 " + induc, NAN},
      {"Hw_SfInduc 1e38", w + "Hw_SfInduc value 1e38 " + induc, NAN},
      {"Hw_SfInduc 4.7e-6", w + "Hw_SfInduc value 4.7e-6 " + induc, NAN},
      {"Hw_SfInduc 0.000064", "Hw_SfInduc: 6.4e-05\n", 6.4e-5},
      {"Hw_SfInduc 0.0009", "Hw_SfInduc: 0.0009\n", 0.0009},
      {"Hw_SfRis 1e-30", w + "Hw_SfRis value 1e-30 is below 0.1 mohm (a tenth of the rating sets' smallest filter "
                             "resistance): not stored\n", NAN},
      {"Hw_SfRisLoAmp 0.015", "Hw_SfRisLoAmp: 0.0150\n", 0.015},
      // Echoes that read back: the fixed format where it shows the value,
      // the shortest exponent form that gives it back where it does not.
      {"Pll_Inv_SetTm 1e-7", "Pll_Inv_SetTm: 1e-07\n", 1e-7},
      {"AcCtl_AmpDQki 0.0612", "AcCtl_AmpDQki: 0.0612\n", 0.0612},
      {"WFilTm 0.25", "WFilTm:  0.250\n", 0.25},
      {"AmpGra 0.123456", "AmpGra: 0.123456\n", 0.123456},
      {"WGraStr 1234567.8", "WGraStr: 1234567.75\n", 1234567.8},
  };
  const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/qtx_ranges_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  auto block = [&] {
    auto b = set_up_block(dir);
    ZUR_QTX_RatingSet_04101(b.get());
    return b;
  };
  const auto ref = block();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto b = block();
    std::ofstream(dir + "/CfgFile7.txt", std::ios::binary) << c.line << "\n";
    Console con;
    ZUR_QTX_ReadCfgFile(7, b.get());
    EXPECT_EQ(con.text, "Opening " + dir + "/CfgFile7.txt\n" + c.log + "DcDc_DcWattRtg: 600.0000\n");
    const std::string key(c.line, std::strchr(c.line, ' '));
    const QtxKey* k = QTX_FindKey(key.c_str());
    ASSERT_NE(k, nullptr);
    if (std::isnan(c.stored)) {
      EXPECT_EQ(std::memcmp(&b->par, &ref->par, sizeof ref->par), 0);
      continue;
    }
    const std::size_t off = key == "VolRtg" ? QTX_PAR_OFF(VolRtg) : k->off;
    switch (k->code) {
      case QtxKeyCode::I: EXPECT_EQ(qtx_get<int32_t>(b.get(), off), c.stored); break;
      default: EXPECT_EQ(qtx_get<float>(b.get(), off), static_cast<float>(c.stored)); break;
    }
    // The echo reads back as the stored value.
    const std::size_t colon = c.log.find(':');
    if (colon != std::string::npos) {
      double back = 0.0;
      ASSERT_TRUE(QTX_ReadReal(c.log.c_str() + c.log.find_first_not_of(' ', colon + 1), &back));
      EXPECT_EQ(static_cast<float>(back), static_cast<float>(c.stored));
    }
  }
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------- key table ---
TEST(QtxConfig, KeyTable) {
  int s = 0, star = 0;
  for (const QtxKey& k : kQtxKeys) {
    s += k.code == QtxKeyCode::S;
    star += k.code == QtxKeyCode::Star;
    EXPECT_EQ(QTX_FindKey(k.name), &k) << k.name;  // names are unique
    if (k.code == QtxKeyCode::S) {
      EXPECT_NE(k.sym, QtxSym::None) << k.name;
    }
  }
  EXPECT_EQ(s, 70);
  EXPECT_EQ(star, 15);
  // Family counts by prefix.
  auto count = [](const char* prefix) {
    int n = 0;
    for (const QtxKey& k : kQtxKeys) n += std::strncmp(k.name, prefix, std::strlen(prefix)) == 0;
    return n;
  };
  EXPECT_EQ(count("Frt_"), 35);
  EXPECT_EQ(count("VArCtlVol_"), 18);
  EXPECT_EQ(count("HzCtl_"), 32);
  EXPECT_EQ(count("VCtl_"), 35);
  EXPECT_EQ(count("Pll_"), 29);
  EXPECT_EQ(count("WCtlHz_"), 23);
  EXPECT_EQ(count("WCtlLoHz_"), 21);
  EXPECT_EQ(count("WCtlHzBat_"), 16);
  EXPECT_EQ(count("AcCtl_"), 41);
  EXPECT_EQ(count("Hw_"), 7);
  EXPECT_EQ(count("WCtlVol_"), 17);
  EXPECT_EQ(count("Dcs_"), 18);
  EXPECT_EQ(count("WCtlHzLoHi_"), 22);
  EXPECT_EQ(count("BatCtl_"), 10);
  EXPECT_EQ(count("GriForm_"), 133);
  EXPECT_EQ(count("FrtTest_"), 12);
  EXPECT_EQ(count("DcCtl_"), 13);
  EXPECT_EQ(count("ACtl_"), 6);
  EXPECT_EQ(count("DcChrg_"), 8);
  EXPECT_EQ(count("DcDsch_"), 5);
  EXPECT_EQ(QTX_FindKey("VARtg")->code, QtxKeyCode::Star);
  EXPECT_EQ(QTX_FindKey("vartg"), nullptr);
  EXPECT_EQ(QTX_FindKey("HzSpt"), nullptr);
  // Every field lies inside its area and clear of the block's end.
  for (const QtxKey& k : kQtxKeys) {
    switch (k.area) {
      case QtxArea::Par: EXPECT_TRUE(k.off >= kPar && k.off < kCtlSta) << k.name; break;
      case QtxArea::Cmd: EXPECT_TRUE(k.off >= kCmdIn && k.off < kCtlOut) << k.name; break;
      case QtxArea::Hdr: EXPECT_LT(k.off, kMeasIn) << k.name; break;
      case QtxArea::Sta: EXPECT_TRUE(k.off >= kStatics && k.off < kRec) << k.name; break;
      case QtxArea::None: EXPECT_EQ(k.code, QtxKeyCode::Star) << k.name; break;
    }
  }
}

TEST(QtxConfig, NumberGrammar) {
  struct {
    const char* text;
    double value;
  } cases[] = {{"1.5", 1.5}, {"-2.5e2", -250.0}, {"+.5", 0.5}, {"7.", 7.0},   {"1e", 1.0}, {"1e+", 1.0},
               {"3x", 3.0},  {"abc", 0.0},       {"0x1A", 0.0}, {"inf", 0.0}, {"-nan", 0.0}, {"2.5E-1z", 0.25}};
  for (auto& c : cases) {
    double v = -1;
    EXPECT_TRUE(QTX_ReadReal(c.text, &v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  double v;
  EXPECT_FALSE(QTX_ReadReal("1e400", &v));
  int64_t n;
  EXPECT_TRUE(QTX_ReadInt("-9223372036854775808", &n));
  EXPECT_EQ(n, INT64_MIN);
  EXPECT_FALSE(QTX_ReadInt("9223372036854775808", &n));
  EXPECT_TRUE(QTX_ReadInt("2.7", &n));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(QTX_ReadInt("x", &n));
  EXPECT_EQ(n, 0);
}

}  // namespace
