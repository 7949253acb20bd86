// Finishing step of the set-up chain: settings fixed for every model and
// grid code, the rated peaks, and the hardware constants by model group.
#include <cmath>
#include <initializer_list>

#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

namespace {

bool in_list(uint32_t code, std::initializer_list<uint32_t> list) {
  for (uint32_t c : list) {
    if (c == code) return true;
  }
  return false;
}

}  // namespace

// Runs last in setup_chain, after the defaults, the rating set and the grid code set, so a value
// written here replaces theirs, while the ratings it reads must already be in place. The kSt_
// values go into the block, not the live statics image; a later ZUR_QTX_RestoreGlobals carries
// them over.
void ZUR_QTX_FinishModel(const QtxWrapPar* par, QtxInstanceBlock* b) {
  QtxParameters& p = b->par;
  b->hdr.UseQTSOpCmd = 0;
  p.SwSup_Ena = 3;
  qtx_put<uint32_t>(b, kSt_6320, 0);
  qtx_put<uint32_t>(b, kSt_6324, 1000);
  qtx_put<uint16_t>(b, kSt_6378, 2);
  qtx_put<uint16_t>(b, kSt_6452, 10);
  qtx_put<float>(b, kSt_5880, 1.0f);
  p.Hw_Const04 = 1000.0f;
  p.WGraStr = 1000.0f;
  // The factor sqrt(2/3) turns a line-to-line RMS voltage into a phase peak: 400 gives about
  // 326.6. The current below needs only sqrt(2): 100 gives about 141.4.
  p.VolRtgPk = std::sqrt(0.6666667f) * p.VolRtg;
  p.AmpRtgPk = std::sqrt(2.0f) * p.AmpRtg;
  p.PhsAngDlTm_HALDO = 0.1f;
  qtx_put<float>(b, kSt_GriForm_AcCtl_PhsAngDlTm, 0.26f);
  p.Hw_Const15 = 0.0f;
  p.I4532 = 1;
  p.B5012 = 7;
  qtx_put<uint16_t>(b, kCmd_1160, 0);
  p.Hw_Const23 = 0.0f;
  p.GriErrTm = 0;
  qtx_put<uint16_t>(b, kCmd_942, 1);
  // Unscaled ratings, matching the DrtFac of 1 set below; read_config writes both again,
  // multiplied by DrtFac.
  qtx_put<float>(b, kCmd_1012, p.VARtg);
  qtx_put<float>(b, kCmd_1016, p.AmpRtg);
  qtx_put<float>(b, kCmd_BatCtl_DcVolDynMax, 1450.0f);
  qtx_put<float>(b, kCmd_BatCtl_DcVolDynMin, 650.0f);
  qtx_put<float>(b, kCmd_BatCtl_DcAmpDynMax, 10000.0f);
  qtx_put<float>(b, kCmd_BatCtl_DcAmpDynMin, -10000.0f);
  p.Dcs_GriChaCtlFac = 0.93f;
  p.ExtInSupvMod = 0;
  p.Pll_Nsp_Mod = 0;
  p.I4608 = 1;
  qtx_put<uint8_t>(b, kDc_760, 0);
  qtx_put<float>(b, kSt_6000, 0.2f);
  qtx_put<uint16_t>(b, kSt_6384, 0);
  p.AcCtl_VolCtlLim = 300.0f;
  p.Hw_Const24 = 4294960.0f;
  // Must stay ahead of the model groups below: it keeps the Hw_SfRis from before they replace it.
  p.Hw_SfRisLoAmp = p.Hw_SfRis;
  p.WSptMaxMinGraMod = 2;
  p.WGraRecon = 10.0f;
  // setup_chain copies both ramps into the block header once this function returns.
  qtx_put<float>(b, kCmd_WGra, 1.0f);
  qtx_put<float>(b, kCmd_VArGra, 1.0f);
  b->hdr.DrtFac = 1.0f;
  b->hdr.VArExlSpt_RefMod = 0;

  // With another SwitchWord, or a code in none of the lists, both constants keep their earlier
  // values. Code 0x4401 with SwitchWord 1 gets 0.004 and 9.45e-5.
  if (par->SwitchWord == 1) {
    const uint32_t c = par->ModelCode;
    if (in_list(c, {0x201, 0x203, 0x701, 0x703, 0x801, 0x10201, 0x10203, 0x10701, 0x10703, 0x10801})) {
      p.Hw_SfRis = 0.001f;
      p.Hw_SfInduc = 8.8e-5f;
    } else if (in_list(c, {0x4001, 0x4003, 0x4101, 0x4103, 0x4201, 0x4203, 0x4301, 0x4303, 0x14001, 0x14003,
                           0x14101, 0x14103, 0x14201, 0x14203, 0x14301, 0x14303, 0x14E01, 0x14E03, 0x14F01,
                           0x14F03, 0x15001, 0x15003, 0x15101, 0x15103})) {
      p.Hw_SfRis = 0.0027f;
      p.Hw_SfInduc = 6.3e-5f;
    } else if (in_list(c, {0x4401, 0x4403, 0x4501, 0x4503, 0x4601, 0x4603, 0x4701, 0x4703, 0x14401, 0x14403,
                           0x14501, 0x14503, 0x14601, 0x14603, 0x14701, 0x14703})) {
      p.Hw_SfRis = 0.004f;
      p.Hw_SfInduc = 9.45e-5f;
    }
  }

  p.AcCtl_AmpAB0CtlEna = 1;
  p.AcCtl_AmpAB2CtlEna = 0;
  p.AcCtl_AmpAB4CtlEna = 0;
  p.AcCtl_AmpAB5CtlEna = 0;
  p.AcCtl_AmpAB7CtlEna = 0;
}

}  // namespace korva
