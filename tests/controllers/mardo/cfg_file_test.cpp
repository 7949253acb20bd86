// The configuration file reader: what each kind of line stores and logs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controllers/mardo/frame/mardo_keys.hpp"
#include "mardo_test_support.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;
using namespace korva::mardo;
using namespace mardo_test;

struct Read {
  std::unique_ptr<MardoInstanceBlock> block = default_block();
  std::string log, errors;
  void file(const std::string& text) {
    const auto path = root_dir() / "cfg_test.txt";
    write_file(path, text);
    textio::set_console_capture(&log);
    textio::set_error_capture(&errors);
    mrd_Mardo_ReadCfgFile(path.string(), block.get());
    textio::set_console_capture(nullptr);
    textio::set_error_capture(nullptr);
    std::filesystem::remove(path);
  }
  float f(int r) const { return block->Parameters.f(r); }
  std::int32_t i(int r) const { return block->Parameters.i(r); }
};

const std::string kUnrecognized = "!!!!\n! UNRECOGNIZED PARAMETER: '";
std::string unrecognized(const std::string& key) {
  return kUnrecognized + key + "' Please check spelling!!\n!!!!\n";
}

TEST(MardoCfgFile, LinesTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* text;
    int rec;         // record to check, -1 none
    bool isInt;
    double want;     // stored value (NaN: not checked)
    const char* log;     // whole log expected
    const char* errors;  // whole error stream expected
  } cases[] = {
      {"Meas.VtgNom 400\n", kP_VtgPwrRtDroop_VtgNom, false, 400.0, "Meas.VtgNom: 400.000\n", ""},
      {"SocCtrl.SocLimLoPc 0.1\n", kP_SocCtrl_SocLimLoPc, false, 0.1f, "SocCtrl.SocLimLoPc: 0.100\n", ""},
      {"Efr.Ena 1.9\n", kP_Efr_Ena, true, 1, "WARNING: Efr.Ena value 1.9 is not an integer: read as 1\nEfr.Ena: 1\n", ""},
      {"Dispatch.TmToStby 2,5\n", kP_Dispatch_TmToStby, false, 2.0, "Dispatch.TmToStby: 2.000\n", ""},
      {"SocCtrl.SocLimLoPc abc\n", kP_SocCtrl_SocLimLoPc, false, 0.0, "SocCtrl.SocLimLoPc: 0.000\n", ""},
      {"Efr.Ena 1e3\n", kP_Efr_Ena, true, 1000, "WARNING: Efr.Ena value 1e3 is not an integer: read as 1000\nEfr.Ena: 1000\n",
       ""},
      {"Efr.Ena -2.5e9\n", kP_Efr_Ena, true, -2147483648.0,
       "WARNING: Efr.Ena value -2.5e9 is not an integer: read as -2147483648\nEfr.Ena: -2147483648\n", ""},
      {"Efr.Ena 0x1F\n", kP_Efr_Ena, true, 0, "Efr.Ena: 0\n", ""},
      {"Efr.Ena 99999999999\n", kP_Efr_Ena, true, 2147483647, "Efr.Ena: 2147483647\n", ""},
      {"Efr.Ena -99999999999\n", kP_Efr_Ena, true, -2147483648.0, "Efr.Ena: -2147483648\n", ""},
      {"FrqDroop.FrqOffsets[10] 1.5\n", kP_FrqDroop_FrqOffsets + 9, false, 1.5, "FrqDroop.FrqOffsets[10]: 1.500\n",
       ""},
      {"FrqDroop.FrqOffsets[11] 1.5\n", -1, false, nan, "", ""},
      {"FrqDroop.FrqOffsets[010] 1.5\n", kP_FrqDroop_FrqOffsets + 9, false, 0.0, "", ""},
      {"Efr.Ena 1 and several more words\n", kP_Efr_Ena, true, 1, "Efr.Ena: 1\n", ""},
      {"\tEfr.Ena   1\n", kP_Efr_Ena, true, 1, "Efr.Ena: 1\n", ""},
      {"Meas.FacNom 60\r\n", kP_Meas_FacNom, true, 60, "Meas.FacNom: 60\n", ""},
      {"Efr.Ena\n", kP_Efr_Ena, true, 0, "", "Syntax error, line 1\n"},
      {"Efr.Ena\r\n", kP_Efr_Ena, true, 0, "", "Syntax error, line 1\n"},
      {"# comment\n\n   \n", -1, false, nan, "", "Syntax error, line 3\n"},
      {"   #token\n", -1, false, nan, "", "Syntax error, line 1\n"},
      {"   # more words\n", -1, false, nan, "", ""},
      {"meas.vtgnom 1\n", kP_Meas_VtgNom, false, 400.0, "", ""},
      // A key given twice: both lines taken in file order, the second named
      // with the first's line.
      {"Efr.Ena 1\nEfr.Ena 2\n", kP_Efr_Ena, true, 2,
       "Efr.Ena: 1\nWARNING: Efr.Ena given again on line 2 (first on line 1): the lines take effect in file order\n"
       "Efr.Ena: 2\n",
       ""},
      // A last line without a line end: read as it stands, with a warning
      // naming the file and the line (the file may be cut inside it).
      {"Efr.Ena 1\nGridService.PwrAtNomPoi 90", kP_GridService_PwrAtNomPoi, false, 90.0,
       "Efr.Ena: 1\nWARNING: <dir>/cfg_test.txt ends inside line 2 (no line end): the line is read as it stands; the "
       "file may be cut short\nGridService.PwrAtNomPoi: 90.000\n",
       ""},
      {"Efr.Ena 1\n# no line end", kP_Efr_Ena, true, 1, "Efr.Ena: 1\n", ""},
      {"Version 2.19.6\n", -1, false, nan, "Configuration File: 2.19.6 \n", ""},
      {"", -1, false, nan, "", ""},
      {"# only\n# comments\n", -1, false, nan, "", ""},
      {"Unknown.Key 3\nEfr.Ena 1", kP_Efr_Ena, true, 1, "", ""},
      // The Efr curve counts are stored within their tables' room, the echo
      // showing the value used.
      {"Efr.NoOfPoints 2\n", kP_Efr_NoOfPoints, true, 3, "Efr.NoOfPoints: 3\n", ""},
      {"Efr.NoOfPoints 11\n", kP_Efr_NoOfPoints, true, 10, "Efr.NoOfPoints: 10\n", ""},
      {"Efr.NoOfPoints 10\n", kP_Efr_NoOfPoints, true, 10, "Efr.NoOfPoints: 10\n", ""},
      {"Efr.NoOfPoints -99999999999\n", kP_Efr_NoOfPoints, true, 3, "Efr.NoOfPoints: 3\n", ""},
      {"Efr.NoOfCurves 0\n", kP_Efr_NoOfCurves, true, 1, "Efr.NoOfCurves: 1\n", ""},
      {"Efr.NoOfCurves 4\n", kP_Efr_NoOfCurves, true, 3, "Efr.NoOfCurves: 3\n", ""},
      {"Efr.NoOfCurves 2\n", kP_Efr_NoOfCurves, true, 2, "Efr.NoOfCurves: 2\n", ""},
      // A stored value that three decimals do not give back is echoed with
      // the fewest digits that do.
      {"Dispatch.GriFormDrpHz 1e-30\n", kP_Dispatch_GriFormDrpHz, false, 1e-30f, "Dispatch.GriFormDrpHz: 1e-30\n", ""},
      {"Dispatch.GriFormDrpHz -0.00042\n", kP_Dispatch_GriFormDrpHz, false, -0.00042f,
       "Dispatch.GriFormDrpHz: -0.00042\n", ""},
      {"FrqDroop.FrqOffsets[10] 1.2345\n", kP_FrqDroop_FrqOffsets + 9, false, 1.2345f,
       "FrqDroop.FrqOffsets[10]: 1.2345\n", ""},
      {"Sync.AbortTm 1e12\n", kP_Sync_AbortTm, false, 180.0,
       "WARNING: Sync.AbortTm value 1e12 is longer than the step counters reach (171798691 s): not stored\n", ""},
  };
  for (const auto& c : cases) {
    Read r;
    r.file(c.text);
    SCOPED_TRACE(c.text);
    std::string wantLog = c.log;
    const std::string t = c.text;
    if (t.find("[11]") != std::string::npos) wantLog = unrecognized("FrqDroop.FrqOffsets[11]");
    if (t.find("[010]") != std::string::npos) wantLog = unrecognized("FrqDroop.FrqOffsets[010]");
    if (t.rfind("   # more", 0) == 0) wantLog = unrecognized("#");
    if (t.rfind("meas.", 0) == 0) wantLog = unrecognized("meas.vtgnom");
    if (t.rfind("Unknown", 0) == 0)
      wantLog = unrecognized("Unknown.Key") +
                "WARNING: <dir>/cfg_test.txt ends inside line 2 (no line end): the line is read as it stands; the file "
                "may be cut short\nEfr.Ena: 1\n";
    std::string log = r.log;
    for (std::size_t at; (at = log.find(root_dir().string() + "/")) != std::string::npos;)
      log.replace(at, root_dir().string().size() + 1, "<dir>/");
    EXPECT_EQ(log, wantLog);
    EXPECT_EQ(r.errors, c.errors);
    if (c.rec >= 0 && !std::isnan(c.want)) {
      if (c.isInt) {
        EXPECT_EQ(r.i(c.rec), static_cast<std::int32_t>(c.want));
      } else {
        EXPECT_EQ(r.f(c.rec), static_cast<float>(c.want));
      }
    }
  }
}

TEST(MardoCfgFile, ReloadKeysAndTheirIndexRange) {
  Read r;
  r.file("ReloadTime[0] 3600.25\nReloadFile[4] 12\nReloadTime[5] 1\nReloadFile[0] 7.9\n");
  EXPECT_EQ(r.block->ReloadTime[0].get(), 3600.25);
  EXPECT_EQ(r.block->ReloadFile[4], 12);
  EXPECT_EQ(r.block->ReloadFile[0], 7);
  EXPECT_EQ(r.log, "ReloadTime[0]: 3600.250\nReloadFile[4]: 12\n" + unrecognized("ReloadTime[5]") +
                       "WARNING: ReloadFile[0] value 7.9 is not an integer: read as 7\nReloadFile[0]: 7\n");
}

// Values that are not taken: a float that is not a finite number or beyond
// the range of a float, a nominal value that is
// not positive; the record keeps its value and a warning names the key and
// the text.
TEST(MardoCfgFile, ValuesThatAreNotTakenKeepTheRecord) {
  const struct {
    const char* key;
    const char* text;
    int rec;  // -1: the reload time of slot 1
    bool isInt;
    const char* why;
  } cases[] = {
      {"GridService.PwrAtNomPoi", "nan", kP_GridService_PwrAtNomPoi, false, "not a finite number"},
      {"GridService.PwrAtNomPoi", "inf", kP_GridService_PwrAtNomPoi, false, "not a finite number"},
      {"GridService.PwrAtNomPoi", "1e308", kP_GridService_PwrAtNomPoi, false, "beyond the range of a float"},
      {"GridService.PwrAtNomPoi", "-90000", kP_GridService_PwrAtNomPoi, false, "not positive"},
      {"GridService.PwrRtNomPoi", "0", kP_GridService_PwrRtNomPoi, false, "not positive"},
      {"GridService.PwrApNomPoi", "-0", kP_GridService_PwrApNomPoi, false, "not positive"},
      {"GridService.PwrAtNomPoi", "1e-30", kP_GridService_PwrAtNomPoi, false, "not above 1"},
      {"GridService.PwrAtNomPoi", "1", kP_GridService_PwrAtNomPoi, false, "not above 1"},
      {"GridService.PwrRtNomPoi", "0.5", kP_GridService_PwrRtNomPoi, false, "not above 1"},
      {"GridService.PwrApNomPoi", "1e-3", kP_GridService_PwrApNomPoi, false, "not above 1"},
      {"Meas.VtgNom", "NaN", kP_Meas_VtgNom, false, "not a finite number"},
      {"GridVtgCtrl.VtgNom", "0", kP_Meas_VtgNom, false, "not positive"},
      {"Meas.VtgNom", "abc", kP_Meas_VtgNom, false, "not a number"},
      {"VtgCtrl.VtgNom", "-400", kP_VtgCtrl_VtgNom, false, "not positive"},
      {"FrtDetection.VtgNom", "0.0", kP_FrtDetection_VtgNom, false, "not positive"},
      {"Dispatch.GriFormVtgNom", "-1e-3", kP_Dispatch_GriFormVtgNom, false, "not positive"},
      {"Meas.FacNom", "0", kP_Meas_FacNom, true, "not positive"},
      {"Sync.AbortTm", "-INF", kP_Sync_AbortTm, false, "not a finite number"},
      {"SpntRamp.PwrAtRateMax", "4e38", kP_SpntRamp_PwrAtRateMax, false, "beyond the range of a float"},
      {"FrqDroop.FrqOffsets[3]", "nan(1)", kP_FrqDroop_FrqOffsets + 2, false, "not a finite number"},
      {"ReloadTime[1]", "infinity", -1, false, "not a finite number"},
  };
  for (const auto& c : cases) {
    Read r;
    const Read fresh;
    r.file(std::string(c.key) + " " + c.text + "\n");
    SCOPED_TRACE(std::string(c.key) + " " + c.text);
    EXPECT_EQ(r.log, std::string("WARNING: ") + c.key + " value " + c.text + " is " + c.why + ": not stored\n");
    if (c.rec < 0) {
      EXPECT_EQ(r.block->ReloadTime[1].get(), fresh.block->ReloadTime[1].get());
    } else if (c.isInt) {
      EXPECT_EQ(r.i(c.rec), fresh.i(c.rec));
    } else {
      EXPECT_EQ(r.f(c.rec), fresh.f(c.rec));
    }
  }
  // A negative value of a key that is no nominal value and has no range is taken.
  Read r;
  r.file("Dispatch.GriFormDrpHz -5\n");
  EXPECT_EQ(r.f(kP_Dispatch_GriFormDrpHz), -5.0f);
}

// Values outside the range the key's control function gives it (a sign, a
// set of modes, the length of a delay line) are not stored: the record keeps
// its value and a warning names the key and the text, as above. The edges of
// each range are taken.
TEST(MardoCfgFile, ValuesOutsideTheKeysRangeKeepTheRecord) {
  const char* const kLoNotBelow = "not below 100 % (the band's lower limit lies below the voltage it is relative to)";
  const char* const kUpNotAbove = "not above 100 % (the band's upper limit lies above the voltage it is relative to)";
  const struct {
    const char* key;
    const char* text;
    int rec;
    bool isInt;
    const char* why;  // null: taken
  } cases[] = {
      {"PvPwrAtCtrl.CtrlKi", "-3.5", kP_PvPwrAtCtrl_CtrlKi, false, "negative"},
      {"BatPwrAtCtrl2.CtrlKp", "-0.1", kP_BatPwrAtCtrl2_CtrlKp, false, "negative"},
      {"FrqCtrl.IntGain", "-1", kP_FrqCtrl_IntGain, false, "negative"},
      {"VtgCtrl.PropGain", "-2", kP_VtgCtrl_PropGain, false, "negative"},
      {"PwrRtCtrl.PiCtrlLimPc", "-30", kP_PwrRtCtrl_PiCtrlLimPc, false, "negative"},
      {"PwrRtCtrl.PiCtrlLimPc", "0", kP_PwrRtCtrl_PiCtrlLimPc, false, nullptr},
      {"FrtDetection.VtgUpLimPc", "-5", kP_FrtDetection_VtgUpLimPc, false, "negative"},
      // The ride-through band about 100 % of the voltage it is relative to.
      {"FrtDetection.VtgLoLimPc", "105", kP_FrtDetection_VtgLoLimPc, false, kLoNotBelow},
      {"FrtDetection.VtgLoLimPc", "120", kP_FrtDetection_VtgLoLimPc, false, kLoNotBelow},
      {"FrtDetection.VtgLoLimPc", "100", kP_FrtDetection_VtgLoLimPc, false, kLoNotBelow},
      {"FrtDetection.VtgLoLimPc", "99.9", kP_FrtDetection_VtgLoLimPc, false, nullptr},
      {"FrtDetection.VtgLoLimPc", "0", kP_FrtDetection_VtgLoLimPc, false, nullptr},
      {"FrtDetection.VtgLoLimPc", "-1", kP_FrtDetection_VtgLoLimPc, false, "negative"},
      {"FrtDetection.VtgUpLimPc", "95", kP_FrtDetection_VtgUpLimPc, false, kUpNotAbove},
      {"FrtDetection.VtgUpLimPc", "100", kP_FrtDetection_VtgUpLimPc, false, kUpNotAbove},
      {"FrtDetection.VtgUpLimPc", "0", kP_FrtDetection_VtgUpLimPc, false, kUpNotAbove},
      {"FrtDetection.VtgUpLimPc", "100.1", kP_FrtDetection_VtgUpLimPc, false, nullptr},
      {"FrtDetection.VtgUpLimPc", "1e6", kP_FrtDetection_VtgUpLimPc, false, nullptr},
      {"FrtDetection.StopDelay", "-2", kP_FrtDetection_StopDelay, false, "negative"},
      {"FrqDroop.ActDelay", "-0.5", kP_FrqDroop_ActDelay, false, "negative"},
      {"Sync.AbortTm", "-5", kP_Sync_AbortTm, false, "negative"},
      {"PvPwrAtCtrl.MeasFilterTm", "-1e-3", kP_PvPwrAtCtrl_MeasFilterTm, false, "negative"},
      {"SpntRamp.PwrAtSpntFilterTm", "0", kP_SpntRamp_PwrAtSpntFilterTm, false, nullptr},
      {"EgyMngmt.MinDomTm", "-1", kP_EgyMngmt_MinDomTm, true, "negative"},
      {"GridService.PoiPwrAtCtrlMode", "7", kP_GridService_PoiPwrAtCtrlMode, true, "outside 0 to 4"},
      {"GridService.PoiPwrAtCtrlMode", "-1", kP_GridService_PoiPwrAtCtrlMode, true, "outside 0 to 4"},
      {"GridService.PoiPwrAtCtrlMode", "4", kP_GridService_PoiPwrAtCtrlMode, true, nullptr},
      {"FrtDetection.RefMode", "99", kP_FrtDetection_RefMode, true, "outside 0 to 1"},
      {"FrtDetection.ThrsldMode", "2", kP_FrtDetection_ThrsldMode, true, "outside 0 to 1"},
      {"PwrRtCtrl2.SysStateMode", "6", kP_PwrRtCtrl2_SysStateMode, true, "outside 0 to 5"},
      {"PvPwrAtCtrl.SysStateMode", "5", kP_PvPwrAtCtrl_SysStateMode, true, nullptr},
      {"PvPwrAtCtrl.SpntDelaySamples", "100000", kP_PvPwrAtCtrl_SpntDelaySamples, true, "outside 0 to 100"},
      {"BatPwrAtCtrl.SpntDelaySamples", "-1", kP_BatPwrAtCtrl_SpntDelaySamples, true, "outside 0 to 100"},
      {"BatPwrAtCtrl.SpntDelaySamples", "100", kP_BatPwrAtCtrl_SpntDelaySamples, true, nullptr},
      {"BatPwrAtCtrl.SpntDelaySmpInertia", "11", kP_BatPwrAtCtrl_SpntDelaySmpInertia, true, "outside 0 to 10"},
      {"FrtDetection.PreFrtSamples", "21", kP_FrtDetection_PreFrtSamples, true, "outside 0 to 20"},
      {"GridService.FrqPoiDelaySamples", "250", kP_GridService_FrqPoiDelaySamples, true, "outside 0 to 100"},
      // The pilot part's gain (0 switches it off), the step, overshoot and
      // reset thresholds, the rate limits: none negative (the PV ramp-rate
      // control's rates take 0 or below as no limit).
      {"PvPwrAtCtrl.PilotControlGain", "-1", kP_PvPwrAtCtrl_PilotControlGain, false, "negative"},
      {"BatPwrAtCtrl2.PilotControlGain", "-0.5", kP_BatPwrAtCtrl2_PilotControlGain, false, "negative"},
      {"BatPwrAtCtrl.PilotControlGain", "0", kP_BatPwrAtCtrl_PilotControlGain, false, nullptr},
      {"PvPwrAtCtrl.StepResetThrsldPc", "-1", kP_PvPwrAtCtrl_StepResetThrsldPc, false, "negative"},
      {"PwrRtCtrl.OvershootResetPc", "-10", kP_PwrRtCtrl_OvershootResetPc, false, "negative"},
      {"SpntRamp.PwrAtResetThrsldPc", "-5", kP_SpntRamp_PwrAtResetThrsldPc, false, "negative"},
      {"SpntRamp.PwrAtRateMax", "-100", kP_SpntRamp_PwrAtRateMax, false, "negative"},
      {"SpntRamp.BatPwrAtFallRateMax", "-20", kP_SpntRamp_BatPwrAtFallRateMax, false, "negative"},
      {"SpntRamp.PwrRtRiseRateMax", "0", kP_SpntRamp_PwrRtRiseRateMax, false, nullptr},
      {"Prl.PwrAtGraMaxNeg", "-1000", kP_Prl_PwrAtGraMaxNeg, false, "negative"},
      {"GridService.FrqPoiRateMax", "-0.04", kP_GridService_FrqPoiRateMax, false, "negative"},
      {"EgyShift.RampRate", "-2", kP_EgyShift_RampRate, false, "negative"},
      {"DynInvMngmt.PwrAtNomAllowedFallRate", "-100", kP_DynInvMngmt_PwrAtNomAllowedFallRate, false, "negative"},
      {"PvRrc.RiseRateMax", "-1", kP_PvRrc_RiseRateMax, false, nullptr},
      // A share of the PV group in percent.
      {"Dispatch.PvBatSpntSplitPc", "150", kP_Dispatch_PvBatSpntSplitPc, false, "outside 0 to 100"},
      {"Dispatch.PvBatSpntSplitPc", "-20", kP_Dispatch_PvBatSpntSplitPc, false, "outside 0 to 100"},
      {"Dispatch.PvBatSpntSplitPc", "100", kP_Dispatch_PvBatSpntSplitPc, false, nullptr},
      {"Dispatch.PvBatSpntSplitPc", "0", kP_Dispatch_PvBatSpntSplitPc, false, nullptr},
      // A delay or timeout longer than the step counters reach never elapses.
      {"FrtDetection.StopDelay", "1e30", kP_FrtDetection_StopDelay, false,
       "longer than the step counters reach (171798691 s)"},
      {"FrtDetection.StopDelay", "3600", kP_FrtDetection_StopDelay, false, nullptr},
      {"BlackStr.BlackStrTimeout", "200000000", kP_BlackStr_BlackStrTimeout, true,
       "longer than the step counters reach (171798691 s)"},
  };
  for (const auto& c : cases) {
    Read r;
    const Read fresh;
    r.file(std::string(c.key) + " " + c.text + "\n");
    SCOPED_TRACE(std::string(c.key) + " " + c.text);
    if (c.why == nullptr) {
      EXPECT_EQ(r.log.rfind(std::string(c.key) + ": ", 0), 0u) << r.log;
      if (c.isInt) {
        EXPECT_EQ(r.i(c.rec), std::atoi(c.text));
      } else {
        EXPECT_EQ(r.f(c.rec), std::strtof(c.text, nullptr));
      }
      continue;
    }
    EXPECT_EQ(r.log, std::string("WARNING: ") + c.key + " value " + c.text + " is " + c.why + ": not stored\n");
    if (c.isInt) {
      EXPECT_EQ(r.i(c.rec), fresh.i(c.rec));
    } else {
      EXPECT_EQ(r.f(c.rec), fresh.f(c.rec));
    }
  }
}

// Every key's default lies inside its range, and every band pair's defaults
// are a band.
TEST(MardoCfgFile, DefaultsLieInsideTheRanges) {
  for (const MardoKeyEntry& e : g_mardo_keys) EXPECT_EQ(mrd_KeyRangeFault(e, e.dflt), "") << e.key;
  const auto b = default_block();
  for (const MardoKeyPair& p : g_mardo_key_pairs) {
    EXPECT_TRUE(mrd_PairHolds(p, b->Parameters.f(p.lo), b->Parameters.f(p.hi))) << p.loKey;
    EXPECT_EQ(mrd_FindKey(p.loKey)->target, p.lo);
    EXPECT_EQ(mrd_FindKey(p.hiKey)->target, p.hi);
  }
}

// A file that leaves a band's lower value not below its upper one (in either
// order of its lines, or with one of the two) keeps neither: the pair goes
// back to the pair as it last held with both values of this file, else to
// the pair before the file (the defaults or an earlier file's pair), never
// to one value of each, with a warning naming both keys and their texts. A
// band set the right way round is taken, also by a later file that moves
// both, and also when the file passes through an inverted pair on its way.
// (The ride-through band's limits have ranges of their own about 100 %: a
// lower limit of 120 is refused at its line, and the shipped upper limit of
// 110 after it is taken.)
TEST(MardoCfgFile, BandPairTheWrongWayRoundKeepsThePairBefore) {
  {
    Read r;
    r.file("FrtDetection.VtgLoLimPc 120\nFrtDetection.VtgUpLimPc 110\n");
    EXPECT_EQ(r.log,
              "WARNING: FrtDetection.VtgLoLimPc value 120 is not below 100 % (the band's lower limit lies below the "
              "voltage it is relative to): not stored\nFrtDetection.VtgUpLimPc: 110.000\n");
    EXPECT_EQ(r.f(kP_FrtDetection_VtgLoLimPc), 50.0f);
    EXPECT_EQ(r.f(kP_FrtDetection_VtgUpLimPc), 110.0f);
  }
  {
    Read r;  // a lower value within the default band, then an upper one below it
    r.file("Sync.VtgSyncMin 420\nSync.VtgSyncMax 410\n");
    EXPECT_EQ(r.log,
              "Sync.VtgSyncMin: 420.000\nSync.VtgSyncMax: 410.000\n"
              "WARNING: Sync.VtgSyncMin value 420 is not below Sync.VtgSyncMax value 410: the pair keeps 360.000 and "
              "440.000\n");
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMin), 360.0f);
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMax), 440.0f);
  }
  {
    Read r;  // the lower value above the default upper one, then the upper one above it
    r.file("Sync.VtgSyncMin 450\nSync.VtgSyncMax 500\n");
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMin), 450.0f);
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMax), 500.0f);
    EXPECT_EQ(r.log.find("WARNING"), std::string::npos) << r.log;
  }
  {
    Read r;  // an earlier line's band, then a line that turns it
    r.file("Sync.FrqSyncMin 49\nSync.FrqSyncMax 51\nSync.FrqSyncMax 48\n");
    EXPECT_EQ(r.f(kP_Sync_FrqSyncMin), 49.0f);
    EXPECT_EQ(r.f(kP_Sync_FrqSyncMax), 51.0f);
  }
  {
    Read r;
    r.file("Sync.VtgSyncMax 440\nSync.VtgSyncMin 380\n");
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMin), 380.0f);
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMax), 440.0f);
    r.log.clear();
    r.file("Sync.VtgSyncMax 370\n");  // one key of the pair, below the lower value
    EXPECT_EQ(r.log,
              "Sync.VtgSyncMax: 370.000\n"
              "WARNING: Sync.VtgSyncMin value 380.000 is not below Sync.VtgSyncMax value 370: the pair keeps 380.000 "
              "and 440.000\n");
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMin), 380.0f);
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMax), 440.0f);
    r.file("Sync.VtgSyncMin 300\nSync.VtgSyncMax 350\n");
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMin), 300.0f);
    EXPECT_EQ(r.f(kP_Sync_VtgSyncMax), 350.0f);
  }
  {
    Read r;  // a dead band may be empty, not inverted
    r.file("Ffr.FrqDbLo 0\nFfr.FrqDbHi 0\nPrl.FrqDbLo 0.02\n");
    EXPECT_EQ(r.f(kP_Ffr_FrqDbLo), 0.0f);
    EXPECT_EQ(r.f(kP_Ffr_FrqDbHi), 0.0f);
    EXPECT_EQ(r.f(kP_Prl_FrqDbLo), -0.01f);
    EXPECT_NE(r.log.find("WARNING: Prl.FrqDbLo value 0.02 is not at most Prl.FrqDbHi value 0.010: the pair keeps "
                         "-0.010 and 0.010\n"),
              std::string::npos)
        << r.log;
  }
}

// The plant's three nominal powers are judged together once the file is
// read, in any order of its lines: the apparent power is the largest, the
// active and reactive ones at least a hundredth of it. A value of the file
// that does not fit goes back to the value before the file, with a warning
// naming the key, its line and text (after the echo of its line); when the
// values before the file do not fit the file's apparent power, that goes
// back. The defaults are 1000, 1000 and 2000; the bundled plant's 90000,
// 35550 and 96767.
TEST(MardoCfgFile, NominalPowersJudgedTogether) {
  const std::string at = "GridService.PwrAtNomPoi ", rt = "GridService.PwrRtNomPoi ", ap = "GridService.PwrApNomPoi ";
  const std::string w = "WARNING: GridService.";
  const struct {
    std::string file;
    float p, q, s;        // in force after the file
    std::string warning;  // the one warning, "" none
  } cases[] = {
      {at + "90000\n" + rt + "35550\n" + ap + "96767\n", 90000, 35550, 96767, ""},
      {ap + "96767\n" + rt + "35550\n" + at + "90000\n", 90000, 35550, 96767, ""},
      {at + "2\n" + rt + "35550\n" + ap + "96767\n", 1000, 35550, 96767,
       w + "PwrAtNomPoi value 2 (line 1) is outside 967.670 to 96767.000 (a hundredth of GridService.PwrApNomPoi to "
           "all of it): not stored, it keeps 1000.000\n"},
      {at + "1.000001\n", 1000, 1000, 2000,
       w + "PwrAtNomPoi value 1.000001 (line 1) is outside 20.000 to 2000.000 (a hundredth of "
           "GridService.PwrApNomPoi to all of it): not stored, it keeps 1000.000\n"},
      {at + "2\n", 1000, 1000, 2000,
       w + "PwrAtNomPoi value 2 (line 1) is outside 20.000 to 2000.000 (a hundredth of GridService.PwrApNomPoi to "
           "all of it): not stored, it keeps 1000.000\n"},
      {at + "19.99\n", 1000, 1000, 2000,
       w + "PwrAtNomPoi value 19.99 (line 1) is outside 20.000 to 2000.000 (a hundredth of GridService.PwrApNomPoi "
           "to all of it): not stored, it keeps 1000.000\n"},
      {at + "20\n", 20, 1000, 2000, ""},
      {at + "2000\n", 2000, 1000, 2000, ""},
      {at + "2000.5\n", 1000, 1000, 2000,
       w + "PwrAtNomPoi value 2000.5 (line 1) is outside 20.000 to 2000.000 (a hundredth of GridService.PwrApNomPoi "
           "to all of it): not stored, it keeps 1000.000\n"},
      {at + "90000\n", 1000, 1000, 2000,
       w + "PwrAtNomPoi value 90000 (line 1) is outside 20.000 to 2000.000 (a hundredth of GridService.PwrApNomPoi "
           "to all of it): not stored, it keeps 1000.000\n"},
      {at + "90000\n" + rt + "967\n" + ap + "96767\n", 90000, 1000, 96767,
       w + "PwrRtNomPoi value 967 (line 2) is outside 967.670 to 96767.000 (a hundredth of GridService.PwrApNomPoi "
           "to all of it): not stored, it keeps 1000.000\n"},
      {ap + "50000\n", 1000, 1000, 50000, ""},
      {ap + "200000\n", 1000, 1000, 2000,
       w + "PwrApNomPoi value 200000 (line 1) does not fit GridService.PwrAtNomPoi 1000.000 (the apparent power is "
           "the largest of the three nominal powers, the others at least a hundredth of it): not stored, it keeps "
           "2000.000\n"},
      {ap + "1500\n" + at + "1800\n", 1000, 1000, 1500,
       w + "PwrAtNomPoi value 1800 (line 2) is outside 15.000 to 1500.000 (a hundredth of GridService.PwrApNomPoi to "
           "all of it): not stored, it keeps 1000.000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Read r;
    r.file(c.file);
    EXPECT_EQ(r.f(kP_GridService_PwrAtNomPoi), c.p);
    EXPECT_EQ(r.f(kP_GridService_PwrRtNomPoi), c.q);
    EXPECT_EQ(r.f(kP_GridService_PwrApNomPoi), c.s);
    const std::size_t warn = r.log.find("WARNING");
    EXPECT_EQ(warn == std::string::npos ? std::string() : r.log.substr(warn), c.warning);
  }
}

// Files that are no text of lines: a NUL byte in a line (a few flipped
// bytes) skips that line with a warning naming the file, the line and the
// column; text in UTF-16 (with either byte-order mark, or without one), a
// folder named as the file and a file longer than any configuration file
// are not read at all: a line names the file and what it is, and every
// setting keeps its value.
TEST(MardoCfgFile, DamagedFiles) {
  using namespace std::string_literals;
  auto utf16 = [](const std::string& t, bool big_endian, bool bom) {
    std::string o = bom ? (big_endian ? "\xFE\xFF"s : "\xFF\xFE"s) : ""s;
    for (char c : t) o += big_endian ? "\0"s + c : std::string(1, c) + '\0';
    return o;
  };
  const std::string text = "Version X\nEfr.Ena 1\n";
  const std::string cannot = "Warning: Config file cannot be read: <dir>/cfg_test.txt is ";
  const struct {
    const char* name;
    std::string file;  // empty: a folder of the file's name
    std::string log;
  } cases[] = {
      {"NUL byte first on a line", "Efr.Ena 1\n\0Efr.RampTm 3\nSync.AbortTm 60\n"s,
       "Efr.Ena: 1\nWARNING: <dir>/cfg_test.txt line 2 holds a NUL byte (column 1): not text, the line is skipped\n"
       "Sync.AbortTm: 60.000\n"},
      {"NUL byte inside a line", "Efr.RampTm 3\0" "5\n"s,
       "WARNING: <dir>/cfg_test.txt line 1 holds a NUL byte (column 13): not text, the line is skipped\n"},
      {"NUL byte alone, last, without a line end", "Efr.Ena 1\n\0"s,
       "Efr.Ena: 1\nWARNING: <dir>/cfg_test.txt line 2 holds a NUL byte (column 1): not text, the line is "
       "skipped\n"},
      {"UTF-16 little-endian with its mark", utf16(text, false, true),
       cannot + "text in UTF-16 (its byte-order mark FF FE); save it as plain text (ASCII or UTF-8)\n"},
      {"UTF-16 big-endian with its mark", utf16(text, true, true),
       cannot + "text in UTF-16 (its byte-order mark FE FF); save it as plain text (ASCII or UTF-8)\n"},
      {"UTF-16 without a mark", utf16(text, false, false),
       cannot + "text in UTF-16 (every other byte 0); save it as plain text (ASCII or UTF-8)\n"},
      {"a folder", "", cannot + "a folder, not a file\n"},
      {"longer than any configuration file", std::string(5u << 20, '#'),
       cannot + "longer than 4194304 bytes (no configuration file is)\n"},
  };
  const auto path = root_dir() / "cfg_test.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Read r;
    const Read fresh;
    std::filesystem::remove_all(path);
    if (c.file.empty()) {
      std::filesystem::create_directory(path);
    } else {
      write_file(path, c.file);
    }
    textio::set_console_capture(&r.log);
    mrd_Mardo_ReadCfgFile(path.string(), r.block.get());
    textio::set_console_capture(nullptr);
    std::filesystem::remove_all(path);
    std::string log = r.log;
    for (std::size_t at; (at = log.find(root_dir().string() + "/")) != std::string::npos;)
      log.replace(at, root_dir().string().size() + 1, "<dir>/");
    EXPECT_EQ(log, c.log);
    if (c.log.rfind("Warning: Config file cannot be read", 0) == 0) {
      EXPECT_EQ(std::memcmp(&fresh.block->Parameters, &r.block->Parameters, sizeof(MardoParameters)), 0);
    }
  }
}

TEST(MardoCfgFile, LongLineIsReadInPiecesThatCountAsLines) {
  Read r;
  std::string first = "Efr.Ena 1";
  first += std::string(1500 - first.size() - 4, ' ');
  first += "X Y\n";  // beyond the first 1023 characters: a line of its own
  r.file(first + "Bad\n");
  EXPECT_EQ(r.i(kP_Efr_Ena), 1);
  EXPECT_EQ(r.log, "Efr.Ena: 1\n" + unrecognized("X"));
  EXPECT_EQ(r.errors, "Syntax error, line 3\n");
}

TEST(MardoCfgFile, MissingFileChangesNothing) {
  Read r;
  const MardoParameters before = r.block->Parameters;
  std::string log;
  textio::set_console_capture(&log);
  mrd_Mardo_ReadCfgFile((root_dir() / "no_such.txt").string(), r.block.get());
  textio::set_console_capture(nullptr);
  EXPECT_EQ(log, "Warning: Config file not found!\n");
  EXPECT_EQ(std::memcmp(&before, &r.block->Parameters, sizeof before), 0);
}

TEST(MardoCfgFile, SharedNominalVoltageAndLaterFilesAddToEarlierOnes) {
  Read r;
  r.file("GridVtgCtrl.VtgNom 230\nFrqDroop.FrqOffsets[6] 0.9\nSync.AbortTm 60\n");
  for (int k : {kP_Meas_VtgNom, kP_VtgPwrRtDroop_VtgNom, kP_PwrRtVtgLim_VtgNom, kP_GridVtgCtrl_VtgNom})
    EXPECT_EQ(r.f(k), 230.0f);
  const float offsets[10] = {-0.8f, -0.5f, 0.0f, 0.5f, 0.8f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int j = 0; j < 10; ++j) EXPECT_EQ(r.f(kP_FrqDroop_FrqOffsets + j), offsets[j]) << j;
  r.file("Meas.FacNom 60\n");
  EXPECT_EQ(r.f(kP_Sync_AbortTm), 60.0f);
  EXPECT_EQ(r.f(kP_FrqDroop_FrqOffsets + 5), 0.9f);
  EXPECT_EQ(r.i(kP_Meas_FacNom), 60);
}

}  // namespace
