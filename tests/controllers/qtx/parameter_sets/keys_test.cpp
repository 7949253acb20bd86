// The key table: storage types, configuration-file classes, target fields and
// the enumerations that the enumerated keys take their names from.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "parameter_sets_support.hpp"

namespace {

using namespace qtx_parset_test;

// Checks the constant key table kQtxParKeys and the name lookup QTX_EnumCode against figures
// written out by hand. Four tests walk the table for storage types, file classes, target offsets
// and enumerations; the last feeds names to the lookup. No instance block is built and no state is
// shared, so the tests can run in any order. Several checks address keys by fixed index, so
// inserting or reordering keys breaks them even when the new table is consistent. The counts
// depend on one another: a new key changes a type total and a file-class total, and an enumerated
// one also a row of the enumeration table.
TEST(QtxParKeys, TypeCounts) {
  int f = 0, i = 0, u16 = 0, e = 0;
  for (const QtxParKey& k : kQtxParKeys) {
    switch (k.type) {
      case QtxParType::F: ++f; break;
      case QtxParType::I: ++i; break;
      case QtxParType::U16: ++u16; break;
      case QtxParType::E: ++e; break;
    }
    // Compares two truth values, so it fails both ways: an E key without an enumeration, and a
    // number key that names one.
    EXPECT_EQ(k.type == QtxParType::E, k.enumeration != QtxEnumeration::None) << k.name;
  }
  // The four totals add up to the 261 settings of a set: 183 + 30 + 12 + 36.
  EXPECT_EQ(f, 183);
  EXPECT_EQ(i, 30);
  EXPECT_EQ(u16, 12);
  EXPECT_EQ(e, 36);
}

// The fields that the parameter record marks as known only to the grid-code
// sets are exactly the keys that no configuration key sets directly: the 63
// "no" keys and the two whose key sets a saved start-up value.
TEST(QtxParKeys, FileClassesMatchTheFieldsOnlyTheSetsName) {
  const std::set<std::string> onlySets = {
      "GriErrTm", "PFCtlW_WRef1", "PFCtlW_WRef2", "PFCtlW_WRef3", "PFCtlW_PFRef1", "PFCtlW_PFRef2",
      "PFCtlW_PFRef3", "PFCtlW_PFRef4", "PFCtlW_PFRef5", "PFCtlW_VolMod", "VArCtlVol_WMod",
      "VArCtlVol_WEnaW", "VArCtlVol_WDsaW", "VArCtlVol_WDsaTm", "HzCtl_PRC024EMod", "Pld_ThetaOfs",
      "VArCtlVol_VolNomKp", "VArCtlVol_VolNomKi", "VArCtlVol_EnaTm", "Gra_Corr", "Aid_HzFilTm",
      "VArCtlVol_VArSptDl", "VArCtlVol_GraPosNegEna", "VArCtlVol_GraPosNeg", "FrtStep_HiDb",
      "FrtStep_LoDb", "FrtStep_ExpryTm", "FrtStep_VolFilTm", "VArCtlVol_VolFilTm", "VArCtlW_CrvNumPt",
      "VArCtlW_W1", "VArCtlW_W2", "VArCtlW_W3", "VArCtlW_W4", "VArCtlW_W5", "VArCtlW_W6",
      "VArCtlW_W7", "VArCtlW_W8", "VArCtlW_VAr1", "VArCtlW_VAr2", "VArCtlW_VAr3", "VArCtlW_VAr4",
      "VArCtlW_VAr5", "VArCtlW_VAr6", "VArCtlW_VAr7", "VArCtlW_VAr8", "VArCtlW_VArRefMod",
      "VArCtlW_VArFilEna", "VArCtlW_VArGraEna", "VArCtlW_VArDynEna", "VArCtlW_VArFilTm",
      "VArCtlW_VArGraPos", "VArCtlW_VArGraNeg", "WCtlHzLoHi_WGra", "VArCtlVol_VArOfs", "AmpGraRmpDwn",
      "VArCtlVol_CfgMod", "VArCtlVol_LoVAr2", "VArCtlVol_HiVAr2", "VArCtlVol_LoVAr3",
      "VArCtlVol_HiVAr3", "VCtl_VolMonMod", "HzCtl_CorrFac", "VCtl_CorrFac", "VArCtlVol_VArRefMod",
  };
  // A name listed twice would collapse in the set and leave fewer than 65, so this stops the test
  // before a faulty list is compared.
  ASSERT_EQ(onlySets.size(), 65u);
  std::set<std::string> noOrSaved;
  int no = 0, saved = 0, yes = 0, other = 0;
  for (const QtxParKey& k : kQtxParKeys) {
    if (k.file == QtxParFile::No) ++no;
    if (k.file == QtxParFile::SavedValue) ++saved;
    // Both classes are counted together because the key's own name works in a file either way; 194
    // such keys plus the 2 saved ones give 196.
    if (k.file == QtxParFile::Yes || k.file == QtxParFile::YesAndFrtWaitTm) ++yes;
    if (k.file == QtxParFile::ViaHzRtg || k.file == QtxParFile::ViaDrgIndMod) ++other;
    if (k.file == QtxParFile::No || k.file == QtxParFile::SavedValue) noOrSaved.insert(std::string(k.name));
  }
  EXPECT_EQ(no, 63);
  EXPECT_EQ(saved, 2);
  // 196 keys are also configuration keys; HzSpt and WCtlLoHz_DrgIndEna are
  // reached only through another key.
  EXPECT_EQ(yes + saved, 196);
  EXPECT_EQ(other, 2);
  EXPECT_EQ(noOrSaved, onlySets);
  // With the total of 2 above, these two lines pin down which keys are reached indirectly.
  EXPECT_EQ(kQtxParKeys[1].file, QtxParFile::ViaHzRtg);
  EXPECT_EQ(kQtxParKeys[132].file, QtxParFile::ViaDrgIndMod);
  EXPECT_EQ(kQtxParKeys[25].file, QtxParFile::YesAndFrtWaitTm);
  EXPECT_EQ(kQtxParKeys[166].file, QtxParFile::YesAndFrtWaitTm);
}

TEST(QtxParKeys, TargetFieldsAreDistinctAndInsideTheirRecords) {
  // QtxCmdIn is +936..+1171, QtxParameters +1948..+5015.
  std::vector<std::pair<int, int>> spans;
  std::set<std::string_view> names;
  for (const QtxParKey& k : kQtxParKeys) {
    EXPECT_TRUE(names.insert(k.name).second) << k.name;
    const int w = Width(k.type);
    // Fields must be aligned to their own width: 2 bytes for U16, 4 for the other types.
    EXPECT_EQ(k.offset % w, 0) << k.name;
    if (k.name == "HzSpt") {
      // HzSpt is the one key stored outside the parameter record, at 936 + 48 in QtxCmdIn.
      EXPECT_EQ(k.offset, 984);
    } else {
      EXPECT_GE(k.offset, 1956) << k.name;  // the record's first two words are not settings
      // The end is exclusive: a 4-byte field may start at 5012 at the latest, since 5012 + 4 =
      // 5016.
      EXPECT_LE(k.offset + w, 5016) << k.name;
    }
    spans.emplace_back(k.offset, k.offset + w);
  }
  std::sort(spans.begin(), spans.end());
  // After sorting by start, comparing neighbours is enough to find any overlap. Ends are
  // exclusive, so touching fields such as 1956..1960 and 1960..1964 pass, and gaps are allowed.
  for (std::size_t s = 1; s < spans.size(); ++s) EXPECT_LE(spans[s - 1].second, spans[s].first);
  // Fields named otherwise by the parameter record.
  EXPECT_EQ(kQtxParKeys[132].name, "WCtlLoHz_DrgIndEna");
  EXPECT_EQ(kQtxParKeys[132].type, QtxParType::U16);
  // 4942 is divisible by 2 but not by 4, so this key passes the alignment check only as U16.
  EXPECT_EQ(kQtxParKeys[132].offset, 4942);
  EXPECT_EQ(kQtxParKeys[25].name, "Frt_WaitTmHi");
  EXPECT_EQ(kQtxParKeys[25].offset, 2148);
  EXPECT_EQ(kQtxParKeys[0].offset, 1956);  // HzRtg
}

TEST(QtxParKeys, EnumeratedKeysAndTheirEnumerations) {
  struct Row {
    QtxEnumeration e;
    int keys;
  };
  const Row rows[] = {
      {QtxEnumeration::SWITCH_STT, 22},         {QtxEnumeration::SPT_FRT_MOD, 1},
      {QtxEnumeration::WCTLHZREFMOD, 2},        {QtxEnumeration::WCTLHZCONFIGMOD, 2},
      {QtxEnumeration::WCTLHZLOHI_WREFMOD, 2},  {QtxEnumeration::WCTLVOL_WREFMOD, 1},
      {QtxEnumeration::FRTVOLFILMOD, 1},        {QtxEnumeration::VOLNOMSPTMOD, 1},
      {QtxEnumeration::VARCTLW_VARREFMOD, 1},   {QtxEnumeration::VARCTLVOLCONFIGMOD, 1},
      {QtxEnumeration::VARCTLVOL_VARREFMOD, 1}, {QtxEnumeration::VCTLVOLMONMOD, 1},
  };
  // The expected counts sum to 36, the number of E keys, so a key given the wrong enumeration from
  // this list upsets two rows.
  for (const Row& r : rows) {
    int n = 0;
    for (const QtxParKey& k : kQtxParKeys) n += k.enumeration == r.e;
    EXPECT_EQ(n, r.keys) << static_cast<int>(r.e);
  }
}

// Names map through their own enumeration, never by suffix.
TEST(QtxEnums, CodesByOwnEnumeration) {
  struct Row {
    QtxEnumeration e;
    const char* name;
    bool found;
    // Compared only when found is true; the 0 in the other rows is a filler.
    std::int32_t code;
  };
  const Row rows[] = {
      {QtxEnumeration::WCTLHZREFMOD, "WCTLHZREFMOD_WNOM", true, 1},
      {QtxEnumeration::WCTLHZLOHI_WREFMOD, "WCTLHZLOHI_WREFMOD_WNOM", true, 0},
      {QtxEnumeration::WCTLHZREFMOD, "WCTLHZLOHI_WREFMOD_WNOM", false, 0},
      {QtxEnumeration::WCTLHZLOHI_WREFMOD, "WCTLHZREFMOD_W", false, 0},
      {QtxEnumeration::SWITCH_STT, "SWITCH_STT_ENABLE", true, 1},
      {QtxEnumeration::SWITCH_STT, "SWITCH_STT_DISABLE", true, 2},
      {QtxEnumeration::SWITCH_STT, "switch_stt_enable", false, 0},
      {QtxEnumeration::SPT_FRT_MOD, "SPT_FRT_MOD_AMPDCNST", true, 4},
      {QtxEnumeration::SPT_FRT_MOD, "SPT_FRT_MOD_AMPDMAX", true, 6},
      {QtxEnumeration::SPT_FRT_MOD, "SPT_FRT_MOD_LOAMP", true, 5},
      {QtxEnumeration::VARCTLVOL_VARREFMOD, "VARCTLVOL_VARREFMOD_VANOM", true, 2},
      {QtxEnumeration::VARCTLW_VARREFMOD, "VARCTLW_VARREFMOD_VARNOM", true, 1},
      {QtxEnumeration::VOLNOMSPTMOD, "VOLNOMSPTMOD_INVMS_VOLPSNOM_INITMEAS", true, 2},
      {QtxEnumeration::WCTLVOL_WREFMOD, "WCTLVOL_WREFMOD_WSNPTMAX", true, 2},
      {QtxEnumeration::VCTLVOLMONMOD, "VCTLVOLMONMOD_PHN_PHPH", true, 2},
      {QtxEnumeration::None, "SWITCH_STT_ENABLE", false, 0},
  };
  for (const Row& r : rows) {
    // No row expects -99, so a lookup that reports success without storing a code fails the
    // comparison below.
    std::int32_t code = -99;
    EXPECT_EQ(QTX_EnumCode(r.e, r.name, code), r.found) << r.name;
    if (r.found) {
      EXPECT_EQ(code, r.code) << r.name;
    }
  }
  // Two names with the same ending carry different codes, 1 and 0, so matching by ending would
  // store the wrong mode. Checked at compile time on the enumerators themselves, beside the
  // lookup's strings above.
  static_assert(WCTLHZREFMOD_WNOM == 1 && WCTLHZLOHI_WREFMOD_WNOM == 0);
}

}  // namespace
