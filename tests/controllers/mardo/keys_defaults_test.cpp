// The key table and the parameter block's defaults.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controllers/mardo/frame/mardo_keys.hpp"
#include "mardo_test_support.hpp"

namespace {

using namespace korva::mardo;

// Three totals must agree here: 698 distinct keys, 687 of them Float or Int parameters, and 684
// distinct records behind those. The last two differ by 3 because four nominal voltage keys share
// one record. Adding or removing a key changes the totals and its group's count below.
TEST(MardoKeys, CountsGroupsAndRecords) {
  std::set<std::string> keys;
  std::map<std::string, int> groups;
  std::set<int> records;
  int params = 0;
  for (const MardoKeyEntry& k : g_mardo_keys) {
    // insert reports false in second when the key is already in the set, so a duplicate is named
    // here and not merely seen as a wrong total.
    EXPECT_TRUE(keys.insert(k.key).second) << k.key;
    // Compares addresses, not contents: the lookup must return this very table entry. The loop
    // therefore has to bind k by reference, since a copy would have another address.
    EXPECT_EQ(mrd_FindKey(k.key), &k);
    // Keys of other types, such as Version and the Reload entries, are counted in keys only; they
    // belong to no group and their target is not checked.
    if (k.type == MardoKeyType::Float || k.type == MardoKeyType::Int) {
      ++params;
      const std::string s = k.key;
      // The group is the text before the first dot, so "Efr.SocBreakpoints[3]" counts under "Efr".
      ++groups[s.substr(0, s.find('.'))];
      EXPECT_GE(k.target, 0);
      EXPECT_LT(k.target, kMardoKeyedRecords);
      // A set, so keys that point to the same record count once.
      records.insert(k.target);
    }
  }
  EXPECT_EQ(keys.size(), 698u);
  EXPECT_EQ(params, 687);
  EXPECT_EQ(records.size(), 684u);
  const std::map<std::string, int> want = {
      {"Apr", 6},          {"BatPwrAtCtrl", 16},   {"BatPwrAtCtrl2", 16}, {"BlackStr", 4},       {"CosPhiP", 9},
      {"Dispatch", 26},    {"DS3", 23},            {"DynInvMngmt", 6},    {"Efr", 53},           {"EgyMngmt", 12},
      {"EgyShift", 9},     {"FCASCont", 34},       {"Ffr", 30},           {"FixCosPhi", 8},      {"FrqCtrl", 10},
      {"FrqDroop", 39},    {"FrtDetection", 11},   {"GenMinLoad", 5},     {"GenRpp", 9},         {"GridFip", 10},
      {"GridPeakShave", 4}, {"GridService", 18},   {"GridVtgCtrl", 10},   {"Inertia", 2},        {"IslandManager", 7},
      {"Meas", 2},         {"P2G", 3},             {"Prl", 16},           {"PvPwrAtCtrl", 16},   {"PvRrc", 7},
      {"PwrAtPwrRtCurve", 21}, {"PwrRt", 15},      {"PwrRtCtrl", 16},     {"PwrRtCtrl2", 16},    {"PwrRtPwrAtLim", 42},
      {"PwrRtVtgLim", 10}, {"ResPwrMngmt", 20},    {"Rpm", 15},           {"Schedule", 1},       {"SocCal", 7},
      {"SocCtrl", 12},     {"SocEqual", 5},        {"SocMgmt", 9},        {"SpntRamp", 24},      {"Srl", 5},
      {"Sync", 12},        {"VtgCtrl", 10},        {"VtgPwrRtDroop", 26}};
  // Map equality covers names and counts, so a misspelt, missing or additional group fails as well
  // as a wrong count. The counts add up to 687.
  EXPECT_EQ(groups, want);
}

TEST(MardoKeys, ArraysTypesAndTheSharedNominalVoltage) {
  for (const char* k : {"Efr.SocBreakpoints[3]", "Prl.FrqOffsets[2]", "FrqDroop.FrqOffsets[10]", "ReloadTime[4]",
                        "ReloadFile[0]", "Version", "Dispatch.GridOpCmdQTS"})
    EXPECT_NE(mrd_FindKey(k), nullptr) << k;
  // The lookup matches the whole key text exactly. An index past the last element, index 0 of an
  // array that starts at 1, an array name without an index, another letter case and a trailing
  // blank all give null.
  for (const char* k : {"Efr.SocBreakpoints[4]", "Prl.FrqOffsets[3]", "FrqDroop.FrqOffsets[11]",
                        "FrqDroop.FrqOffsets[0]", "FrqDroop.FrqOffsets", "ReloadTime[5]", "Efr.ena", "Efr.Ena "})
    EXPECT_EQ(mrd_FindKey(k), nullptr) << k;
  for (const MardoKeyEntry& k : g_mardo_keys) {
    const std::string s = k.key;
    // Reload entries also carry an index but are neither Float nor Int, so the array rule below
    // does not apply to them.
    if (s.find('[') == std::string::npos || s.rfind("Reload", 0) == 0) continue;
    // rfind with position 0 can match only at the start, which makes it a prefix test. These
    // device indexes are the one integer array among the parameters.
    const bool intArray = s.rfind("FrtDetection.MeasDevIdx[", 0) == 0;
    EXPECT_EQ(k.type, intArray ? MardoKeyType::Int : MardoKeyType::Float) << s;
  }
  EXPECT_EQ(mrd_FindKey("Dispatch.GridOpCmdQTS")->type, MardoKeyType::Int);
  // The target is the record index, so a value stored through any of the four keys is the value of
  // all four.
  const int shared = mrd_FindKey("Meas.VtgNom")->target;
  for (const char* k : {"VtgPwrRtDroop.VtgNom", "PwrRtVtgLim.VtgNom", "GridVtgCtrl.VtgNom"})
    EXPECT_EQ(mrd_FindKey(k)->target, shared) << k;
  // These two have the same name after the dot but records of their own; setting the shared
  // voltage leaves them unchanged.
  EXPECT_NE(mrd_FindKey("FrtDetection.VtgNom")->target, shared);
  EXPECT_NE(mrd_FindKey("VtgCtrl.VtgNom")->target, shared);
}

// Two stages are told apart: the image returned by mrd_MardoParamDefaults, and a block to which
// the default settings have been applied on top. Some values differ between them, for example
// SocCtrl.SocLimHiPc with 80 in the image and 95 in the block.
TEST(MardoDefaults, ImageRowsAndTheDefaultSettings) {
  const MardoParameters& img = mrd_MardoParamDefaults();
  // The first reserved word is checked beside the value because different records can hold equal
  // values; the pair ties the row to its index.
  EXPECT_EQ(img.rec[kP_Meas_VtgNom].reserved[0], 12722u);
  EXPECT_EQ(img.f(kP_Meas_VtgNom), 400.0f);
  EXPECT_EQ(img.rec[kP_Meas_FacNom].reserved[0], 12800u);
  EXPECT_EQ(img.i(kP_Meas_FacNom), 50);
  EXPECT_EQ(img.rec[kP_BatPwrAtCtrl_CtrlKi].reserved[0], 7866u);
  EXPECT_EQ(img.f(kP_BatPwrAtCtrl_CtrlKi), 0.4f);
  EXPECT_EQ(img.rec[kP_Dispatch_TmToStby].reserved[0], 10831u);
  EXPECT_EQ(img.f(kP_Dispatch_TmToStby), 5.0f);
  EXPECT_EQ(img.FixedResPwrSelector.i(), 11);
  EXPECT_EQ(img.Fixed562.i(), 0);

  // The image value, then the value after the default settings.
  const struct {
    // Rows with equal image and effective values pin that the settings leave those switches at 0.
    int rec;
    bool isInt;
    double image, effective;
  } rows[] = {{kP_GridService_EnaLoadCovering, true, 1, 0},       {kP_SpntRamp_PvPwrAtRiseRateMax, false, 5, 10000},
              {kP_SpntRamp_PvPwrAtFallRateMax, false, 20, 10000}, {kP_SpntRamp_BatPwrAtRiseRateMax, false, 20, 10000},
              {kP_SpntRamp_BatPwrAtFallRateMax, false, 20, 10000}, {kP_SpntRamp_PwrRtRiseRateMax, false, 20, 10000},
              {kP_SpntRamp_PwrRtFallRateMax, false, 20, 10000},   {kP_SocCtrl_SocLimLoPc, false, 60, 5},
              {kP_SocCtrl_SocLimHiPc, false, 80, 95},            {kP_Rpm_Ena, true, 0, 0},
              {kP_FrqDroop_Ena, true, 0, 0},                     {kP_SocMgmt_Ena, true, 0, 0},
              {kP_SocCtrl_Ena, true, 0, 0},                      {kP_PvRrc_Ena, true, 0, 0},
              {kP_Dispatch_InvStbyMode, true, 0, 0}};
  auto b = mardo_test::default_block();
  for (const auto& r : rows) {
    if (r.isInt) {
      EXPECT_EQ(img.i(r.rec), r.image) << r.rec;
      EXPECT_EQ(b->Parameters.i(r.rec), r.effective) << r.rec;
    } else {
      // The expected double is narrowed to float first, so both sides have the same precision.
      EXPECT_EQ(img.f(r.rec), static_cast<float>(r.image)) << r.rec;
      EXPECT_EQ(b->Parameters.f(r.rec), static_cast<float>(r.effective)) << r.rec;
    }
  }
  const float imgOffsets[10] = {-0.8f, -0.5f, 0.0f, 0.5f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f};
  // The settings keep the first five offsets and clear the last five, for example 0.9 at j = 5
  // becomes 0. The power data below is the same in both stages.
  const float effOffsets[10] = {-0.8f, -0.5f, 0.0f, 0.5f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const float data[10] = {200, 100, 100, 100, 0, 0, 0, 0, 0, 0};
  for (int j = 0; j < 10; ++j) {
    // The ten offsets are read as consecutive records from the first one, so the record order of
    // the array matters.
    EXPECT_EQ(img.f(kP_FrqDroop_FrqOffsets + j), imgOffsets[j]) << j;
    EXPECT_EQ(b->Parameters.f(kP_FrqDroop_FrqOffsets + j), effOffsets[j]) << j;
    EXPECT_EQ(img.f(kP_FrqDroop_PwrAtDataPc + j), data[j]) << j;
    EXPECT_EQ(b->Parameters.f(kP_FrqDroop_PwrAtDataPc + j), data[j]) << j;
  }
  // Widened to double, -0.8f is not -0.8; the literal is the nearest float's value, which shows
  // that the record holds single precision.
  EXPECT_EQ(static_cast<double>(b->Parameters.f(kP_FrqDroop_FrqOffsets)), -0.800000011920929);
  EXPECT_EQ(b->CallCounter, 0u);

  // A parameter record handed on as a signal reads as valid, kind 0.
  const MardoSignalRecord& asSignal = b->Parameters.rec[kP_Sync_AbortTm];
  EXPECT_TRUE(asSignal.valid());
  EXPECT_EQ(asSignal.kind, kKindNone);
  EXPECT_EQ(asSignal.f(), 180.0f);
}

// The table default is the value after the default settings, not the image value, so a change to
// those settings needs the same change in the table. Keys that share a record must also carry the
// same default, or one of them fails here.
TEST(MardoDefaults, EveryKeyStartsAtItsTableDefault) {
  auto b = mardo_test::default_block();
  for (const MardoKeyEntry& k : g_mardo_keys) {
    if (k.type == MardoKeyType::Float) {
      // Without the cast a default such as 0.4 would be compared as a double and differ from the
      // stored 0.4f.
      EXPECT_EQ(b->Parameters.f(k.target), static_cast<float>(k.dflt)) << k.key;
    } else if (k.type == MardoKeyType::Int) {
      EXPECT_EQ(b->Parameters.i(k.target), static_cast<std::int32_t>(k.dflt)) << k.key;
    }
  }
}

// Expected values are written out here, independent of the table's own defaults, so a table and
// block that are wrong in the same way still fail. Similar groups are sampled with different
// values, such as PropGain with 1 in VtgCtrl and 0 in GridVtgCtrl, to catch a mix-up between them.
TEST(MardoDefaults, SampledAcrossTheControlFunctions) {
  const struct {
    const char* key;
    double value;
  } rows[] = {{"BatPwrAtCtrl.SpntDelaySamples", 3},   {"BatPwrAtCtrl2.CtrlKi", 0.4},
              {"BatPwrAtCtrl.SpntDelaySmpInertia", 2}, {"PvPwrAtCtrl.SpntDelaySamples", 2},
              {"PvPwrAtCtrl.StepResetThrsldPc", 1},   {"PwrRt.PwrRtCtrlMode", 303},
              {"PwrRt.MeasSrc", 3},                   {"PwrRt.RelatOperator", 4},
              {"PwrRt.PvQoDThrlsdPc", 100},           {"PwrRt.PwrRtRateMaxSwitch", 100},
              {"Dispatch.GridOpCmdQTS", 21416},       {"Dispatch.GriFormDrpHz", -1},
              {"FrtDetection.VtgUpLimPc", 150},       {"FrtDetection.VtgLoLimPc", 50},
              {"FrtDetection.PreFrtSamples", 5},      {"FrtDetection.MeasDevIdx[2]", 2},
              {"VtgCtrl.VtgFilterTm", 3},             {"GridVtgCtrl.VtgFilterTm", 0},
              {"VtgCtrl.PropGain", 1},                {"GridVtgCtrl.PropGain", 0},
              {"GridVtgCtrl.VtgOfsGenSync", -2},      {"Efr.FrqOffsets[3]", -0.015},
              {"Efr.PwrAtDataPcA[2]", 48.4},          {"Efr.SocBreakpoints[2]", 50},
              {"Efr.PwrAtDisMaxPc", 10},              {"Ffr.FrqOffsets[6]", 0.1},
              {"FCASCont.FrqRecoverOffsets[1]", -0.1}, {"FCASCont.PwrAtDataPc[4]", -100},
              {"Prl.FrqOffsets[1]", -0.2},            {"FrqDroop.ResetFrqOffset[2]", 0.2},
              {"FrqDroop.EnaRamp", 1},                {"FrqDroop.DroopMode", 3},
              {"PwrRtVtgLim.PwrRtDataPcLoLim[2]", 33}, {"PwrRtPwrAtLim.PwrAtLimHiPc[5]", 101},
              {"PwrAtPwrRtCurve.PwrRtDataPc[3]", 5},  {"VtgPwrRtDroop.VtgBreakpoints[1]", -5},
              {"PwrRtCtrl2.CtrlKi", 0.4},             {"PwrRtCtrl.OvershootResetPc", 100},
              {"DS3.MaxUnderFrqResp", 50},            {"Sync.AbortTm", 180},
              {"Sync.RampTmSync", 10},                {"SpntRamp.PwrAtRampTm", 300},
              {"GridService.FrqPoiRateMax", 0.04},    {"GridService.PwrApNomPoi", 2000},
              {"BlackStr.BlackStrTimeout", 120},      {"Schedule.RampTm", 5},
              {"SocCtrl.SocLimHiPc", 95},             {"EgyShift.RampRate", 2},
              {"Sync.EnaDigCloseCmd", 1},             {"SocEqual.SpntRedistMaxPc", 0},
              {"Dispatch.FallbackTmPv", 0},           {"GenRpp.ErrTolTotPc", 0}};
  auto b = mardo_test::default_block();
  for (const auto& r : rows) {
    const MardoKeyEntry* k = mrd_FindKey(r.key);
    // ASSERT ends the test at an unknown key; EXPECT would carry on and dereference the null
    // pointer.
    ASSERT_NE(k, nullptr) << r.key;
    // The table's type picks the accessor, so a row gives only key and value and does not itself
    // check the type.
    if (k->type == MardoKeyType::Int) {
      EXPECT_EQ(b->Parameters.i(k->target), static_cast<std::int32_t>(r.value)) << r.key;
    } else {
      EXPECT_EQ(b->Parameters.f(k->target), static_cast<float>(r.value)) << r.key;
    }
  }
}

}  // namespace
