// Switchgear control and supervision of the grid-management task, the
// bridge start supervision and the status record built from the operating
// chart's output record.
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// Compares switch commands with their feedbacks, sequences switch 2 and supervises bridge starts,
// then gathers the results in g.StaRec. QTX_StatusRecord drives it: it reads the operating chart's
// output, QTX_Switchgear fills the working copy wk from it, QTX_BrgStartSupv adds the bridge
// states, and task 2's values go in last. The charts keep their states, counters and latched bits
// in t.g and t.st from step to step, so times are counted in calls. The standby chart has to run
// before the switches, because its outputs replace fields of wk that they read.
template <class T>
void inc_sat(T& c, T cap) {
  // Testing before the increment holds the counter at its cap; a wrap to 0 would restart a time
  // that has already elapsed.
  if (c < cap) ++c;
}

// The contact supervision of switch 1: 1 fault (the bit is set every step
// while the condition holds), 2 ok, 3 suspect for tm steps.
void contact_chart(uint8_t& st, uint16_t& cnt, bool cond, uint16_t tm, uint32_t& word, uint32_t bit) {
  switch (st) {
    case 1:
      // Leaving the fault state only stops setting the bit; nothing in this function clears it
      // from the word.
      if (cond)
        word |= bit;
      else
        st = 2;
      break;
    case 2:
      if (cond) {
        st = 3;
        cnt = 0;
      }
      break;
    case 3:
      // The caller advances cnt before the call. With tm = 100 and cnt zeroed in step n, state 1
      // is reached in step n+100 and the bit is first set in step n+101.
      if (!cond)
        st = 2;
      else if (cnt >= tm)
        st = 1;
      break;
    default:
      break;
  }
}

}  // namespace

// Latching mismatch supervision: 4 agrees, 3 suspect, 2 fault, 1 acknowledged fault, 5 fault of
// the second kind. mm is 0 for agreement, 1 for a mismatch and 2 for the second kind, which sets
// b2 instead of b. The cap must not be below tm, or the time could never elapse.
void QTX_MismatchSupv(QtxMismatchState& m, uint16_t cap, int mm, uint16_t tm, bool count_first, bool ack,
                      uint32_t& word, uint32_t b, uint32_t b2) {
  inc_sat<uint16_t>(m.Cnt, cap);
  // The first call ignores mm and starts from agreement with both bits cleared.
  if (!m.Init) {
    m.Init = 1;
    m.St = 4;
    word &= ~(b | b2);
    return;
  }
  switch (m.St) {
    case 4:
      if (mm != 0) {
        m.St = 3;
        m.Cnt = 0;
      }
      break;
    case 3: {
      const bool timed = m.Cnt >= tm;
      // With count_first the elapsed time wins over a mismatch that vanishes in that same step, so
      // mm = 0 still ends in state 2 with bit b set; without it the chart returns to 4.
      if (mm == 0 && !(count_first && timed)) {
        m.St = 4;
        word &= ~(b | b2);
      } else if (timed) {
        if (mm == 2) {
          m.St = 5;
          word |= b2;
        } else {
          m.St = 2;
          word |= b;
        }
      }
      break;
    }
    case 2:
      // State 2 ignores a mismatch that has gone; it needs the acknowledgement first. The bit
      // stays set until state 1 sees agreement.
      if (ack) m.St = 1;
      break;
    case 1:
      if (mm == 0) {
        m.St = 4;
        word &= ~(b | b2);
      } else if (!ack) {
        m.St = 2;
        word |= b;
      }
      break;
    case 5:
      // The second kind clears itself without acknowledgement, but turns into the latched fault
      // once mm falls to 1.
      if (mm == 0) {
        m.St = 4;
        word &= ~(b | b2);
      } else if (mm == 1) {
        m.St = 2;
        word |= b;
      }
      break;
    default:
      break;
  }
}

// Gives the standby result and leaves its outputs in g. BudgetOut later becomes wk.RstPermit, the
// permit that QTX_Switch2 acts on. With the supervision neither active nor selected, the operating
// chart's permit and hold value pass straight through.
uint16_t QTX_StandbyChart(QtxT1Step& t, const QtxOpOut& op) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  if (!st.ExtInSupv_Init) {
    st.ExtInSupv_Init = 1;
    g.ExtInSupv_HoldOut = 0;
    st.ExtInSupv_ChartStt = 2;
    g.ExtInSupv_Req = 0;
    g.ExtInSupv_ModeOut = 0.0;
    g.ExtInSupv_Budget = 5000;
    g.ExtInSupv_SttWord = 0;
    g.ExtInSupv_FrzCnt = 0;
    st.ExtInSupv_Alive = 0;
    return 0;
  }
  if (st.ExtInSupv_ChartStt == 1) {
    // The request timer (only ExtOn reads it; arming clears it).
    QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(t.b);
    inc_sat<uint16_t>(h.ExtInSupv_ReqTmr, 4095);
    // The record was read as a copy, so it is stored back before the call for the new count to be
    // visible there.
    qtx_rec_put(t.b, h);
    QTX_ExtInSupv_On(&st.ExtInSupv_Alive, op, t);
  } else if (t.p.ExtInSupvMod == 1 || t.p.ExtInSupvMod == 2) {
    QTX_ExtInSupv_Enter(op, t);
  } else {
    st.ExtInSupv_Alive = 0;
    g.ExtInSupv_BudgetOut = op.RstPermit;
    g.ExtInSupv_HoldOut = op.StaRec_StbyVal2;
    g.ExtInSupv_ModeOut = 0.0;
  }
  return st.ExtInSupv_Alive;
}

void QTX_Switch1(QtxT1Step& t, QtxOpOut& wk) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  inc_sat<uint16_t>(g.MainSw_Tmr, 65535);
  inc_sat<uint16_t>(st.MainSw_PlCnt, 65535);
  inc_sat<uint16_t>(st.MainSw_AgCnt, 65535);
  uint32_t& w = g.MainSw_SttWord;
  if (!st.MainSw_Init) {
    st.MainSw_Init = 1;
    w = 0;
    st.MainSw_ChartStt = 3;
    g.MainSw_CmdA = g.MainSw_CmdB = 0;
    g.MainSw_FltLatch = 0;
    st.MainSw_PlSt = st.MainSw_AgSt = 2;
    return;
  }
  QTX_MainSwChart(wk, t);
  const uint16_t closed = g.MainSw_FbB;
  // The two contacts contradict each other when they are equal: both closed and open are reported,
  // or neither.
  contact_chart(st.MainSw_PlSt, st.MainSw_PlCnt, closed == st.Sw1_Open, 100, w, 1u << 6);
  contact_chart(st.MainSw_AgSt, st.MainSw_AgCnt, closed != wk.StartChkOk, 7000, w, 1u << 7);
  if (st.Sw1_Avail == 0) w |= 1u << 10;
  const uint32_t direct = (st.Sw1_Open == 1 ? 1u << 2 : 0u) | (closed == 1 ? 1u << 3 : 0u) |
                          (g.MainSw_FbA == 1 ? 1u << 4 : 0u) | (st.Sw1_Avail == 0 ? 1u << 5 : 0u);
  // Bits 2 to 5 are live states, rebuilt in each step, while the other bits are kept. With only
  // FbB and FbA at 1 and the switch available, direct is 0x08 | 0x10 = 0x18.
  w = (w & ~0x3Cu) | direct;
}

// Sw2_Top is 1 for manual and 2 for automatic. The automatic path is 3 open, 2 pre contact
// commanded, 5 settling, 1 main contact commanded, 6 overlap, 4 closed. Without the pre contact
// enabled it goes from 2 directly to 1.
void QTX_Switch2(QtxT1Step& t, const QtxOpOut& wk) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  const bool p = wk.OpOut_Sw2PreEna == 1;
  const uint16_t r = wk.RstPermit;
  const uint16_t man = wk.OpOut_Sw2Man;
  const uint16_t mfb = st.Sw2_MainFb;
  const bool ack = wk.FltRstReqB == 1;
  inc_sat<uint16_t>(st.Sw2MainSup.Cnt, 511);
  inc_sat<uint16_t>(st.Sw2PreSup.Cnt, 511);
  inc_sat<uint8_t>(g.Sw2_SeqCnt, 63);
  auto open = [&] {
    st.Sw2_SeqSt = 3;
    g.Sw2_MainCmd = g.Sw2_PreCmd = 0;
  };
  auto auto_start = [&] {
    st.Sw2_Top = 2;
    // A main contact that is already in is taken over as closed, so entering automatic does not
    // open it; its command is left as it stands.
    if (mfb != 0) {
      st.Sw2_SeqSt = 4;
      g.Sw2_PreCmd = 0;
    } else {
      open();
    }
  };
  auto close_main = [&] {
    st.Sw2_SeqSt = 1;
    g.Sw2_MainCmd = 1;
  };
  if (!st.Sw2_Init) {
    st.Sw2_Init = 1;
    auto_start();
    st.Sw2MainSup = QtxMismatchState{1, 4, st.Sw2MainSup.Cnt};
    st.Sw2PreSup = QtxMismatchState{1, 4, st.Sw2PreSup.Cnt};
    g.Sw2_Word &= ~((1u << 13) | (1u << 14) | (1u << 15));
    return;
  }
  if (st.Sw2_Top == 1) {
    if (man == 0) {
      auto_start();
    } else {
      // In manual the main contact follows the permit directly, and the value 2 additionally asks
      // for the pre contact.
      g.Sw2_MainCmd = r;
      if (st.Sw2_ManSt == 1 && man != 2) {
        st.Sw2_ManSt = 2;
        g.Sw2_PreCmd = 0;
      } else if (st.Sw2_ManSt == 2 && man == 2) {
        st.Sw2_ManSt = 1;
        g.Sw2_PreCmd = 1;
      }
    }
  } else if (man != 0) {
    st.Sw2_SeqSt = 0;
    st.Sw2_Top = 1;
    g.Sw2_MainCmd = r;
    // Manual starts without the pre contact; a request of 2 is acted on one step later, through
    // ManSt.
    st.Sw2_ManSt = 2;
    g.Sw2_PreCmd = 0;
  } else {
    switch (st.Sw2_SeqSt) {
      case 3:
        if (r != 0) st.Sw2_SeqSt = 2;
        break;
      case 2:
        if (st.Sw2_PreFb != 0) {
          st.Sw2_SeqSt = 5;
          g.Sw2_SeqCnt = 0;
        } else if (r == 0) {
          open();
        } else if (!p) {
          close_main();
        } else {
          g.Sw2_PreCmd = 1;
        }
        break;
      case 5:
        // SeqCnt was zeroed on entry and saturates at 63, above both waits of the sequence, 20 and
        // 50 steps.
        if (g.Sw2_SeqCnt >= 20)
          close_main();
        else if (r == 0)
          open();
        break;
      case 1:
        if (mfb != 0) {
          st.Sw2_SeqSt = 6;
          g.Sw2_SeqCnt = 0;
        } else if (r == 0) {
          open();
        }
        break;
      case 6:
        if (r == 0) {
          open();
        } else if (g.Sw2_SeqCnt >= 50) {
          // The pre contact is dropped 50 steps after the main feedback came in, so the two
          // overlap and the path is not interrupted.
          st.Sw2_SeqSt = 4;
          g.Sw2_PreCmd = 0;
        }
        break;
      case 4:
        if (r == 0) open();
        break;
      default:
        break;
    }
  }
  QTX_MismatchSupv(st.Sw2MainSup, 511, g.Sw2_MainCmd != mfb ? 1 : 0, 500, true, ack, g.Sw2_Word, 1u << 13, 0);
  int pm = 1;
  if (!p || g.Sw2_PreCmd == st.Sw2_PreFb)
    pm = 0;
  else if (g.Sw2_PreCmd == 0 && mfb != 0)
    pm = 2;
  QTX_MismatchSupv(st.Sw2PreSup, 511, pm, 500, true, ack, g.Sw2_Word, 1u << 14, 1u << 15);
}

void QTX_Switchgear(QtxT1Step& t, const QtxOpOut& op, QtxOpOut& wk) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  // Runs before the copy below, which takes over the values it leaves in g.
  const uint16_t res = QTX_StandbyChart(t, op);
  // The first working copy of the operating chart's record.
  wk = op;
  wk.RstPermit = g.ExtInSupv_BudgetOut;
  wk.StaRec_StbyVal2 = g.ExtInSupv_HoldOut;
  wk.OpOut_StbyWord = static_cast<uint16_t>(g.ExtInSupv_SttWord);
  wk.OpOut_StbyLvl = static_cast<uint16_t>(g.ExtInSupv_Budget);
  wk.StaRec_StbyRes = res;
  wk.OpOut_StbyOvr = static_cast<uint16_t>(g.ExtInSupv_Req);
  QTX_Switch1(t, wk);
  const bool ack = wk.FltRstReqB == 1;
  const uint8_t ena = t.p.SwSup_Ena;
  const QtxT2ToT1Status t2 = qtx_rec_get<QtxT2ToT1Status>(t.b);
  // A cleared enable bit forces mm to 0, so a disabled switch counts as agreeing. With it set, the
  // fault comes 500 steps after the mismatch was first seen.
  QTX_MismatchSupv(st.Sw3Sup, 511, ((ena & 1u) != 0 && wk.SwCmd2 != st.Sw3_Fb) ? 1 : 0, 500, false, ack, g.Sw3_Word,
                   1u << 12, 0);
  int a1 = 0;
  // The second kind means that the contact is commanded off while its second feedback still shows
  // it on.
  if ((ena & 2u) != 0 && wk.OpOut_Aux1Cmd != t2.Aux_Fb[0]) a1 = (wk.OpOut_Aux1Cmd == 0 && t2.Aux1_Fb2 != 0) ? 2 : 1;
  QTX_MismatchSupv(st.Aux1Sup, 1023, a1, 1000, true, ack, g.Aux1_Word, 1u << 16, 1u << 17);
  const bool aux23 = kAux23_Ena != 0 && g.Dcs_SrcTyp == 3;
  QTX_MismatchSupv(st.Aux2Sup, 511, (aux23 && wk.OpOut_Aux2Cmd != t2.Aux_Fb[1]) ? 1 : 0, 500, false, ack,
                   g.Aux2_Word, 1u << 18, 0);
  QTX_MismatchSupv(st.Aux3Sup, 511, (aux23 && wk.OpOut_Aux3Cmd != t2.Aux_Fb[2]) ? 1 : 0, 500, false, ack,
                   g.Aux3_Word, 1u << 19, 0);
  QTX_Switch2(t, wk);
  // The bits set in this file do not overlap between the words, so the OR keeps each source
  // distinguishable.
  g.SwSta_Word = g.MainSw_SttWord | g.Sw3_Word | g.Aux1_Word | g.Aux2_Word | g.Aux3_Word | g.Sw2_Word;
}

// Per bridge: 3 idle, 5 starting, 2 start fault, 4 stopping, 1 stop fault. It compares release and
// request with the running flag from task 2, then lets the stack sequence chart move on.
void QTX_BrgStartSupv(QtxT1Step& t, QtxOpOut& wk) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  const QtxT2ToT1 r = QTX_T2Slot(t.b);
  float dcvol[3];
  for (int i = 0; i < 3; ++i) {
    // Copies the bit pattern of the published word into a float; an assignment could convert the
    // value instead.
    std::memcpy(&dcvol[i], &g.Snap.Published[kSnapW_BrgDcVol + i], sizeof(float));
    g.StkBatFlg[i] = r.BatRecFlg[i];
  }
  inc_sat<uint32_t>(g.StkSeq_Tmr, 4294967295u);
  for (uint16_t& c : st.BrgSup_Cnt) inc_sat<uint16_t>(c, 65535);
  if (!g.BrgSup_Init) {
    g.BrgSup_Init = 1;
    g.StkErrBits = 0;
    for (int i = 0; i < 3; ++i) {
      st.BrgSup_St[i] = 3;
      g.StkSeq_Req[i] = g.StkSeq_Rls[i] = g.StkSeq_Code[i] = 0;
    }
    st.StkSeq_ChartStt = 4;
  } else {
    for (int i = 0; i < 3; ++i) {
      // The sequence chart runs after this loop, so release and request are those of the previous
      // step.
      const uint16_t c = g.StkSeq_Rls[i];
      const uint16_t s = g.StkSeq_Req[i];
      const uint8_t f = g.StkBatFlg[i];
      // For bridge index 2 the start fault is 1 << 3 = 8 and the stop fault 1 << 7 = 128.
      const uint16_t start_bit = static_cast<uint16_t>(1u << (1 + i));
      const uint16_t stop_bit = static_cast<uint16_t>(1u << (5 + i));
      uint8_t& bs = st.BrgSup_St[i];
      switch (bs) {
        case 3:
          if (c == 1 && s == 1 && f == 0) {
            bs = 5;
            st.BrgSup_Cnt[i] = 0;
          } else if (c == 0 && f != 0) {
            bs = 4;
            st.BrgSup_Cnt[i] = 0;
          }
          break;
        case 5:
          if (f != 0 || c == 0 || s == 0) {
            bs = 3;
          } else if (static_cast<int32_t>(st.BrgSup_Cnt[i]) >= g.BrgSup_StartTm) {
            bs = 2;
            g.StkErrBits = static_cast<uint16_t>(g.StkErrBits | start_bit);
          }
          break;
        case 2:
          if (f != 0 || c == 0 || s == 0) {
            g.StkErrBits = static_cast<uint16_t>(g.StkErrBits & ~start_bit);
            bs = 3;
          }
          break;
        case 4:
          if (f == 0 || c == 1) {
            bs = 3;
          } else if (static_cast<int32_t>(st.BrgSup_Cnt[i]) >= g.BrgSup_StopTm) {
            bs = 1;
            g.StkErrBits = static_cast<uint16_t>(g.StkErrBits | stop_bit);
          }
          break;
        case 1:
          if (c == 1 || f == 0) {
            g.StkErrBits = static_cast<uint16_t>(g.StkErrBits & ~stop_bit);
            bs = 3;
          }
          break;
        default:
          break;
      }
    }
    uint16_t mask = g.ChartIn.StkOkMsk;
    QTX_StkSeqChart(mask, wk, dcvol, t);
  }
  // Taken after the chart, so the record carries this step's releases and requests.
  for (int i = 0; i < 3; ++i) {
    wk.OpOut_BrgBytes[i] = g.StkSeq_Rls[i] != 0 ? 1 : 0;
    st.StaRec_BrgStart[i] = g.StkSeq_Req[i] != 0 ? 1 : 0;
    wk.OpOut_BrgRunSt[i] = r.BatRecFlg[i] != 0 ? 2u : 1u;
  }
  wk.OpOut_BrgBytes[3] = 0;
  wk.OpOut_DcDcTyp = g.Dcs_SrcTyp == 2 ? 1 : 0;
}

void QTX_StatusRecord(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngStatus& st = t.st;
  const QtxOpOut op = qtx_rec_field_get<QtxOpChartWork, QtxOpOut>(t.b, offsetof(QtxOpChartWork, OpOut));
  QtxOpOut wk;
  QTX_Switchgear(t, op, wk);
  // The second working copy: the switchgear's commands and states.
  const QtxT2ToT1Status t2 = qtx_rec_get<QtxT2ToT1Status>(t.b);
  wk.OpOut_Sw1Hold = g.MainSw_CmdA;
  wk.OpOut_Sw1Close = g.MainSw_CmdB;
  wk.OpOut_SwStaWord = g.SwSta_Word;
  // The first status word of the record carries the switch status word on
  // to the status bits, the fast task's outputs and the frame.
  wk.GriMng_StaWordA = g.SwSta_Word;
  wk.StaRec_StbyVal2 = g.VolBand_Ena == 1 ? g.ExtInSupv_HoldOut : 0;
  // Until here RstPermit was the permit read by QTX_Switch2; from now on it carries the resulting
  // main command, so this must stay behind QTX_Switchgear.
  wk.RstPermit = g.Sw2_MainCmd;
  wk.OpOut_Sw2PreCmd = g.Sw2_PreCmd;
  wk.OpOut_Sw3FbSt = st.Sw3_Fb != 0 ? 2 : 1;
  wk.OpOut_Sw2FbSt = st.Sw2_MainFb != 0 ? 2 : 1;
  g.StaRec_Sw2PreFbSt = st.Sw2_PreFb != 0 ? 2u : 1u;
  wk.OpOut_Aux1FbSt = static_cast<uint8_t>(t2.Aux_FbSt[0].read());
  wk.OpOut_Aux2FbSt = static_cast<uint8_t>(t2.Aux_FbSt[1].read());
  wk.OpOut_Aux3FbSt = static_cast<uint8_t>(t2.Aux_FbSt[2].read());
  QTX_BrgStartSupv(t, wk);
  // Task 2's values.
  const uint16_t inc = t2.Tsk2_IncFlg.read();
  // Replaces the whole record, so wk must be complete by now and task 2's StbyVal must be written
  // afterwards.
  g.StaRec = wk;
  g.StaRec.StaRec_StbyVal = t2.Tsk2_StbyVal.read();
  g.StaRec_Tsk2Cnt = (inc != 0 && st.CmdModWord == 0) ? 2 : 0;
  g.StaRec_Tsk2Val = t2.Tsk2_Val1.read();
  g.StaRec_Tsk2Flg1 = t2.Tsk2_Flg[0];
  g.StaRec_Tsk2Flg2 = t2.Tsk2_Flg[1];
  g.StaRec_Tsk2Flg3 = t2.Tsk2_Flg[2];
  g.StaRec_Tsk2Wd1 = t2.Tsk2_Wd[0].read();
  g.StaRec_Tsk2Wd2 = t2.Tsk2_Wd[1].read();
  g.StaRec_Tsk2Wd3 = t2.Tsk2_Wd[2].read();
  g.StaRec_Tsk2F = t2.Tsk2_Val2;
  g.StaRec_Tsk2RunSt = t2.Tsk2_RunFlg4 != 0 ? 2u : 1u;
}

}  // namespace korva
