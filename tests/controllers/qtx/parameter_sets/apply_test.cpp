// The sets applied to a bare block: what each stores, what it logs, and in
// which order.
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <set>
#include <string>

#include "parameter_sets_support.hpp"

namespace {

using namespace qtx_parset_test;

// One row for each of the 45 numbered sets and the zero set. The figures are written by hand, so a
// change to a set's values can require a change to its row here.
struct Member {
  const char* name;
  // Expected in both the HzRtg and the HzSpt field. It is 0 for the zero set, which stores zeros
  // there as everywhere else.
  int hzRtg;
  int differs;  // settings whose log text differs from DE BDEW
};
// A count of 0 (sets 00, 01 and 09) means that the whole log equals that of DE BDEW. The zero set
// logs "0" for each of the 261 settings and differs in 209, so DE BDEW itself logs exactly "0" for
// the other 52.
const Member kMembers[] = {
    {"00", 50, 0},   {"01", 50, 0},   {"02", 60, 61},  {"03", 60, 77},  {"04", 60, 79},
    {"05", 60, 83},  {"06", 60, 82},  {"07", 60, 70},  {"08", 60, 70},  {"09", 50, 0},
    {"10", 60, 58},  {"11", 50, 32},  {"12", 50, 32},  {"13", 50, 16},  {"14", 50, 32},
    {"15", 50, 24},  {"16", 60, 90},  {"17", 60, 89},  {"18", 60, 87},  {"19", 60, 68},
    {"20", 50, 5},   {"21", 60, 97},  {"22", 50, 73},  {"23", 50, 59},  {"24", 50, 31},
    {"25", 60, 56},  {"26", 50, 32},  {"27", 50, 26},  {"28", 50, 66},  {"29", 60, 89},
    {"30", 60, 59},  {"31", 50, 2},   {"32", 50, 32},  {"33", 50, 38},  {"34", 50, 35},
    {"35", 50, 41},  {"36", 60, 98},  {"37", 60, 101}, {"38", 60, 99},  {"39", 60, 102},
    {"40", 50, 40},  {"41", 50, 29},  {"42", 50, 10},  {"43", 50, 10},  {"44", 60, 59},
    {"zero", 0, 209},
};

// The codes of the enumerators that the sets use, as the catalogue lists them.
const std::map<std::string, std::int32_t> kUsedCodes = {
    {"SWITCH_STT_ENABLE", 1},          {"SWITCH_STT_DISABLE", 2},
    {"SPT_FRT_MOD_DISABLE", 1},        {"SPT_FRT_MOD_FULL", 2},
    {"SPT_FRT_MOD_PARTIAL", 3},        {"SPT_FRT_MOD_LOAMP", 5},
    {"WCTLHZREFMOD_W", 0},             {"WCTLHZREFMOD_WNOM", 1},
    {"WCTLHZCONFIGMOD_HZGRA", 0},      {"WCTLHZCONFIGMOD_W", 1},
    {"WCTLHZLOHI_WREFMOD_WNOM", 0},    {"WCTLHZLOHI_WREFMOD_W", 1},
    {"WCTLVOL_WREFMOD_WNOM", 0},       {"FRTVOLFILMOD_PT1", 0},
    {"FRTVOLFILMOD_VOLRTG", 1},        {"VOLNOMSPTMOD_VOLNOMSPT", 0},
    {"VARCTLW_VARREFMOD_WNOM", 0},     {"VARCTLW_VARREFMOD_VARNOM", 1},
    {"VARCTLVOLCONFIGMOD_GRA", 0},     {"VARCTLVOLCONFIGMOD_VAR", 1},
    {"VARCTLVOL_VARREFMOD_WNOM", 0},   {"VARCTLVOL_VARREFMOD_VANOM", 2},
    {"VCTLVOLMONMOD_PHPH", 1},         {"VCTLVOLMONMOD_PHN_PHPH", 2},
};

// Accepts an optional minus, at least one digit and, if there is a point, at least one digit after
// it. "-0.44" and "30" pass; "", "-", ".5", "2.", "+1" and "1e3" fail.
bool IsDecimalText(const std::string& t) {
  std::size_t p = 0;
  if (p < t.size() && t[p] == '-') ++p;
  const std::size_t d0 = p;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p;
  if (p == d0) return false;
  if (p == t.size()) return true;
  if (t[p] != '.') return false;
  // p steps over the point and f0 marks the first fraction digit. For "2." p stays equal to f0, so
  // the text is refused; for "2.0x" p stops at the x, short of the end.
  const std::size_t f0 = ++p;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p;
  return p > f0 && p == t.size();
}

TEST(QtxParSetApply, MemberTableDiffersAndRatedFrequency) {
  const Applied de = ApplySet(kQtxParSetDeBdew);
  for (const Member& m : kMembers) {
    const int idx = SetIndex(m.name);
    // A name that is not found must stop the test here, since idx goes on to choose the set to
    // apply.
    ASSERT_GE(idx, 0) << m.name;
    const Applied a = ApplySet(idx);
    ASSERT_EQ(a.lines.size(), 261u) << m.name;
    EXPECT_EQ(Distance(a, de), m.differs) << m.name;
    // The two offsets are literals and not taken from kQtxParKeys, so a shifted offset in the key
    // table shows up here. Exact comparison is fine because 0, 50 and 60 have exact float values.
    EXPECT_EQ(ReadF32(a.block, 1956), static_cast<float>(m.hzRtg)) << m.name;  // HzRtg
    EXPECT_EQ(ReadF32(a.block, 984), static_cast<float>(m.hzRtg)) << m.name;   // QtxCmdIn HzSpt
  }
}

TEST(QtxParSetApply, LinesAreKeyBlankTextLineFeedInKeyOrder) {
  for (int s = 0; s < kQtxParSetCount; ++s) {
    const Applied a = ApplySet(s);
    const std::string& name = std::string(kQtxParSets[s].name);
    // The count is asserted first because the loop below indexes lines and texts by key number,
    // and back() needs a log that is not empty.
    ASSERT_EQ(a.lines.size(), 261u) << name;
    ASSERT_EQ(a.log.back(), '\n') << name;
    EXPECT_EQ(a.log.find('%'), std::string::npos) << name;
    EXPECT_EQ(a.log.find('\r'), std::string::npos) << name;
    for (int k = 0; k < kQtxParKeyCount; ++k) {
      const std::string& l = a.lines[k];
      const std::string key(kQtxParKeys[k].name);
      // The blank belongs to the prefix, so the line of a longer key name that merely begins with
      // this one does not match.
      ASSERT_TRUE(l.starts_with(key + " ")) << name << ": " << l;
      const std::string& t = a.texts[k];
      EXPECT_FALSE(t.empty()) << name << ": " << l;
      EXPECT_EQ(t.find(' '), std::string::npos) << name << ": " << l;
      // An enumeration key logs the name of its enumerator or a bare "0", which then goes through
      // the decimal check. A set that uses a new enumerator needs an entry in kUsedCodes, or this
      // fails.
      if (kQtxParKeys[k].type == QtxParType::E && t != "0") {
        EXPECT_TRUE(kUsedCodes.count(t)) << name << ": " << l;
      } else {
        EXPECT_TRUE(IsDecimalText(t)) << name << ": " << l;
      }
    }
  }
}

TEST(QtxParSetApply, DeBdewLines) {
  const Applied a = ApplySet(kQtxParSetDeBdew);
  EXPECT_EQ(a.lines.front(), "HzRtg 50");
  EXPECT_EQ(a.lines[1], "HzSpt 50");
  EXPECT_EQ(a.lines.back(), "VArCtlVol_LoVAr1HiVAr1 0");
  // The log keeps the text as the set spells it: "2.0" and "2" store the same float but are
  // different texts. Distances count texts, so respelling a number changes them.
  EXPECT_EQ(a.lines[33], "Frt_HiVolRef2 2.0");
  EXPECT_EQ(a.lines[34], "Frt_HiVolRef3 2");
  EXPECT_EQ(a.lines[2], "Aid_Mod SWITCH_STT_DISABLE");
  EXPECT_EQ(a.lines[22], "WGraRecon 0.001333");
  EXPECT_EQ(a.lines[90], "GriErrTm 30");
  EXPECT_EQ(a.lines[255], "VArCtlVol_HiVAr3 -0.44");
  EXPECT_EQ(ReadF32(a.block, kQtxParKeys[22].offset), 0.001333f);
  EXPECT_EQ(ReadF32(a.block, kQtxParKeys[255].offset), -0.44f);
  EXPECT_EQ(ReadU16(a.block, kQtxParKeys[132].offset), 0);  // WCtlLoHz_DrgIndEna
}

// Every stored value equals its log text read by an independent parser: the
// float nearest the text, the integer, or the enumerator's code.
TEST(QtxParSetApply, StoredValuesAreTheirTextsParsed) {
  // Gathers the enumerator names met over all sets, for the count after the loops.
  std::set<std::string> enumeratorsUsed;
  for (int s = 0; s < kQtxParSetCount; ++s) {
    const Applied a = ApplySet(s);
    ASSERT_EQ(a.texts.size(), 261u);
    for (int k = 0; k < kQtxParKeyCount; ++k) {
      const QtxParKey& key = kQtxParKeys[k];
      const std::string& t = a.texts[k];
      const char* b = t.data();
      const char* e = t.data() + t.size();
      const std::string where = std::string(kQtxParSets[s].name) + " " + a.lines[k];
      switch (key.type) {
        case QtxParType::F: {
          float want = 0;
          // The parser must stop exactly at the end of the text; a trailing character would leave
          // its pointer short of e.
          ASSERT_EQ(std::from_chars(b, e, want).ptr, e) << where;
          const float got = ReadF32(a.block, key.offset);
          // The bytes are compared instead of the values, so 0.0 stored where the text says -0.0
          // would fail, although the two compare equal as floats.
          EXPECT_EQ(std::memcmp(&got, &want, 4), 0) << where;
          // Reading the text as a double first gives the same float: no text
          // of the catalogue lies where rounding twice would change it.
          double viaDouble = 0;
          ASSERT_EQ(std::from_chars(b, e, viaDouble).ptr, e) << where;
          EXPECT_EQ(static_cast<float>(viaDouble), want) << where;
          break;
        }
        case QtxParType::I: {
          std::int32_t want = 0;
          ASSERT_EQ(std::from_chars(b, e, want).ptr, e) << where;
          EXPECT_EQ(ReadI32(a.block, key.offset), want) << where;
          break;
        }
        case QtxParType::U16: {
          std::uint16_t want = 0;
          ASSERT_EQ(std::from_chars(b, e, want).ptr, e) << where;
          EXPECT_EQ(ReadU16(a.block, key.offset), want) << where;
          break;
        }
        case QtxParType::E: {
          std::int32_t want = 0;
          // A bare "0" is no enumerator name, so the lookup is skipped and want stays 0: the field
          // must then hold code 0.
          if (t != "0") {
            const auto it = kUsedCodes.find(t);
            ASSERT_NE(it, kUsedCodes.end()) << where;
            want = it->second;
            enumeratorsUsed.insert(t);
            std::int32_t own = -1;
            // kUsedCodes is keyed by name alone, so it would accept a name that belongs to another
            // key's enumeration. This call looks the name up in the enumeration of the key itself.
            EXPECT_TRUE(QTX_EnumCode(key.enumeration, t, own)) << where;  // of the key's own enumeration
          }
          EXPECT_EQ(ReadI32(a.block, key.offset), want) << where;
          break;
        }
      }
    }
  }
  // kUsedCodes has 24 entries and every name inserted was found there, so 24 means that each entry
  // is used by at least one set. An entry left over after a set changes fails here.
  EXPECT_EQ(enumeratorsUsed.size(), 24u);
}

// Values whose exact stored figures the sets' descriptions give.
TEST(QtxParSetApply, SpotValues) {
  // Both helpers take the key number counted from 1, so number 7 reads kQtxParKeys[6]. Widening a
  // float to double is exact, which lets the literals below state the stored figure in full.
  const auto f = [](const Applied& a, int no) { return static_cast<double>(ReadF32(a.block, kQtxParKeys[no - 1].offset)); };
  const auto i = [](const Applied& a, int no) { return ReadI32(a.block, kQtxParKeys[no - 1].offset); };
  const Applied s05 = ApplySet(5), s17 = ApplySet(17), s18 = ApplySet(18), s36 = ApplySet(36);
  EXPECT_EQ(i(s18, 83), 5400000);  // HzCtl_Lo1LimTm
  EXPECT_EQ(i(s17, 83), 1750000);
  EXPECT_EQ(f(s05, 7), 60.035999298095703125);     // WCtlHz_Hz1
  EXPECT_EQ(f(s05, 135), 59.964000701904296875);   // WCtlLoHz_Hz1
  EXPECT_EQ(f(s05, 11), 0.337300002574920654296875);  // WCtlHz_HzGra1
  for (int s : {5, 6, 16, 17, 18}) {
    const Applied a = ApplySet(s);
    // Only set 17 enables this setting: code 1 there, code 2 in the other four. Key number 123 is
    // line index 122.
    EXPECT_EQ(i(a, 123), s == 17 ? 1 : 2) << s;  // HzCtl_PRC024EMod
    EXPECT_EQ(a.lines[122], s == 17 ? "HzCtl_PRC024EMod SWITCH_STT_ENABLE" : "HzCtl_PRC024EMod SWITCH_STT_DISABLE");
  }
  EXPECT_EQ(f(s36, 217), 60.035999298095703);    // WCtlHzLoHi_HzOv1
  EXPECT_EQ(f(s36, 223), 59.964000701904297);    // WCtlHzLoHi_HzUn1
  EXPECT_EQ(f(s36, 220), -33.333000183105469);   // WCtlHzLoHi_HzOvGra1
  EXPECT_EQ(f(s36, 258), 0.99898999929428101);   // HzCtl_CorrFac
  EXPECT_EQ(f(s36, 23), 0.0033330000005662441);  // WGraRecon
  // The double literal 60.036 is not the widened float 60.0359992..., so equality here would mean
  // that the field had not been rounded to float precision.
  EXPECT_NE(f(s36, 217), 60.036);
  EXPECT_NE(f(s36, 258), 0.99899);
  EXPECT_NE(f(s36, 23), 0.003333);
}

// On a block filled with 0xA5 a set changes its 261 fields and nothing else.
TEST(QtxParSetApply, ChangesExactlyItsFields) {
  // Marks each byte of the block that belongs to some key's field; bytes left at 0 must keep the
  // fill pattern.
  std::vector<char> inField(kBlockBytes, 0);
  for (const QtxParKey& k : kQtxParKeys)
    for (int b = 0; b < Width(k.type); ++b) inField[k.offset + b] = 1;
  for (int s = 0; s < kQtxParSetCount; ++s) {
    const Applied a = ApplySet(s);
    int changedFields = 0;
    for (const QtxParKey& k : kQtxParKeys) {
      bool changed = false;
      // One byte that differs from the fill is enough to count the field as written. A stored zero
      // counts too, as its bytes are 0x00 and not 0xA5.
      for (int b = 0; b < Width(k.type); ++b) changed |= a.block[k.offset + b] != kFill;
      changedFields += changed;
    }
    EXPECT_EQ(changedFields, 261) << kQtxParSets[s].name;
    int strayBytes = 0;
    for (std::size_t b = 0; b < kBlockBytes; ++b) strayBytes += !inField[b] && a.block[b] != kFill;
    EXPECT_EQ(strayBytes, 0) << kQtxParSets[s].name;
  }
}

TEST(QtxParSetApply, SetsEqualToDeBdewAndAu) {
  const Applied s00 = ApplySet(0), s01 = ApplySet(1), s09 = ApplySet(9), au = ApplySet(31);
  EXPECT_EQ(s00.block, s01.block);
  EXPECT_EQ(s09.block, s01.block);
  EXPECT_EQ(s00.log, s01.log);
  EXPECT_EQ(s09.log, s01.log);
  std::vector<int> differing;
  for (int k = 0; k < kQtxParKeyCount; ++k) {
    const QtxParKey& key = kQtxParKeys[k];
    const bool text = au.lines[k] != s01.lines[k];
    const bool bytes = std::memcmp(au.block.data() + key.offset, s01.block.data() + key.offset, Width(key.type)) != 0;
    // For this pair of sets, text and bytes must differ in the same keys. A setting respelled from
    // "2" to "2.0" would change the text alone and fail.
    EXPECT_EQ(text, bytes) << key.name;
    if (text) differing.push_back(k + 1);
  }
  // These are key numbers counted from 1, so the lines checked below have the indexes 39 and 248.
  EXPECT_EQ(differing, (std::vector<int>{40, 249}));
  EXPECT_EQ(au.lines[39], "DcCtl_VecLenSpt 1");
  EXPECT_EQ(au.lines[248], "AcCtl_AmpABCtlEna SWITCH_STT_ENABLE");
}

TEST(QtxParSetApply, ZeroSetWritesZeros) {
  const Applied z = ApplySet(kQtxParSetZero);
  for (int k = 0; k < kQtxParKeyCount; ++k) {
    const QtxParKey& key = kQtxParKeys[k];
    EXPECT_EQ(z.lines[k], std::string(key.name) + " 0");
    // Zeros must really be written: a skipped field would still show the fill pattern.
    for (int b = 0; b < Width(key.type); ++b) EXPECT_EQ(z.block[key.offset + b], 0) << key.name;
  }
  EXPECT_EQ(z.lines[2], "Aid_Mod 0");
  EXPECT_EQ(z.lines[91], "Frt_Mod 0");
}

// Each set writes all 261 fields, so nothing of the earlier set may remain. Sets 33 and 34 differ
// in 15 settings, which gives the second call something to overwrite.
TEST(QtxParSetApply, ALaterSetOverwritesAnEarlierOne) {
  const Applied ref = ApplySet(34);
  std::vector<unsigned char> block(kBlockBytes, kFill);
  const auto drop = [](std::string_view) {};
  QTX_StoreParSet(kQtxParSets[33], block.data(), drop);
  QTX_StoreParSet(kQtxParSets[34], block.data(), drop);
  EXPECT_EQ(block, ref.block);
}

// At each line the sink receives, the line's field already holds its value
// and the next key's field is still untouched.
TEST(QtxParSetApply, StoreThenLineKeyByKey) {
  for (int s = 0; s < kQtxParSetCount; ++s) {
    const Applied ref = ApplySet(s);
    std::vector<unsigned char> block(kBlockBytes, kFill);
    std::vector<std::string> faults;
    int k = 0;
    std::size_t pos = 0;
    // The sink runs while the set is being stored and looks at the block as it stands at that
    // moment. Faults are collected and reported after the call, with the name of the set.
    QTX_StoreParSet(kQtxParSets[s], block.data(), [&](std::string_view line) {
      // Without this return, a surplus line would index ref.lines and kQtxParKeys past their ends.
      if (k >= kQtxParKeyCount) {
        faults.push_back("too many lines");
        return;
      }
      const std::string expect = ref.lines[k] + "\n";
      if (line != expect) faults.push_back("unexpected line: " + std::string(line));
      pos += line.size();
      const QtxParKey& key = kQtxParKeys[k];
      if (std::memcmp(block.data() + key.offset, ref.block.data() + key.offset, Width(key.type)) != 0)
        faults.push_back("not yet stored at its line: " + std::string(key.name));
      // The last key has no successor, so for it only its own field is checked.
      if (k + 1 < kQtxParKeyCount) {
        const QtxParKey& next = kQtxParKeys[k + 1];
        for (int b = 0; b < Width(next.type); ++b)
          if (block[next.offset + b] != kFill) faults.push_back("stored before the previous line: " + std::string(next.name));
      }
      ++k;
    });
    // Catches a run that ends early, which the checks inside the sink cannot notice.
    EXPECT_EQ(k, 261) << kQtxParSets[s].name;
    EXPECT_EQ(pos, ref.log.size()) << kQtxParSets[s].name;
    for (const std::string& fault : faults) ADD_FAILURE() << kQtxParSets[s].name << ": " << fault;
  }
}

}  // namespace
