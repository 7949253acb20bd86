// QTX model initialise, task dispatch, the rate tasks and the sub-block
// initialisers.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_layout.hpp"
#include "controllers/qtx/qtx_tasks.hpp"

namespace korva {

namespace {

template <class T>
void st(unsigned char* p, T v) { std::memcpy(p, &v, sizeof(T)); }
template <class T>
T ld(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

}  // namespace

// ------------------------------------------------------------ the tasks ---
// The base-rate task is in fast_task/, the grid-management task in
// grid_management/, task 2 in task2/, task 3 in task3/.

void QTX_ModelStep(unsigned char* record, int32_t task) {
  switch (task) {
    case 0: QTX_Task0Step(record); break;
    case 1: QTX_Task1Step(record); break;
    case 2: QTX_Task2Step(record); break;
    case 3: QTX_Task3Step(record); break;
    default: break;
  }
}

// -------------------------------------------------- sub-block initialisers ---
void QTX_HzQtl_Init(unsigned char* out) { st<float>(out, 0.0f); }

void QTX_DualFilGra_Init(unsigned char* state, float start) {
  st<float>(state + 36, start);
  state[0 + 8] = 1;
  state[0 + 9] = 1;
  state[12 + 8] = 1;
  state[12 + 9] = 1;
}

void QTX_TrackHold_Init(unsigned char* state) { state[4] = 1; }

void QTX_FilGra_Init(unsigned char* state) {
  state[8] = 1;
  state[9] = 1;
}

void QTX_CrvChartW_Init(unsigned char* chart, unsigned char* state) {
  *chart = 0;
  st<int32_t>(state + offsetof(QtxCrvChartState, CrvRun), -1);
  st<int32_t>(state + offsetof(QtxCrvChartState, CrvNumPt), 0);
}

void QTX_VArFilGra_Init(unsigned char* state) {
  state[24] = 1;
  QTX_FilGra_Init(state);
}

void QTX_CrvChartVAr_Init(unsigned char* chart, unsigned char* state) { QTX_CrvChartW_Init(chart, state); }

void QTX_GraLim_Init(unsigned char* state) { state[4] = 1; }

void QTX_CrossSel_Init(unsigned char* out) { st<float>(out, 1.0f); }

// ------------------------------------------------------ model initialise ---
void QTX_ModelInit(unsigned char* record) {
  QtxInstanceBlock* b = QTX_BlockOfRecord(record);
  unsigned char* w = b->Work;

  st<uint16_t>(record + 16, 1);
  st<uint16_t>(record + 18, 6);
  st<uint16_t>(record + 20, 60);
  st<uint16_t>(record + 22, 600);
  b->Sched[0] = 1;

  // Chart bytes: 255 is a chart without an active state.
  for (int i = 0; i < 8; ++i) w[6818 + 20 * i] = 255;
  for (int o : {33026, 33027, 33049, 33071, 33136, 33156, 33157, 33160}) w[o] = 255;
  std::memset(w + 33167, 1, 33371 - 33167 + 1);
  for (int o : {33395, 33584, 33608, 33609, 33651, 33652, 33653, 33687, 33689}) w[o] = 1;
  for (int o : {33158, 33159, 33162, 33163, 33164, 33165}) w[o] = 0;

  for (int o : {32034, 32036, 32044, 32046, 32048, 32058, 32060, 32062, 32064, 32288, 32292, 32296, 32530,
                32532, 32578, 32628, 32630, 32830})
    st<uint16_t>(w + o, 1);
  st<uint16_t>(w + 32518, 120);
  st<uint16_t>(w + 32422, 65535);
  st<uint16_t>(w + 32424, 65535);
  for (int o : {32304, 32308, 32312}) st<uint16_t>(w + o, 0);

  for (int o : {30708, 30712, 31532, 31548, 31568, 31576, 31720, 31724, 31784, 31788, 31800}) st<int32_t>(w + o, 1);
  for (int o : {30084, 30092, 30100, 31432, 31436, 31588, 31592, 31596, 31624, 31636, 31652, 31736, 31764, 31820,
                31824, 31832})
    st<int32_t>(w + o, 0);
  for (int k = 0; k < 7; ++k) st<int32_t>(w + 31500 + 4 * k, 0);
  for (int o : {30016, 30208, 30600}) st<uint32_t>(w + o, 4294967295u);
  for (int o : {30200, 30204, 30220, 30604}) st<uint32_t>(w + o, 2147483648u);

  for (int o : {12072, 12076, 18036, 29688}) st<float>(w + o, 0.0f);
  for (int k = 0; k < 4; ++k) st<float>(w + 29816 + 4 * k, 0.0f);
  for (int k = 0; k < 7; ++k) st<float>(w + 29840 + 4 * k, 0.0f);
  for (int k = 0; k < 27; ++k) st<float>(w + 10616 + 4 * k, 0.0f);
  for (int o : {12276, 12280, 12696, 12708, 12712, 15192, 15196, 18032, 25868, 25872, 25876, 26312, 26420, 26720,
                26804, 26808, 26812, 26816})
    st<float>(w + o, 1.0f);
  st<float>(w + 18028, 2.0f);
  st<float>(w + 18024, 3.0f);
  st<float>(w + 12200, 70.0f);
  st<float>(w + 15112, 70.0f);
  st<float>(w + 12204, -70.0f);
  st<float>(w + 15108, -70.0f);
  st<float>(w + 18216, 100.0f);
  st<float>(w + 18220, 101.0f);
  st<float>(w + 18224, 102.0f);
  st<float>(w + 18228, 103.0f);
  st<float>(w + 26496, 10000.0f);
  st<float>(w + 26500, -10000.0f);
  for (int o : {15100, 15104, 25880, 25884}) st<float>(w + o, 16666.0f);
  st<float>(w + 26744, 4737.615234375f);
  st<float>(w + 26552, 1.0e9f);
  st<float>(w + 26680, 1.0e9f);
  st<float>(w + 12060, 1.0e10f);
  st<float>(w + 12068, -1.0e10f);
  st<float>(w + 12064, 1.0e-5f);
  st<double>(w + 11400, 1.0);

  // The operating-chart area starts from zero.
  std::memset(w + 8748, 0, 9335 - 8748 + 1);
  {
    QtxOpChartWork oc = qtx_rec_get<QtxOpChartWork>(b);
    oc.OpChartEvt = -1;
    oc.HzRmpCntA = 1;
    oc.HzRmpCntB = 1;
    qtx_rec_put(b, oc);
  }

  // Values read from the parameter and command areas as they stand now
  // (before the defaults and the rating set of the set-up chain).
  const float wrtg = b->par.WRtg;
  const float cmd952 = qtx_get<float>(b, kCmd_952);
  st<double>(w + 11712, static_cast<double>(b->par.Mpp_PvVolMax));
  st<float>(w + 26584, (b->par.WCtlHzLoHi_HzStopMin + b->par.WCtlHzLoHi_HzStopMax) * 0.5f);
  st<float>(w + 26532, wrtg);
  st<float>(w + 26568, wrtg);
  st<float>(w + 26572, cmd952);

  // Statics.
  for (std::size_t o : {5136u, 5140u, 5148u, 5152u, 5164u, 5168u, 5172u}) qtx_static_put<uint32_t>(o, 0);
  for (std::size_t o : {5144u, 5156u, 5158u, 5160u}) qtx_static_put<uint16_t>(o, 0);
  qtx_static_put<float>(6588, 10000.0f);
  qtx_static_put<float>(6592, -10000.0f);
  qtx_static_put<float>(8636, 1.0f);
  qtx_static_put<float>(9080, 1.0e9f);
  qtx_static_put<float>(9088, 1.0e9f);
  qtx_static_put<float>(9092, 10000.0f);
  qtx_static_put<float>(9096, -10000.0f);
  qtx_static_put<uint32_t>(9116, 0);
  qtx_static_put<float>(9252, 1.0f);
  qtx_static_put<float>(9268, 1.0f);
  qtx_static_put<uint32_t>(9256, 0);
  qtx_static_put<uint32_t>(9272, 0);
  qtx_static_put<float>(9416, 1.0f);
  qtx_static_put<float>(9436, 1.0f);
  qtx_static_put<uint8_t>(9500, 1);
  qtx_static_put<float>(9512, 1.0e9f);

  // The fast task's settings without a configuration key: the
  // negative-sequence current controller on, the frequency-deviation
  // correction on the filtered frequency with unshaped output, the DC-link
  // notch off, the DC side's feed-forward factor in the high-dynamic mode,
  // its maximum DC-link voltage and the grid-forming power-limit filters.
  {
    QtxFastWork fw = qtx_rec_get<QtxFastWork>(b);
    fw.AcCtl_AmpNsDQCtlEna = 1;
    fw.HzDevCor_HzSel = 1;
    fw.HzDevCor_Mod = 1;
    fw.DcCtl_DclNotchEna = 2;
    fw.DcsVol_FfSel = 1;
    fw.DcsVol_FfFac = 0.95f;
    fw.Hw_DclVolMax = 1150.0f;
    // The grid-forming current limitation's power-limit filters start at
    // 1.0 (no limit): the controller outputs report the smaller of each and
    // the grid-management task's limit, also while that block never runs.
    fw.GriForm_PLimFil = fw.GriForm_QLimFil = 1.0f;
    qtx_rec_put(b, fw);
    // The grid-forming droop's: no offsets on its angle and voltage
    // outputs, the inertia's voltage factor off (2) in both paths.
    QtxFastFreqExt fx = qtx_fastfreq_get(b);
    fx.DrpIn.GriForm_AcCtl_DrpThetaOfs = fx.DrpIn.GriForm_AcCtl_DrpVolOfs = 0.0f;
    fx.DrpIn.GriForm_AcCtl_InertiaThetaVolFacEna = fx.DrpIn.GriForm_AcCtl_InertiaVolVolFacEna = 2;
    qtx_fastfreq_put(b, fx);
  }

  // Task 2: the first-run flags of its filters, the run counters of its
  // means, the high-vector monitor's limit and delay, the sequence chart's
  // busy flags and its bypass switch (off).
  QtxTask2Ext t2e = qtx_t2ext_get(b);
  t2e.PwrFilFirst = 1;
  t2e.MppPwrFilFirst = 1;
  t2e.DcPwrAvg.Cnt = 1;
  t2e.AcPwrAvg.Cnt = 1;
  qtx_t2ext_put(b, t2e);
  QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(b);
  t2.VecHiLim = 400.0f;
  t2.VecHiDly = 10000;
  t2.Seq_Busy = 1;
  t2.Seq_Req = 0;
  t2.Seq_BypassEna = 2;
  qtx_rec_put(b, t2);
  QtxSeqChart sc = qtx_rec_get<QtxSeqChart>(b);
  sc.Seq_PulseT1 = 1;
  sc.Seq_ChkReqT1 = 1;
  qtx_rec_put(b, sc);

  // Sub-blocks that keep state in the work area.
  QTX_OffDelay8_Init(w + 6584, 1);
  QTX_OnDelay8_Init(w + 6496, 1);
  QTX_OffDelay8_Init(w + 6408, 1);
  QTX_OnDelay8_Init(w + 6320, 1);
  QTX_OffDelay8_Init(w + 6232, 1);
  QTX_OnDelay8_Init(w + 6144, 1);
  QTX_OffDelay8_Init(w + 6056, 0);
  QTX_OnDelay8_Init(w + 5968, 0);
  QTX_Stage8Chart_Init(w + 4016);
  QTX_Stage8Chart_Init(w + 2064);
  QTX_OffDelay8_Init(w + 1976, 0);
  QTX_OnDelay8_Init(w + 1888, 0);
  QTX_OffDelay8_Init(w + 1800, 0);
  QTX_OnDelay8_Init(w + 1712, 0);
  QTX_CrossSel_Init(w + 1372);
  QTX_CrossSel_Init(w + 1364);
  QTX_HzQtl_Init(w + 26604);
  QTX_DualFilGra_Init(w + 1316, wrtg);
  QTX_DualFilGra_Init(w + 1276, cmd952);
  QTX_HzQtl_Init(w + 26564);
  QTX_TrackHold_Init(w + 1260);
  QTX_FilGra_Init(w + 1248);
  QTX_CrvChartW_Init(w + 33597, w + 1064);
  QTX_VArFilGra_Init(w + 1032);
  QTX_CrvChartVAr_Init(w + 33596, w + 848);
  QTX_VArFilGra_Init(w + 820);
  QTX_GraLim_Init(w + 96);
  QTX_GraLim_Init(w + 88);
  QTX_GraLim_Init(w + 80);
  QTX_OvAmpInit(b);
}

}  // namespace korva
