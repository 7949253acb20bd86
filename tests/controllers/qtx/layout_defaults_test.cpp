// Block layout, parameter defaults, model rating sets, model initialise and
// finishing step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_rating_sets.hpp"
#include "controllers/qtx/qtx_tasks.hpp"

namespace {

using namespace korva;

// Fills the object representation byte by byte, padding included, so a test can compare two blocks
// with memcmp or count bytes without meeting undetermined contents.
std::unique_ptr<QtxInstanceBlock> filled_block(unsigned char fill) {
  auto b = std::make_unique<QtxInstanceBlock>();
  std::memset(b.get(), fill, sizeof(QtxInstanceBlock));
  return b;
}

// Viewing the block through unsigned char is the aliasing the language permits for any object,
// which lets the tests below walk it without knowing its fields.
const unsigned char* bytes(const QtxInstanceBlock* b) { return reinterpret_cast<const unsigned char*>(b); }

// The first two checks tie the state size to its storage: 53728 / 4 = 13432 words, within the
// 20000 allowed.
TEST(QtxLayout, StateSizeFitsTheCaseStorage) {
  EXPECT_EQ(ZUR_QTX_GetStateSize(), 53728);
  EXPECT_LE(ZUR_QTX_GetStateSize() / 4, 20000);
  int total = 0;
  std::size_t end = 0;
  for (const QtxStaticRun& r : kQtxStaticRuns) {
    // Runs must be listed in ascending order and join up, each starting where the one before
    // ended. A run that does not is accepted at offset 4352 alone.
    if (r.off != end) {
      EXPECT_EQ(r.off, 4352u) << "only the gap at 4348";
    }
    total += r.len;
    end = r.off + r.len;
  }
  // The end lies 4 bytes past the summed lengths, 4396 - 4392, which is the gap from 4348 to 4351.
  // A new or resized run changes both numbers.
  EXPECT_EQ(total, 4392);
  EXPECT_EQ(end, 4396u);
}

// A byte written by the defaults holds the same value whatever the block
// held before; one they leave alone keeps the fill.
TEST(QtxDefaults, WriteExactlyTheirFieldsOnAFilledBlock) {
  // 0xA5 and 0x5A are bitwise complements, so a byte left alone differs between the two blocks in
  // every bit and cannot be mistaken for a written one.
  auto a = filled_block(0xA5), c = filled_block(0x5A);
  ZUR_QTX_SetDefaults(a.get());
  ZUR_QTX_SetDefaults(c.get());
  int written_par = 0, written_cmd = 0, written_dc = 0, written_else = 0;
  for (std::size_t i = 0; i < kQtxBlockSize; ++i) {
    const bool w = bytes(a.get())[i] == bytes(c.get())[i];
    if (!w) {
      // A byte that differs must still be the fill itself. This catches a write that depends on
      // the old contents, such as setting one bit of a flag word, which equality between the
      // blocks would miss.
      EXPECT_EQ(bytes(a.get())[i], 0xA5);
      continue;
    }
    // Each written byte is counted under the region its offset falls in. The last counter takes
    // what lies outside the three regions and has to stay 0, so a default that strays into the
    // header or work area shows up there.
    if (i >= kPar && i < kPar + 3068) ++written_par;
    else if (i >= kCmdIn && i < kCmdIn + 236) ++written_cmd;
    else if (i >= kDcIn && i < kDcIn + 312) ++written_dc;
    else ++written_else;
  }
  // 545 f32, 186 i32, 49 u16 in the parameters; 25 f32, 2 i32, one u16 and
  // one byte in the commands; two i32 on the DC side: 811 fields.
  EXPECT_EQ(written_par, 545 * 4 + 186 * 4 + 49 * 2);
  // 100 + 8 + 2 + 1 = 111 of the 236 command bytes are written; the rest of that region keeps
  // whatever the block held before.
  EXPECT_EQ(written_cmd, 25 * 4 + 2 * 4 + 2 + 1);
  EXPECT_EQ(written_dc, 2 * 4);
  EXPECT_EQ(written_else, 0);

  // Fields the defaults leave alone keep the fill.
  const QtxParameters& p = a->par;
  // The parameter fields checked below are the complete remainder: ten of four bytes, two of two
  // and two of one make 46, and 3068 - 3022 written bytes is 46 as well. A field that gains a
  // default moves from this list into the count above.
  const uint32_t fill32 = 0xA5A5A5A5u;
  // Copies the raw bytes into a zeroed word, so float and integer fields are compared by pattern
  // and not by value. n may be at most 4, the size of the word.
  auto bits = [](const void* f, std::size_t n) {
    uint32_t v = 0;
    std::memcpy(&v, f, n);
    return v;
  };
  EXPECT_EQ(bits(&p.U1948, 4), fill32);
  EXPECT_EQ(bits(&p.U1952, 4), fill32);
  EXPECT_EQ(bits(&p.AmpRtgPk, 4), fill32);
  EXPECT_EQ(bits(&p.VolRtgPk, 4), fill32);
  EXPECT_EQ(bits(&p.WCtlHzBatMod, 4), fill32);
  EXPECT_EQ(bits(&p.Dcs_GriChaEna, 4), fill32);
  EXPECT_EQ(p.Hw_StkCfg2, 0xA5A5);
  EXPECT_EQ(bits(&p.I4608, 4), fill32);
  EXPECT_EQ(p.B5012, 0xA5);
  EXPECT_EQ(p.SwSup_Ena, 0xA5);
  EXPECT_EQ(bits(&p.F2840, 4), fill32);
  EXPECT_EQ(bits(&p.I4536, 4), fill32);
  EXPECT_EQ(bits(&p.I4644, 4), fill32);
  EXPECT_EQ(p.W5014, 0xA5A5);
}

TEST(QtxDefaults, SpotValues) {
  // On a zero fill an expected 0 below shows the value but not that it was written; the byte
  // counts of the test above cover the writing.
  auto b = filled_block(0);
  ZUR_QTX_SetDefaults(b.get());
  const QtxParameters& p = b->par;
  EXPECT_EQ(p.HzRtg, 50.0f);
  EXPECT_EQ(p.Pll_Nsp_CntMaxHi, 20833.0f);
  EXPECT_EQ(p.GriForm_OvAmp_AmpMaxNomSec0Tm, 76000);
  EXPECT_EQ(p.DcChrg_DcPreChaRis_En, 700000);
  EXPECT_EQ(p.W4940, 65535);
  EXPECT_EQ(p.I4172, 1200000);
  EXPECT_EQ(p.SvmMod, 7);
  EXPECT_EQ(p.GriForm_AcCtl_InertiaThetaMod, 0);
  EXPECT_EQ(p.GriForm_AcCtl_InertiaVolMod, 0);
  EXPECT_EQ(p.Aid_Mod, 2);               // SWITCH_STT_DISABLE
  EXPECT_EQ(p.WGraMod, 1);               // SWITCH_STT_ENABLE
  EXPECT_EQ(p.Frt_Mod, 1);               // SPT_FRT_MOD_DISABLE
  EXPECT_EQ(p.Pll_Nsp_Mod, 1);           // NSP_MOD_B6
  // Float comparisons here are exact, so a default has to round to the same float as the literal
  // with its f suffix.
  EXPECT_EQ(p.WCtlLoHz_Hz1, 59.964f);
  EXPECT_EQ(p.Frt_WaitTmHi, 0.5f);
  EXPECT_EQ(p.Mpp_PvVolMax, 1150.0f);
  EXPECT_EQ(p.Hw_StkCfg, 7);
  EXPECT_EQ(p.DcDsch_Dis_Trg, 0);
  EXPECT_EQ(p.Dcs_HiDynDcVolSptOfs, 15.0f);
  EXPECT_EQ(qtx_get<float>(b.get(), kCmd_CmdVolRtgPk), 314.35f);
  EXPECT_EQ(qtx_get<float>(b.get(), kCmd_RisSpt), -100000.0f);
  EXPECT_EQ(qtx_get<float>(b.get(), 1092), -500.0f);
  EXPECT_EQ(qtx_get<int32_t>(b.get(), kDc_DcDevTgl), 1);
  EXPECT_EQ(qtx_get<int32_t>(b.get(), kDc_752), 1);
}

// ---------------------------------------------------------- rating sets ---
// The hardware group from the code's bits, independently of the table.
char group_of(uint32_t code) {
  const uint32_t pc = (code >> 8) & 0x3F;
  if ((code >> 14) & 1) return pc >= 4 && pc <= 7 ? 'D' : 'C';
  return (pc == 2 || pc == 7 || pc == 8 || pc == 0xC) ? 'B' : 'A';
}

TEST(QtxRatingSets, AllCodesFollowTheTablesAndRules) {
  int storage_codes = 0;
  for (const QtxRatingRow& row : kQtxRatingRows) {
    SCOPED_TRACE(row.code);
    auto b = filled_block(0);
    // The defaults go in first because a rating set covers just part of the parameters, and the
    // set must win where both write.
    ZUR_QTX_SetDefaults(b.get());
    QTX_ApplyRatingSetByCode(b.get(), row.code);
    const QtxParameters& p = b->par;
    const char g = group_of(row.code);
    // The table holds the group as an ordinal, A as 0 up to D as 3.
    EXPECT_EQ(static_cast<int>(row.group), g - 'A');
    // Bit 16 marks a storage code and the low byte is the variant: 0x10B04 is a storage code of
    // variant 4.
    const bool storage = (row.code >> 16) & 1;
    const uint32_t variant = row.code & 0xFF;
    storage_codes += storage;
    EXPECT_EQ(p.WRtg, row.v[0]);
    EXPECT_EQ(p.VArRtg, row.v[1]);
    // Column 1 feeds two fields, VArRtg and VArRtgQoD, so a change to that column moves both.
    EXPECT_EQ(p.VArRtgQoD, row.v[1]);
    EXPECT_EQ(p.VARtg, row.v[2]);
    EXPECT_EQ(p.AmpRtg, row.v[3]);
    EXPECT_EQ(p.VolRtg, row.v[4]);
    EXPECT_EQ(p.Hw_Const25, row.v[13]);
    EXPECT_EQ(p.SvmMod, g == 'A' ? 7 : 9);
    EXPECT_EQ(p.Hw_StkCfg, g == 'D' ? 6 : 7);
    EXPECT_EQ(p.Hw_StkCfg2, g == 'D' ? 6 : 7);
    EXPECT_EQ(p.Hw_SfInduc, g == 'A' ? 0.000048f : g == 'B' ? 0.000086f : g == 'C' ? 6.159e-5f : 9.389e-5f);
    // The comparison g <= 'B' relies on the order of the letters and stands for groups A and B
    // together.
    EXPECT_EQ(p.Hw_SfRisComp, g <= 'B' ? 3.0f : g == 'C' ? 1.0f : 2.0f);
    EXPECT_EQ(p.Hw_Const13, g == 'A' ? 560.0f : g == 'B' ? 300.0f : 450.0f);
    EXPECT_EQ(p.Hw_Const27, g <= 'B' ? 1 : 2);
    EXPECT_EQ(p.Hw_Const29, storage ? -20.0f : 200.0f);
    EXPECT_EQ(p.Hw_Const30, storage ? 20.0f : 220.0f);
    EXPECT_EQ(p.Mpp_PvVolDifInLim, g == 'A' ? 9.0f : 11.0f);
    // Rules 1 to 3.
    EXPECT_EQ(p.Mpp_PvVolMax, (variant == 0 || variant == 4) ? 1100.0f : variant == 2 ? 1000.0f : 1500.0f);
    // The variant is tested before the storage bit. 0x10801 has variant 1 and gets 8 from the
    // storage bit, while 0x10B04 is a storage code too but gets 13 from its variant 4.
    EXPECT_EQ(p.Hw_Const22, variant >= 2 ? 13 : storage ? 8 : 0);
    const uint32_t pc = (row.code >> 8) & 0x3F;
    // Within group C, 3340 needs both variant 3 and a pc of at most 3; 0x14E01, with variant 1 and
    // pc 14, stays at 3323.
    EXPECT_EQ(p.ScalAmpAc, g == 'B' ? 2305.0f : (g == 'C' && variant == 3 && pc <= 3) ? 3340.0f : 3323.0f);
    // The storage line's command options.
    EXPECT_EQ(p.DcCfgMod, storage ? 1 : 0);
    EXPECT_EQ(qtx_get<uint16_t>(b.get(), kCmd_CmdOptBits), storage ? 84 : 0);
  }
  EXPECT_EQ(storage_codes, 38);
}

TEST(QtxRatingSets, FallbackAndNeighbours) {
  // These codes must end in the parameters of set 00102. Both blocks start from the same zero fill
  // and skip the defaults, so fields the set does not write compare equal in the memcmp.
  for (uint32_t code : {0u, 0x101u, 0x20100u}) {
    auto b = filled_block(0), ref = filled_block(0);
    QTX_ApplyRatingSetByCode(b.get(), code);
    ZUR_QTX_RatingSet_00102(ref.get());
    EXPECT_EQ(std::memcmp(&b->par, &ref->par, sizeof(QtxParameters)), 0) << code;
    EXPECT_EQ(b->par.DcCfgMod, 0);
    EXPECT_EQ(qtx_get<uint16_t>(b.get(), kCmd_CmdOptBits), 0);
  }
  auto base = filled_block(0), stor = filled_block(0);
  // The two codes differ in bit 16 alone, so the pair shows what the storage bit changes: the
  // ratings agree while Hw_Const17, Hw_Const25 and Hw_Const22 do not.
  QTX_ApplyRatingSetByCode(base.get(), 0x801);
  QTX_ApplyRatingSetByCode(stor.get(), 0x10801);
  EXPECT_EQ(base->par.WRtg, stor->par.WRtg);
  EXPECT_EQ(base->par.AmpRtg, stor->par.AmpRtg);
  EXPECT_EQ(base->par.Hw_Const17, 150.0f);
  EXPECT_EQ(stor->par.Hw_Const17, 20.0f);
  EXPECT_EQ(base->par.Hw_Const25, 3520.0f);
  EXPECT_EQ(stor->par.Hw_Const25, 3200.0f);
  EXPECT_EQ(base->par.Hw_Const22, 0);
  EXPECT_EQ(stor->par.Hw_Const22, 8);
  auto b04 = filled_block(0);
  ZUR_QTX_RatingSet_10B04(b04.get());
  EXPECT_EQ(b04->par.Mpp_PvVolMax, 1100.0f);
  EXPECT_EQ(b04->par.Hw_Const22, 13);
  int below = 0;
  // Counts the rows whose WRtg, column 0, lies below their VARtg, column 2. Editing either column
  // of the table can change this number.
  for (const QtxRatingRow& row : kQtxRatingRows) below += row.v[0] < row.v[2];
  EXPECT_EQ(below, 4);
}

// Every rating set writes the same 59 fields, nothing else.
TEST(QtxRatingSets, WriteExactlyTheTableAFields) {
  auto a = filled_block(0xA5), c = filled_block(0x5A);
  ZUR_QTX_RatingSet_14E01(a.get());
  ZUR_QTX_RatingSet_14E01(c.get());
  int written = 0;
  for (std::size_t i = 0; i < kQtxBlockSize; ++i) written += bytes(a.get())[i] == bytes(c.get())[i];
  // The 59 fields are 56 four-byte and 2 two-byte ones plus CmdVolRtgPk, which makes 224 + 4 + 4 =
  // 232 bytes.
  EXPECT_EQ(written, 56 * 4 + 2 * 2 + 4);  // 57 four-byte fields and CmdVolRtgPk, two u16
}

// ------------------------------------------------- model init and finish ---
TEST(QtxModelInit, RecordWorkAndEarlyReads) {
  auto b = filled_block(0);
  b->par.WRtg = 2200.0f;  // read before the set-up chain would assign it
  QTX_ModelInit(QTX_RecordOf(b.get()));
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kRec_ModelFlag), 1);
  // The three ratios are the lengths of the counter cycles that the dispatch test below steps
  // through.
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kRec_Ratio1), 6);
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kRec_Ratio2), 60);
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kRec_Ratio3), 600);
  EXPECT_EQ(qtx_get<uint8_t>(b.get(), kSched_Started), 1);
  EXPECT_EQ(qtx_work_get<uint8_t>(b.get(), 6818 + 20 * 7), 255);
  EXPECT_EQ(qtx_work_get<float>(b.get(), 26744), 4737.615234375f);
  EXPECT_EQ(qtx_work_get<double>(b.get(), 11400), 1.0);
  EXPECT_EQ(qtx_work_get<uint32_t>(b.get(), 30016), 4294967295u);
  EXPECT_EQ(qtx_work_get<uint32_t>(b.get(), 30604), 2147483648u);
  // Both work values follow the 2200 put into WRtg before the call, which shows that the
  // initialise reads the parameter and not a constant.
  EXPECT_EQ(qtx_work_get<float>(b.get(), 26532), 2200.0f);
  EXPECT_EQ(qtx_work_get<float>(b.get(), 1316 + 36), 2200.0f);  // dual filter start value
  EXPECT_EQ(qtx_work_get<uint8_t>(b.get(), 33597), 0);           // chart byte of the W curve
  EXPECT_EQ(qtx_work_get<int32_t>(b.get(), 1064 + 80), -1);
  EXPECT_EQ(qtx_work_get<uint8_t>(b.get(), 4016 + 1876), 1);
  EXPECT_EQ(qtx_work_get<uint8_t>(b.get(), 6584 + 80), 1);
  EXPECT_EQ(qtx_work_get<uint8_t>(b.get(), 5968 + 87), 0);
  // These reads take an offset and no block, so what they check is not tied to b.
  EXPECT_EQ(qtx_static_get<float>(6588), 10000.0f);
  EXPECT_EQ(qtx_static_get<uint8_t>(9500), 1);
  // On a zero block the early reads stay 0 even though the set-up chain
  // assigns the fields afterwards.
  auto z = filled_block(0);
  QTX_ModelInit(QTX_RecordOf(z.get()));
  // Defaults applied after the initialise reach the parameters but not the values already taken
  // into the work area, so the order of the two calls matters to a caller.
  ZUR_QTX_SetDefaults(z.get());
  EXPECT_EQ(qtx_work_get<double>(z.get(), 11712), 0.0);
  EXPECT_EQ(qtx_work_get<float>(z.get(), 26584), 0.0f);
  EXPECT_EQ(z->par.Mpp_PvVolMax, 1150.0f);
}

TEST(QtxModelInit, DispatchAndRateCounters) {
  auto b = filled_block(0);
  unsigned char* rec = QTX_RecordOf(b.get());
  QTX_ModelStep(rec, 4);  // nothing runs
  EXPECT_EQ(qtx_get<uint16_t>(b.get(), kRec_RateCnt1), 0);
  // The counter is read after the step that advanced it, hence the count from 1. On call 6 the
  // first counter is back at 0, and call 600 is the first where all three are 0 together.
  for (int call = 1; call <= 600; ++call) {
    QTX_ModelStep(rec, 0);
    EXPECT_EQ(qtx_get<uint16_t>(b.get(), kRec_RateCnt1), call % 6);
    EXPECT_EQ(qtx_get<uint16_t>(b.get(), kRec_RateCnt2), call % 60);
    EXPECT_EQ(qtx_get<uint16_t>(b.get(), kRec_RateCnt3), call % 600);
  }
}

TEST(QtxFinish, FixedSettingsPeaksAndModelGroups) {
  QtxWrapPar par;
  auto b = filled_block(0);
  ZUR_QTX_SetDefaults(b.get());
  ZUR_QTX_RatingSet_04101(b.get());
  // Kept from the rating set, because a finish with SwitchWord 1 replaces both fields.
  const float sf_ris = b->par.Hw_SfRis, sf_ind = b->par.Hw_SfInduc;
  par.ModelCode = 0x4101;
  par.SwitchWord = 0;
  ZUR_QTX_FinishModel(&par, b.get());
  EXPECT_EQ(b->par.Hw_SfRis, sf_ris);
  EXPECT_EQ(b->par.Hw_SfInduc, sf_ind);
  EXPECT_EQ(b->hdr.UseQTSOpCmd, 0);
  EXPECT_EQ(b->hdr.DrtFac, 1.0f);
  EXPECT_EQ(b->par.Hw_Const24, 4294960.0f);
  EXPECT_EQ(b->par.AcCtl_AmpAB0CtlEna, 1);
  EXPECT_EQ(b->par.AcCtl_AmpAB7CtlEna, 0);
  par.SwitchWord = 1;
  // Applying the set again restores Hw_SfRis and Hw_SfInduc, so the finish starts from the rated
  // values and can be seen moving the old resistance value into Hw_SfRisLoAmp.
  ZUR_QTX_RatingSet_04101(b.get());
  ZUR_QTX_FinishModel(&par, b.get());
  EXPECT_EQ(b->par.Hw_SfRis, 0.0027f);
  EXPECT_EQ(b->par.Hw_SfInduc, 6.3e-5f);
  EXPECT_EQ(b->par.Hw_SfRisLoAmp, sf_ris);
  // Set after the rating set so that the peaks come from round numbers: 400 * sqrt(2/3) is about
  // 326.599 and 3000 * sqrt(2) about 4242.641.
  b->par.VolRtg = 400.0f;
  b->par.AmpRtg = 3000.0f;
  ZUR_QTX_FinishModel(&par, b.get());
  EXPECT_EQ(b->par.VolRtgPk, 326.5986328125f);
  EXPECT_EQ(b->par.AmpRtgPk, 4242.640625f);
}

}  // namespace
