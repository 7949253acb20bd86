// Signal mapping of the QTX wrapper: command word, fixed-point inputs,
// setpoints, the start-up hold, and the outputs and monitor values.
#include <cmath>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"

namespace korva {

// Converts a scaled value to a 16-bit count. The NaN and limit tests come before the cast because
// converting NaN or an out-of-range double to int16_t is undefined. The range is symmetric, so
// -32768 is not produced: 40000.0 gives 32767, -1.7 gives -1 and NaN gives -32767.
int16_t QTX_Quant(double v) {
  if (std::isnan(v)) return -32767;
  if (v >= 32767.0) return 32767;
  if (v <= -32767.0) return -32767;
  return static_cast<int16_t>(v);  // inside the limits: the conversion truncates toward zero
}

namespace {

// The bridge rule: divisor and which of the three bridges get the share.
struct BridgeShare {
  // A bridge whose flag is set gets the total divided by d; the others get a count of 0.
  double d;
  bool on[3];
};

// The divisor has to match the number of set flags, otherwise the shares no longer add up to the
// input. A current of 300 gives 150, 0, 150 for code 6, 300, 0, 0 for code 1, and 100 each for
// every other code.
BridgeShare bridge_share(uint16_t stk_cfg) {
  if (stk_cfg == 6) return {2.0, {true, false, true}};
  if (stk_cfg == 1) return {1.0, {true, false, false}};
  return {3.0, {true, true, true}};
}

// sqrt(2/3) as the model computes it: the root of the float 0.6666667.
const float kSqrt2of3f = std::sqrt(0.6666667f);

}  // namespace

// Derives the model command from the control mode, the run enable and the operating state that the
// block holds at this moment, then sets the option bits. Several modes also write side fields,
// which keep their last value when another mode does not touch them.
void QTX_CommandMapping(const QtxWrapIn* in, QtxInstanceBlock* b) {
  qtx_put<uint16_t>(b, kCmd_936, 1);
  qtx_put<uint16_t>(b, kCmd_938, 1);
  qtx_put<uint32_t>(b, kDc_DcDc_SysDcOk, 1);
  qtx_put<uint8_t>(b, kCmd_ModelFlag, in->ModelFlag);

  const int32_t op_state = qtx_get<int32_t>(b, kCtl_OpState);
  // Just the low 16 bits select a case, so 65917 (65536 + 381) acts like 381.
  const uint16_t code = static_cast<uint16_t>(static_cast<uint32_t>(in->CmdCode) & 0xFFFFu);
  // Starting from the stored command lets a code that is not listed in mode 13 leave the command
  // unchanged.
  int32_t cmd = qtx_get<int32_t>(b, kCmd_ModelCmd);
  // Command 1 overrides the control mode here, and none of the side fields written by the switch
  // are touched.
  if (op_state < 2 || in->RunEna == 0) {
    cmd = 1;
  } else {
    switch (b->hdr.InvCtlMod) {
      case 1: cmd = b->hdr.QoDMod == 1 ? 4 : 3; break;
      case 2: cmd = 2; break;
      case 4: cmd = 5; break;
      case 5: cmd = 11; break;
      case 6: cmd = 8; break;
      case 7:
        cmd = 9;
        qtx_put<int32_t>(b, kPar_4548, 4);
        break;
      case 8:
        cmd = 10;
        qtx_put<int32_t>(b, kPar_4548, 4);
        break;
      case 11: {
        cmd = 15;
        // The code acts as two flags: 1 sets the first word, 2 the second, 3 both, and any other
        // code clears both.
        const uint16_t a = (code == 1 || code == 3) ? 1 : 0;
        const uint16_t c = (code == 2 || code == 3) ? 1 : 0;
        qtx_put<uint16_t>(b, kPar_4958, a);
        qtx_put<uint16_t>(b, kPar_4960, c);
        break;
      }
      case 12: cmd = 16; break;
      case 13:
        if (b->hdr.UseQTSOpCmd != 0) {
          switch (code) {
            case 381: cmd = 1; qtx_put<uint16_t>(b, kCmd_1156, 0); break;
            // This code leaves the qualifier kCmd_CmdQual as it was, whereas the other codes that
            // lead to 17 or 18 set it along with the command.
            case 21415: cmd = 17; qtx_put<uint16_t>(b, kCmd_1156, 1); break;
            case 21416: cmd = 17; qtx_put<int32_t>(b, kCmd_CmdQual, 0); qtx_put<uint16_t>(b, kCmd_1156, 0); break;
            case 21417: cmd = 17; qtx_put<int32_t>(b, kCmd_CmdQual, 2); qtx_put<uint16_t>(b, kCmd_1156, 0); break;
            case 21418: cmd = 17; qtx_put<int32_t>(b, kCmd_CmdQual, 1); qtx_put<uint16_t>(b, kCmd_1156, 0); break;
            case 21521: cmd = 18; qtx_put<int32_t>(b, kCmd_CmdQual, 0); qtx_put<uint16_t>(b, kCmd_1156, 0); break;
            default: break;  // the model command stays as it was
          }
        } else {
          // Without operating-command codes, GriForm_Mod alone decides between 18 and 17, and
          // kCmd_1156 is not written.
          cmd = b->hdr.GriForm_Mod == 1 ? 18 : 17;
          qtx_put<int32_t>(b, kCmd_CmdQual, 0);
        }
        break;
      default: cmd = 3; break;
    }
  }
  qtx_put<int32_t>(b, kCmd_ModelCmd, cmd);

  // Read, modify and write, so that bits not named here survive. Bits 0 and 1 exclude each other,
  // which is why setting one clears the other. From 0 the result is 21 for mode 1, 22 for mode 2
  // and 20 for anything else.
  uint16_t opt = qtx_get<uint16_t>(b, kCmd_CmdOptBits);
  opt = static_cast<uint16_t>(opt | 4u | 16u);
  if (b->hdr.Bsc_InvStrMod == 1) {
    opt = static_cast<uint16_t>((opt | 1u) & ~2u);
  } else if (b->hdr.Bsc_InvStrMod == 2) {
    opt = static_cast<uint16_t>((opt | 2u) & ~1u);
  } else {
    opt = static_cast<uint16_t>(opt & ~3u);
  }
  qtx_put<uint16_t>(b, kCmd_CmdOptBits, opt);
}

void QTX_InputMapping(const QtxWrapIn* in, const QtxWrapPar* par, QtxInstanceBlock* b) {
  // A reference into the block, not a copy: the start-up hold further down changes the block's own
  // parameters through it.
  QtxParameters& p = b->par;
  const double s_vol = p.ScalVolAc, s_amp = p.ScalAmpAc, s_meas = p.ScalMeasIn;
  const double s_dcin = p.ScalDcIn, s_stk = p.ScalDcStk;
  const BridgeShare br = bridge_share(p.Hw_StkCfg);

  for (int k = 0; k < 3; ++k) {
    // An input equal to the scale gives the full 32767 counts, and half the scale gives 16383
    // after truncation. The offset advances by 2 because each count occupies two bytes.
    qtx_put<int16_t>(b, kMeas_Vol1 + 2 * k, QTX_Quant(in->Vol1[k] / s_vol * 32767.0));
  }
  static constexpr std::size_t kAmp[3] = {kMeas_AmpB1, kMeas_AmpB2, kMeas_AmpB3};
  static constexpr std::size_t kMeasW[3] = {kMeas_MeasB1, kMeas_MeasB2, kMeas_MeasB3};
  for (int bridge = 0; bridge < 3; ++bridge) {
    for (int k = 0; k < 3; ++k) {
      // Currents use 25598 counts for the scale value, which leaves headroom: the count saturates
      // at about 1.28 times ScalAmpAc instead of at the scale itself. The input is divided among
      // the active bridges first.
      const int16_t q = br.on[bridge] ? QTX_Quant(in->Amp[k] / br.d / s_amp * 25598.0) : int16_t(0);
      qtx_put<int16_t>(b, kAmp[bridge] + 2 * k, q);
    }
  }

  // Latch hold: the flag keeps the latch word on for 60 calls.
  if (in->Latch != 0) {
    // Reloaded on every call with the flag set, so the hold runs from the last such call: that
    // call and the 59 after it report 1, and the next reports 0.
    b->hdr.LatchHold = 60;
  } else {
    b->hdr.LatchHold -= 1;
  }
  if (b->hdr.LatchHold > 0) {
    qtx_put<uint16_t>(b, kMeas_Latch, 1);
  } else {
    // Puts the counter back to 0, since the decrement above would otherwise move it further down
    // on every idle call.
    b->hdr.LatchHold = 0;
    qtx_put<uint16_t>(b, kMeas_Latch, 0);
  }

  for (int k = 0; k < 3; ++k) {
    const int16_t q = QTX_Quant(in->Vol2[k] / s_vol * 32767.0);
    qtx_put<int16_t>(b, kMeas_Vol2 + 2 * k, q);
    qtx_put<int16_t>(b, kMeas_Vol2Copy + 2 * k, q);
  }
  qtx_put<int16_t>(b, kDc_In, QTX_Quant(in->DcIn / s_dcin * 32767.0));
  qtx_put<int16_t>(b, kDc_568, 0);
  for (int bridge = 0; bridge < 3; ++bridge) {
    // The same sharing rule as for the currents: with three bridges an input equal to the scale
    // gives 10922 counts on each.
    const int16_t q = br.on[bridge] ? QTX_Quant(in->DcStk / s_stk * 32767.0 / br.d) : int16_t(0);
    qtx_put<int16_t>(b, kDc_Stk + 2 * bridge, q);
  }
  const int16_t qm = QTX_Quant(in->MeasIn / s_meas * 32767.0);
  // This value is neither divided nor gated by the bridge selection, so all three words carry the
  // same count.
  for (int bridge = 0; bridge < 3; ++bridge) qtx_put<int16_t>(b, kMeasW[bridge], qm);

  // The caller supplies no input for these bytes or for the PWM words below. They are copied from
  // other fields of the block and show whatever was last written there.
  for (int k = 0; k < 3; ++k) qtx_put<uint8_t>(b, kDc_Sta + k, qtx_get<uint8_t>(b, kSta_868 + k));
  qtx_put<uint8_t>(b, kDc_Sta883, qtx_get<uint8_t>(b, kSta_883));
  qtx_put<uint8_t>(b, kDc_DcDevOn, 1);
  qtx_put<uint8_t>(b, kDc_DcDevIdle, 1);
  qtx_put<uint16_t>(b, kMeas_One450, 1);
  qtx_put<uint16_t>(b, kMeas_One452, 1);
  const uint16_t pwm532 = qtx_get<uint16_t>(b, kPwm_532);
  qtx_put<uint16_t>(b, kMeas_Pwm532, pwm532);
  // Both words derive from a single read of the source, so the value and its "is zero" flag agree.
  qtx_put<uint16_t>(b, kMeas_Pwm532Off, pwm532 == 0 ? 1 : 0);
  qtx_put<uint16_t>(b, kMeas_Pwm536, qtx_get<uint16_t>(b, kPwm_536));
  qtx_put<uint16_t>(b, kMeas_Pwm534, qtx_get<uint16_t>(b, kPwm_534));
  qtx_put<uint16_t>(b, kMeas_Pwm548, qtx_get<uint16_t>(b, kPwm_548));
  qtx_put<uint16_t>(b, kMeas_CarrierDir, static_cast<uint16_t>(in->CarrierDir & 0xFFFFu));

  // DC/DC values into the statics, for the configured units only.
  const uint32_t units = b->hdr.DcDc_Count < 8 ? b->hdr.DcDc_Count : 8;
  // The loop bound is limited to eight, but the division uses the full configured count: a total
  // of 1000 over 4 units gives 250 each. With a count of 0 the loop does not run, so there is no
  // division by zero.
  for (uint32_t i = 0; i < units; ++i) {
    qtx_static_put<uint32_t>(kSt_DcDc_UntStaIn + 4 * i, in->DcDcUntWord);
    qtx_static_put<float>(kSt_DcDc_VolIn + 4 * i, static_cast<float>(in->DcDcUntVal));
    qtx_static_put<float>(kSt_DcDc_WIn + 4 * i,
                          static_cast<float>(in->DcDcTotal) / static_cast<float>(b->hdr.DcDc_Count));
  }

  // Command inputs.
  const double wrtg = p.WRtg, varrtg = p.VArRtg, vartg = p.VARtg;
  // The setpoints arrive per unit and need both ratings to be positive. A zero, negative or NaN
  // rating takes the other branch, which logs on each such call, writes fixed setpoints and leaves
  // the DC/DC limit, setpoint and enable statics as they were.
  if (p.WRtg > 0.0f && p.VArRtg > 0.0f) {
    qtx_put<float>(b, kCmd_WSpt, static_cast<float>(wrtg * in->WSpt));
    // Mode 4 refers the reactive setpoint to the apparent rating: with VARtg 1000 and VArRtg 600,
    // an input of 0.5 becomes 500 instead of 300.
    const double ref = b->hdr.VArExlSpt_RefMod == 4 ? vartg : varrtg;
    qtx_put<float>(b, kCmd_VArSpt, static_cast<float>(ref * in->VArSpt));
    if (b->hdr.DcDc_Count > 0) {
      qtx_static_put<float>(kSt_DcDc_WLimIn, static_cast<float>(wrtg * in->DcDcW1));
      qtx_static_put<float>(kSt_DcDc_WSptIn, static_cast<float>(wrtg * in->DcDcW2));
      qtx_static_put<uint32_t>(kSt_DcDc_EnaMod, in->DcDcEna);
    }
  } else {
    QTX_LogText(QTX_LogStream(b), "VARtg equals Zero\n");
    qtx_put<float>(b, kCmd_WSpt, 5000.0f);
    qtx_put<float>(b, kCmd_VArSpt, 0.0f);
  }
  qtx_put<float>(b, kCmd_996, static_cast<float>(in->Cmd21));
  qtx_put<float>(b, kCmd_DcVolSptCmd, static_cast<float>(in->Cmd22));
  qtx_put<float>(b, kCmd_1020, static_cast<float>(in->Cmd23));
  // Line-to-line rms to phase peak: a VolRtg of 400 gives about 326.6.
  qtx_put<float>(b, kCmd_CmdVolRtgPk, kSqrt2of3f * p.VolRtg);
  qtx_put<float>(b, kCmd_HzRtgCopy, static_cast<float>(in->Cmd24));
  qtx_put<float>(b, kCmd_1056, static_cast<float>(in->Cmd25));
  qtx_put<uint8_t>(b, kCmd_FltAckIn, static_cast<uint8_t>(in->Flag33));

  // Start-up hold: fast settings for the first 6 x hold-length calls.
  const uint64_t hold_calls = 6ull * par->HoldLen;
  // The product is formed in 64 bits so that a large HoldLen cannot wrap. A HoldLen of 100 holds
  // the fast settings while StepCount is below 600.
  if (b->hdr.StepCount < hold_calls) {
    qtx_put<float>(b, kCmd_WGra, 10.0f);
    qtx_put<float>(b, kCmd_VArGra, 10.0f);
    p.VArCtlVol_VolFilTm = 0.0f;
    p.Aid_HzFilTm = 0.001f;
    p.F2200 = 0.0f;
    p.F2204 = 0.0f;
    p.WCtlHzLoHi_WGra = 600000.0f;
    p.F3036 = 0.001f;
    p.F3132 = 20000.0f;
  } else {
    // The header keeps the configured values while the hold overwrites the parameters. They are
    // copied back on every later call, so a change to one of these parameters has to go into the
    // header, or the next call undoes it.
    qtx_put<float>(b, kCmd_WGra, b->hdr.WGra);
    qtx_put<float>(b, kCmd_VArGra, b->hdr.VArGra);
    p.VArCtlVol_VolFilTm = b->hdr.VArCtlVol_VolFilTm;
    p.Aid_HzFilTm = b->hdr.Aid_HzFilTm;
    p.F2200 = b->hdr.Frt_VolDFilTm;
    p.F2204 = b->hdr.Frt_AmpQFilTm;
    p.WCtlHzLoHi_WGra = b->hdr.WCtlHzLoHi_WGra;
    p.F3036 = b->hdr.GriMng_HzFilTm;
    p.F3132 = b->hdr.DcAmpSptGra;
  }

  // Per-step fields.
  const double prev = qtx_get<double>(b, offsetof(QtxBlockHeader, PrevTime));
  // PrevTime must be read before the next line overwrites it, or the step size would be 0.
  g_qtx.StepSize = in->Time - prev;
  qtx_put<double>(b, offsetof(QtxBlockHeader, PrevTime), in->Time);
  qtx_static_put<float>(kSt_PwmPrdFac, 1.0f);
  qtx_put<float>(b, kCmd_952, -p.WRtg);
  qtx_put<float>(b, kCmd_956, -p.VArRtg);
  qtx_put<float>(b, kCmd_WRtgCopy, p.WRtg);
  // The active-power limit commands and the voltage command have no input
  // of the caller: the values that mean "no limit" (+-WRtg) and "rated"
  // (1.0 per unit).
  qtx_put<float>(b, kCmd_WSptMaxCmd, p.WRtg);
  qtx_put<float>(b, kCmd_WSptMinCmd, -p.WRtg);
  qtx_put<float>(b, kCmd_VolCmd, 1.0f);
  // In this mode the caller's WIn is ignored and the negative rating is used; otherwise WIn is per
  // unit and scaled by WRtg.
  if (p.DcCfgMod == 1) {
    qtx_put<float>(b, kCmd_WIn, -p.WRtg);
  } else {
    qtx_put<float>(b, kCmd_WIn, static_cast<float>(in->WIn) * p.WRtg);
  }
  qtx_put<float>(b, kCmd_1076, 50.0f);
}

// Copies results from the block to the caller and scales them back to physical or per-unit values.
// It also writes to the block in one place, the lower bound of the PWM period.
void QTX_OutputMapping(QtxInstanceBlock* b, QtxWrapOut* out) {
  const QtxParameters& p = b->par;
  const int32_t op_state = qtx_get<int32_t>(b, kCtl_OpState);
  out->OpState = op_state;
  out->StatusA = qtx_get<uint32_t>(b, kCtl_StatusA);
  out->StatusB = qtx_get<uint32_t>(b, kCtl_StatusB);
  out->Ctl1308 = qtx_get<float>(b, kCtl_1308);

  uint16_t period = qtx_get<uint16_t>(b, kPwm_Period);
  // The period divides the frequency and the modulation indices below, so the floor rules out
  // division by zero and caps SwFreq at 4999.8. A period of 16666 gives 3000.
  if (period < 10000) {
    period = 10000;
    qtx_put<uint16_t>(b, kPwm_Period, period);
  }
  out->SwFreq = 16666.0 / period * 3000.0;
  out->PwmOn = (qtx_get<uint16_t>(b, kPwm_Ena) != 0 || qtx_get<uint16_t>(b, kPwm_Ena + 2) != 0 ||
                qtx_get<uint16_t>(b, kPwm_Ena + 4) != 0)
                   ? 1u
                   : 0u;
  for (int k = 0; k < 3; ++k) {
    // Maps the compare value to -1..1: 0 gives -1, half the period gives 0, the full period gives
    // 1. The cast to double prevents an integer division.
    out->ModIdx[k] = static_cast<double>(qtx_get<uint16_t>(b, kPwm_Cmp + 2 * k)) / period * 2.0 - 1.0;
  }
  // 12799 is half of the 25598 counts used for the input currents, so the same current has half as
  // many counts here.
  out->Amp1 = qtx_get<uint16_t>(b, kPwm_Amp1) * static_cast<double>(p.ScalAmpAc) / 12799.0;
  out->Amp2 = qtx_get<uint16_t>(b, kPwm_Amp2) * static_cast<double>(p.ScalAmpAc) / 12799.0;
  out->Pwm532 = qtx_get<uint16_t>(b, kPwm_532);
  out->Pwm534 = qtx_get<uint16_t>(b, kPwm_534);
  out->Pwm536 = qtx_get<uint16_t>(b, kPwm_536);
  out->Pwm548 = qtx_get<uint16_t>(b, kPwm_548);
  out->Sta868 = qtx_get<uint8_t>(b, kSta_868);
  out->Sta883 = qtx_get<uint8_t>(b, kSta_883);

  // The ratings are passed on in these states only, among them 10, the ride-through state of the
  // report; fault (15) and standby (14) give 0.
  const bool release = op_state == 7 || op_state == 10 || op_state == 11 || op_state == 24 || op_state == 28 ||
                       op_state == 29;
  out->WRtgOut = release ? p.WRtg : 0.0;
  out->VArRtgOut = release ? p.VArRtg : 0.0;
  out->Ctl1412 = static_cast<double>(qtx_get<float>(b, kCtl_1412)) * p.VARtg;
  out->Ctl1416 = static_cast<double>(qtx_get<float>(b, kCtl_1416)) * p.VARtg;
  out->Sig160 = qtx_get<float>(b, kSt_Sig160);
  out->Sig161 = qtx_get<float>(b, kSt_Sig161);
  out->Sig163 = qtx_get<float>(b, kSt_Sig163);

  // A restored count never reaches past the eight units.
  const uint32_t count = b->hdr.DcDc_Count;
  const uint32_t units = count < 8 ? count : 8;
  out->DcDcShareSum = 0.0;
  for (uint32_t i = 0; i < units; ++i) {
    out->DcDcWord1[i] = qtx_get<uint32_t>(b, kSt_DcDcOut1 + 4 * i);
    out->DcDcWord2[i] = qtx_get<uint32_t>(b, kSt_DcDcOut2 + 4 * i);
    out->DcDcVal[i] = qtx_get<float>(b, kSt_DcDcVal1 + 4 * i);
    // Multiplied by the unlimited count, the counterpart of the division on the input side: a unit
    // value of 250 with 4 units reads 1000. Array entries beyond the configured units are not
    // written here.
    out->DcDcVal2[i] = static_cast<double>(qtx_get<float>(b, kSt_DcDcVal2 + 4 * i)) * count;
    out->DcDcVal3[i] = static_cast<double>(qtx_get<float>(b, kSt_DcDcVal3 + 4 * i)) * count;
    out->DcDcShareSum += qtx_get<float>(b, kSt_DcDc_WIn + 4 * i);
  }

  // Monitor values; 77..99 stay 0. Their sources: 0 the monitor record's
  // field 11 (the low half of the chart's status word GriMng_StaWordB, which
  // no state of the chart sets: 0); 1 status word A (the chart's fault
  // word), 19 status word B (its grid-protection word), 20 its second fault
  // word; 2-5 the current control's references, 6-9 the grid currents; 21
  // the grid-management task's task-2 value, 23 the chart's status code.
  // The statics of 17, 18 and 29 to 31 are written by no task (the model
  // names no value for them): they read 0.
  double* m = out->Mon;
  // Peak value of the rated rms current. With a rating that is not positive the base becomes 1.0,
  // so the monitor shows the unscaled value instead of dividing by zero.
  const double amp_base = p.AmpRtg > 0.0f ? static_cast<double>(p.AmpRtg) * 1.41421356 : 1.0;
  const double vol_base = p.VolRtg > 0.0f ? static_cast<double>(p.VolRtg) * 0.81649658092 : 1.0;
  // Reads float fields only. Integer fields below go through qtx_get with their own type, because
  // their bytes read as a float would give a meaningless number.
  auto f = [b](std::size_t off) { return static_cast<double>(qtx_get<float>(b, off)); };
  m[0] = qtx_get<uint16_t>(b, 8444);
  m[1] = qtx_get<uint32_t>(b, kCtl_StatusA);
  static constexpr std::size_t kAmpMon[8] = {kSt_MonAmpSptPs, kSt_MonAmpSptPs + 4, kSt_MonAmpSptNs,
                                             kSt_MonAmpSptNs + 4, kSt_MonAmpGriPs, kSt_MonAmpGriPs + 4,
                                             kSt_MonAmpGriNs, kSt_MonAmpGriNs + 4};
  for (int k = 0; k < 8; ++k) m[2 + k] = f(kAmpMon[k]) / amp_base;
  m[10] = f(kSt_MonGriHz);
  static constexpr std::size_t kVolMon[6] = {kSt_MonGriVolPs,     kSt_MonGriVolPs + 4, kSt_MonGriVolNs,
                                             kSt_MonGriVolNs + 4, kSt_MonVolPsRef,     kSt_MonVolPsRef + 4};
  for (int k = 0; k < 6; ++k) m[11 + k] = f(kVolMon[k]) / vol_base;
  m[17] = f(7568);
  m[18] = qtx_get<int32_t>(b, 7484);
  m[19] = qtx_get<uint32_t>(b, kCtl_StatusB);
  m[20] = qtx_get<uint32_t>(b, kCtl_5028);
  m[21] = qtx_get<int32_t>(b, kCtl_1528);
  m[22] = f(kCtl_1400);
  m[23] = qtx_get<int32_t>(b, kCtl_1508);
  m[24] = g_qtx.StepSize;
  static constexpr std::size_t kVolMon2[4] = {kSt_MonInvVolNs, kSt_MonInvVolNs + 4, kSt_MonInvVolPs,
                                              kSt_MonInvVolPs + 4};
  for (int k = 0; k < 4; ++k) m[25 + k] = f(kVolMon2[k]) / vol_base;
  m[29] = f(7436);
  m[30] = f(8756);
  m[31] = qtx_get<uint32_t>(b, 9388);
  // The same field as m[12], but here without the division by vol_base.
  m[32] = f(kSt_MonGriVolPs + 4);
  m[33] = f(kSt_MonGriErrSum);
  m[34] = f(kCtl_1428);
  m[35] = f(kSt_Sig160);
  m[36] = f(kSt_Sig161);
  m[37] = f(5424);
  m[38] = f(5428);
  m[39] = f(5428);
  // Both bounds are inclusive: this loop fills m[40] to m[50] and the next m[51] to m[62],
  // directly up to m[63]. Changing a bound would overwrite a neighbour or leave a gap.
  for (int k = 0; k <= 10; ++k) m[40 + k] = f(7028 + 4 * k);
  for (int k = 0; k <= 11; ++k) m[51 + k] = f(7092 + 4 * k);
  m[63] = f(8944);
  m[64] = f(8932);
  m[65] = f(8940);
  m[66] = f(8936);
  m[67] = f(8852);
  m[68] = f(8856);
  m[69] = qtx_get<uint16_t>(b, 9036);
  m[70] = f(8736);
  m[71] = f(8892);
  m[72] = f(8896);
  // These are the scaled setpoints written by QTX_InputMapping, not the caller's per-unit inputs.
  m[73] = f(8884);
  m[74] = f(kCmd_WSpt);
  m[75] = f(kCmd_VArSpt);
  m[76] = qtx_get<int32_t>(b, kSt_DcDc_SysSta);
}

}  // namespace korva
