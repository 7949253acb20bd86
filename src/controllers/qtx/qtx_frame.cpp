// The QTX controller frame: the entry of the case, the wrapper with its
// instances, the statics swap, the set-up chain and the configuration read.
#include "controllers/qtx/qtx_frame.hpp"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <thread>

#include "controllers/qtx/qtx_config.hpp"
#include "controllers/qtx/qtx_log.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// Load-time values of the model's statics: zero but for the start values
// of the settings that live in the statics.
void initial_statics(uint8_t* image) {
  std::memset(image, 0, kStaticsSize);
  auto put = [image](std::size_t off, auto v) { std::memcpy(image + (off - kStatics), &v, sizeof v); };
  put(kSt_DcDc_EnaMod, uint32_t{2});
  put(kSt_Dcs_ActUnt, uint8_t{255});
  put(kSt_Dcs_BatPriEna, int32_t{2});
  put(kSt_DcVolSptOfs, 15.0f);
  put(kSt_DcVolSptOfsNoPv, 25.0f);
  for (int i = 0; i < 8; ++i) put(kSt_DcDc_DcWattRtg + 4 * i, 600.0f);
  // The DC/DC power values until the frame sets them: the charge limit
  // -500 kW and the maximum power 100 kW.
  put(kSt_DcDc_WLimIn, -500.0f);
  put(kSt_DcDc_WSptIn, 100.0f);
  put(kSt_GriForm_GriOkTm, int32_t{2000});
  put(kSt_FrtHiGra_StpTm, 1.0f);
  put(kSt_FrtHiGra_VolGra, 0.5f);
  put(kSt_AcCtl_AmpABCtlFrt, uint16_t{1});
  put(kSt_AcCtl_AmpABCtlDQFrz, uint16_t{1});
  put(kSt_AcCtl_AmpABDQFrzTm_FrtIn, uint16_t{240});
  put(kSt_AcCtl_AmpABDQFrzTm_FrtOut, uint16_t{600});
  put(kSt_AcCtl_AmpABEnaDly, uint16_t{60});
  // The alpha-beta current controller's settings: its proportional gain,
  // output limit and limit ramp, its measurement notch and the weight of
  // the capacitor current (left at 0, the controller's output is clamped
  // to 0 and its measurement is a one-step difference).
  put(kSt_AcCtl_AmpABAdjCCur, -0.5f);
  put(kSt_AcCtl_AmpABFilTm, 0.0005f);
  put(kSt_AcCtl_AmpABFilFrq, 750.0f);
  put(kSt_AcCtl_AmpABkp, 0.02f);
  put(kSt_AcCtl_AmpABki, 0.0f);
  put(kSt_AcCtl_AmpABke, 0.0f);
  put(kSt_AcCtl_AmpABOutLim, 250.0f);
  put(kSt_AcCtl_AmpABRmpLim, 10.0f);
  put(kSt_AcCtl_AmpABCtlGraPos, 10000.0f);
  put(kSt_AcCtl_AmpABCtlGraNeg, 1.0f);
  put(kSt_AcCtl_AmpABCtlRmp, uint16_t{1});
  put(kSt_GriForm_Frt_VolPsQCtrlEna, uint16_t{1});
  put(kSt_GriForm_Frt_DrpPreFreezeDetLim, 1.1f);
  put(kSt_GriForm_VolPsFilTm, 1.0f);
  put(kSt_Dcs_HiDynKiGain, 3.0f);
  put(kSt_Dcs_HiDynKiBoostStpTm, uint16_t{1500});
}

// Real to unsigned 32 bits: truncation; at or below -1 and from 2^32 on
// 4294967295, between -1 and 0 zero, NaN zero.
uint32_t to_u32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -1.0 || v >= 4294967296.0) return 4294967295u;
  if (v < 0.0) return 0;
  return static_cast<uint32_t>(v);
}

// Real to signed 32 bits: truncation, saturating at the int32 range; NaN 0.
int32_t to_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

void console_printf(const char* fmt, int value) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, value);
  textio::console_write(buf);
}

// The entry's parameter record: its three paths made once from the
// working directory, its numbers set on every call.
struct QtxPaths {
  bool made = false;
  QtxWrapPar par;
};
QtxPaths g_qtxpaths;

void make_paths() {
  const std::size_t n = std::strlen(g_qtx.WorkDir);
  QtxWrapPar& p = g_qtxpaths.par;
  if (g_qtx.WorkDirTooLong || n + 4 >= 256) {
    p.PathsTooLong = true;
  } else {
    // The working directory followed by "/../" or "/./" (n + 4 < 256).
    auto join = [n](char* dest, const char* tail) {
      std::memcpy(dest, g_qtx.WorkDir, n);
      std::memcpy(dest + n, tail, std::strlen(tail) + 1);
    };
    join(p.Path1, "/../");
    join(p.CfgDir, "/../");
    join(p.LogDir, "/./");
  }
  g_qtxpaths.made = true;
}

// Opens the instance's log for an initialisation request.
void open_log(QtxInstanceBlock* b, const QtxWrapPar* par, int32_t id, const void* ext) {
  if (par->LogToFile == 0) {
    QTX_LogUseConsole(b);
    return;
  }
  if (par->PathsTooLong) {
    QTX_LogUseConsole(b);
    textio::console_write("QTX log directory: the working directory is too long; logging to standard output\n");
    return;
  }
  char stamp[257];
  const std::time_t now = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&now, &tmv);
  if (std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tmv) == 0) stamp[0] = '\0';
  char name[1024];
  if (id != 0) {
    std::snprintf(name, sizeof name, "%sQTX_%s_%i%s", par->LogDir, stamp, id, ".log");
  } else {
    std::snprintf(name, sizeof name, "%sQTX_%s_%p%s", par->LogDir, stamp, ext, ".log");
  }
  QTX_LogOpenFile(b, name);
}

void banner(QtxInstanceBlock* b, bool external) {
  const QtxLogSink log = QTX_LogStream(b);
  QTX_LogText(log, "******************************\n");
  QTX_LogText(log, "*   QTX controller model     *\n");
  QTX_LogText(log, external ? "*   External state buffer    *\n" : "*   Internal state buffer    *\n");
  QTX_LogText(log, "******************************\n");
}

void setup_chain(QtxInstanceBlock* b, const QtxWrapPar* par, bool external) {
  b->hdr.Initialised = 1;
  banner(b, external);
  for (std::size_t off = kSched_Word0; off <= kSched_Task3Off; off += 4) qtx_put<uint32_t>(b, off, 0);
  QTX_ModelInit(QTX_RecordOf(b));
  ZUR_QTX_SaveGlobals(b->Statics);
  QTX_LogText(QTX_LogStream(b), "Init done\n");
  ZUR_QTX_SetDefaults(b);
  QTX_LogText(QTX_LogStream(b), "Set Defaults done\n");
  QTX_ApplyRatingSetByCode(b, par->ModelCode);
  QTX_ApplyGridCodeSet(b, par->GridCodeSet);
  ZUR_QTX_FinishModel(par, b);
  QTX_LogText(QTX_LogStream(b), "Set Model done\n");
  QtxBlockHeader& h = b->hdr;
  h.WGra = qtx_get<float>(b, kCmd_WGra);
  h.VArGra = qtx_get<float>(b, kCmd_VArGra);
  h.VArCtlVol_VolFilTm = b->par.VArCtlVol_VolFilTm;
  h.Aid_HzFilTm = b->par.Aid_HzFilTm;
  h.Frt_VolDFilTm = b->par.F2200;
  h.Frt_AmpQFilTm = b->par.F2204;
  h.WCtlHzLoHi_WGra = b->par.WCtlHzLoHi_WGra;
  h.GriMng_HzFilTm = b->par.F3036;
  h.DcAmpSptGra = b->par.F3132;
}

void read_config(QtxInstanceBlock* b, const QtxWrapPar* par) {
  std::memcpy(b->hdr.CfgDir, par->CfgDir, sizeof b->hdr.CfgDir);
  b->hdr.CfgDir[sizeof b->hdr.CfgDir - 1] = '\0';
  const QtxLogSink log = QTX_LogStream(b);

  char saved[256];
  bool have_saved = false;
  const char* cur = setlocale(LC_NUMERIC, nullptr);
  if (cur != nullptr && std::strlen(cur) < sizeof saved) {
    std::strcpy(saved, cur);
    have_saved = true;
  } else {
    QTX_LogText(log, "Attention: Problem with SETLOCALE function.\n");
  }
  setlocale(LC_NUMERIC, "C");

  const int32_t n = static_cast<int32_t>(par->CfgFileNo);
  if (par->PathsTooLong && n != 0 && n != 999) {
    QTX_LogText(log, "Configuration directory: the working directory is too long\n");
    QTX_LogText(log, "ZUR inverter config file not found!!!\n");
    QTX_LogText(log, "Running on Defaults!!!\n");
  } else {
    ZUR_QTX_ReadCfgFile(n, b);
  }

  if (have_saved) setlocale(LC_NUMERIC, saved);
  ZUR_QTX_RestoreGlobals(b->Statics);
  qtx_put<float>(b, kCmd_1012, b->par.VARtg * b->hdr.DrtFac);
  qtx_put<float>(b, kCmd_1016, b->par.AmpRtg * b->hdr.DrtFac);
  uint32_t bits;
  std::memcpy(&bits, &b->par.Hw_Const25, 4);
  qtx_put<uint32_t>(b, kCmd_1120, bits);
  QTX_LogText(log, "Read Config done\n");
}

void run_tasks(QtxInstanceBlock* b) {
  unsigned char* rec = QTX_RecordOf(b);
  QTX_Task0Step(rec);
  uint32_t c = qtx_get<uint32_t>(b, kSched_Task1Cnt) + 1;
  if (c >= 6) {
    qtx_put<uint32_t>(b, kSched_Task1Cnt, 0);
    QTX_Task1Step(rec);
  } else {
    qtx_put<uint32_t>(b, kSched_Task1Cnt, c);
  }
  c = qtx_get<uint32_t>(b, kSched_Task2Cnt) + 1;
  if (c >= 60) {
    qtx_put<uint32_t>(b, kSched_Task2Cnt, 0);
    QTX_Task2Step(rec);
  } else {
    qtx_put<uint32_t>(b, kSched_Task2Cnt, c);
  }
  c = qtx_get<uint32_t>(b, kSched_Task3Cnt) + 1;
  if (c >= 600) {
    qtx_put<uint32_t>(b, kSched_Task3Cnt, 0);
    if (qtx_get<uint32_t>(b, kSched_Task3Off) == 0) QTX_Task3Step(rec);
  } else {
    qtx_put<uint32_t>(b, kSched_Task3Cnt, c);
  }
}

// The block of a heap id: the slot holding it or the first free slot met
// before it; null when all 100 slots hold other ids.
QtxInstanceBlock* heap_block(int32_t id) {
  for (int i = 0; i < kQtxMaxIds; ++i) {
    if (g_qtx.Keys[i] == id) return g_qtx.Heap[i];
    if (g_qtx.Keys[i] == 0) {
      void* mem = std::calloc(1, sizeof(QtxInstanceBlock));
      if (mem == nullptr) {
        console_printf("ZUR_QTX_Wrapper: no memory for the block of instance %i\n", id);
        return nullptr;
      }
      g_qtx.Keys[i] = id;
      g_qtx.Heap[i] = static_cast<QtxInstanceBlock*>(mem);
      if (i + 1 > g_qtx.HeapCount) g_qtx.HeapCount = i + 1;
      return g_qtx.Heap[i];
    }
  }
  console_printf("ZUR_QTX_Wrapper: instance %i refused, all 100 instance slots are in use\n", id);
  return nullptr;
}

}  // namespace

QtxStaticState::QtxStaticState() : image(setup) { initial_statics(setup); }

QtxStaticState g_qtxstatics;

int32_t ZUR_QTX_GetStateSize() { return static_cast<int32_t>(kQtxBlockSize); }

namespace {

// The saved runs with each run that starts where the one before it ends
// joined to it: the same bytes, in as few copies as the gaps allow.
struct QtxJoinedRuns {
  QtxStaticRun run[std::size(kQtxStaticRuns)] = {};
  std::size_t count = 0;
};
constexpr QtxJoinedRuns join_runs() {
  QtxJoinedRuns j;
  for (const QtxStaticRun& r : kQtxStaticRuns) {
    if (j.count > 0 && j.run[j.count - 1].off + j.run[j.count - 1].len == r.off) {
      j.run[j.count - 1].len = static_cast<uint16_t>(j.run[j.count - 1].len + r.len);
    } else {
      j.run[j.count++] = r;
    }
  }
  return j;
}
constexpr QtxJoinedRuns kJoinedRuns = join_runs();

}  // namespace

void ZUR_QTX_SaveGlobals(uint8_t* dest) {
  if (dest == g_qtxstatics.image) return;  // the live image is this block's own
  for (std::size_t i = 0; i < kJoinedRuns.count; ++i) {
    const QtxStaticRun& r = kJoinedRuns.run[i];
    std::memcpy(dest + r.off, g_qtxstatics.image + r.off, r.len);
  }
}

void ZUR_QTX_RestoreGlobals(const uint8_t* src) {
  if (src == g_qtxstatics.image) return;
  for (std::size_t i = 0; i < kJoinedRuns.count; ++i) {
    const QtxStaticRun& r = kJoinedRuns.run[i];
    std::memcpy(g_qtxstatics.image + r.off, src + r.off, r.len);
  }
}

QtxInstanceBlock* ZUR_QTX_Wrapper(const QtxWrapIn* in, QtxWrapOut* out, const QtxWrapPar* par, int32_t id,
                                  int32_t mode, void* ext) {
  while (g_qtx.DebugWait) {
    textio::console_write("Debug: Please start Debugger \n");
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  }
  // A step of a set-up block works on the block's own statics; every other
  // call on the set-up image (see QtxStaticState).
  const bool in_place = mode == 1 && in->InitReq == 0;
  g_qtxstatics.image = g_qtxstatics.setup;
  if (g_qtx.WrapperFirst) {
    ZUR_QTX_SaveGlobals(g_qtx.Pristine);
    g_qtx.WrapperFirst = false;
  }
  if (in->InitReq != 0) ZUR_QTX_RestoreGlobals(g_qtx.Pristine);

  if (id == 1) {
    if (g_qtx.CallCount % 6000 == 0) {
      textio::console_write("|");
    } else if (g_qtx.CallCount % 600 == 0) {
      textio::console_write("*");
    }
    ++g_qtx.CallCount;
  }

  QtxInstanceBlock* b = nullptr;
  if (id == 0) {
    b = static_cast<QtxInstanceBlock*>(ext);
    if (b == nullptr) {
      textio::console_write("ZUR_QTX_Wrapper: instance 0 without a state buffer\n");
      return nullptr;
    }
  } else {
    b = heap_block(id);
    if (b == nullptr) return nullptr;
  }
  if (mode == 2) return b;

  qtx_put<uint32_t>(b, kRec_SchedAddr, static_cast<uint32_t>(kSched));
  qtx_put<uint32_t>(b, kRec_WorkAddr, static_cast<uint32_t>(kWork));
  g_qtx.AreaBlock = b;
  g_qtx.Current = b;

  const bool fresh = b->hdr.Initialised == 0;
  if (fresh) {
    // A fresh block starts from the pristine statics, whichever instance
    // ran before it.
    ZUR_QTX_RestoreGlobals(g_qtx.Pristine);
    b->hdr.StepCount = 0;
    ZUR_QTX_SaveGlobals(b->Statics);
  } else if (in_place) {
    b->hdr.StepCount += 1;
    g_qtxstatics.image = b->Statics;
  } else {
    b->hdr.StepCount += 1;
    ZUR_QTX_RestoreGlobals(b->Statics);
  }

  if (in->InitReq != 0) open_log(b, par, id, ext);
  if (fresh) {
    setup_chain(b, par, id == 0);
    // Without a configuration read the finishing step's statics take
    // effect here.
    if (in->InitReq == 0) ZUR_QTX_RestoreGlobals(b->Statics);
  }
  if (in->InitReq != 0) {
    read_config(b, par);
    // A block set up before this request (a snapshot start) may hold state
    // from another build or a damaged file.
    if (!fresh) QTX_RestoreCheck(b);
  }

  if (mode == 0) {
    QTX_LogFlush(QTX_LogStream(b));
    return b;
  }

  QTX_CommandMapping(in, b);
  QTX_InputMapping(in, par, b);
  run_tasks(b);
  ZUR_QTX_SaveGlobals(b->Statics);
  ZUR_QTX_ReportOpState(in->Time, b);
  QTX_ReportWait(in->Time, b);
  QTX_OutputMapping(b, out);
  QTX_LogFlush(QTX_LogStream(b));
  // The block may be freed or moved after its call.
  g_qtxstatics.image = g_qtxstatics.setup;
  return b;
}

void ZUR_QTX_Terminate() {
  if (g_qtx.HeapCount == 0) return;
  g_qtx.CallCount = 0;
  for (int i = 0; i < kQtxMaxIds; ++i) {
    if (g_qtx.Heap[i] != nullptr) {
      if (g_qtx.Current == g_qtx.Heap[i]) g_qtx.Current = nullptr;
      if (g_qtx.AreaBlock == g_qtx.Heap[i]) g_qtx.AreaBlock = nullptr;
      QTX_LogClose(g_qtx.Heap[i]);
      std::free(g_qtx.Heap[i]);
      g_qtx.Heap[i] = nullptr;
    }
    g_qtx.Keys[i] = 0;
  }
  g_qtx.HeapCount = 0;
}

void ZUR_QTX_CInterface(const double* cfg, const double* in, double* out, const int32_t* cmd_word,
                        const double* cmd_value, double* out8, double* out100, int32_t* state) {
  QtxWrapIn wi{};
  QtxWrapOut wo{};

  if (g_qtx.EntryFirst) {
    textio::console_write("At start of ZUR_QTX_CInterface...\n");
    const int32_t size = ZUR_QTX_GetStateSize();
    console_printf("Number of bytes used for storing internal state data: %i\n", size);
    console_printf("This is : %i Integer state variables...\n", size / 4);
    if (size / 4 > 20000) {
      textio::console_write(
          "ZUR ERROR: The HALDO Model only allocates 20000 State variables - the ZUR model uses too many!  "
          "Stopping...\n");
    }
    if (getcwd(g_qtx.WorkDir, sizeof g_qtx.WorkDir) == nullptr) {
      g_qtx.WorkDir[0] = '\0';
      g_qtx.WorkDirTooLong = true;
    }
    g_qtx.EntryFirst = false;
  }
  if (!g_qtxpaths.made) make_paths();
  QtxWrapPar& wp = g_qtxpaths.par;
  wp.CfgFileNo = to_u32(cfg[2]);
  wp.ModelCode = to_u32(cfg[1]);
  wp.GridCodeSet = to_u32(cfg[5]);
  wp.LogToFile = to_u32(cfg[3]);
  wp.HoldLen = to_u32(cfg[4]);
  wp.SwitchWord = to_u32(cfg[6]);

  wi.Time = in[0];
  wi.InitReq = to_u32(cfg[0]);
  wi.CarrierDir = static_cast<uint32_t>(*cmd_word);
  wi.RunEna = 1;
  wi.Latch = to_i32(in[16]);
  wi.CmdCode = to_i32(in[25]);
  for (int k = 0; k < 3; ++k) {
    wi.Vol1[k] = in[1 + k];
    wi.Vol2[k] = in[4 + k];
    wi.Amp[k] = in[10 + k];
  }
  wi.DcIn = in[13];
  wi.MeasIn = in[14];
  wi.DcStk = in[15];
  wi.WSpt = in[20];
  wi.VArSpt = in[21];
  wi.Cmd21 = in[22];
  wi.Cmd22 = *cmd_value;
  wi.Cmd23 = in[23];
  wi.Cmd24 = in[24];
  wi.Cmd25 = in[29];
  wi.WIn = in[26];
  wi.DcDcW1 = in[27];
  wi.DcDcW2 = in[28];
  wi.DcDcEna = 1;
  wi.DcDcUntWord = to_u32(in[38]);
  wi.DcDcUntVal = in[34] * 1000.0;
  wi.DcDcTotal = in[35];
  wi.Flag33 = to_u32(in[37]) & 1u;

  ZUR_QTX_Wrapper(&wi, &wo, &wp, 0, 1, state);

  out[0] = wo.SwFreq;
  out[1] = wo.PwmOn;
  out[2] = wo.ModIdx[0];
  out[3] = wo.ModIdx[1];
  out[4] = wo.ModIdx[2];
  out[5] = wo.Pwm532;
  out[6] = wo.Pwm534;
  out[7] = wo.Pwm536;
  out[8] = wo.Pwm548;
  out[9] = wo.Sta868;
  out[20] = wo.DcDcWord1[0];
  out[21] = wo.DcDcWord2[0];
  out[22] = wo.DcDcVal[0];
  out[23] = wo.DcDcVal2[0];
  out[24] = wo.DcDcVal3[0];
  out[25] = wo.Amp1;
  out[26] = wo.Amp2;
  out8[0] = wo.WRtgOut;
  out8[1] = wo.VArRtgOut;
  out8[2] = wo.Ctl1412;
  out8[3] = wo.Ctl1416;
  out8[4] = wo.Sig160;
  out8[5] = wo.Sig161;
  out8[6] = wo.Sig163;
  out8[7] = wo.DcDcShareSum;
  std::copy_n(wo.Mon, 100, out100);
}

}  // namespace korva
