// Space-vector modulation of the QTX fast control task: the 30-degree
// sector of a vector, the sector's duty cycles with the ramped zero-vector
// share, the normal and the open-loop test way, and the compare words.
#include <array>
#include <cmath>
#include <cstdint>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

// sin(2 pi i/8192), i = 0 .. 8191, in single precision.
const std::array<float, 8192> QtxSinTab = [] {
  std::array<float, 8192> t{};
  for (int i = 0; i < 8192; ++i) t[i] = static_cast<float>(std::sin(6.283185307179586 * i / 8192.0));
  return t;
}();

float qtx_tab_sin(float x) {
  if (!(x == x)) return 0.0f;
  const bool neg = x < 0.0f;
  const float f = ((neg ? -x : x) + 0.00038349521f) * 1303.7972f;
  if (!(f < 9.0e18f)) return 0.0f;  // no angle of the task comes near it
  const float v = QtxSinTab[static_cast<uint64_t>(f) & 8191u];
  return neg ? -v : v;
}

namespace {

// The sector rules in their order: flag i with polarity, flag j with
// polarity; the first rule that holds names the sector.
struct QtxSecRule {
  uint8_t i, vi, j, vj;
};
constexpr QtxSecRule kSec12Rules[12] = {{3, 1, 4, 0}, {4, 1, 5, 0}, {5, 1, 0, 1}, {0, 0, 1, 1},
                                        {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}, {4, 0, 5, 1},
                                        {5, 0, 0, 0}, {0, 1, 1, 0}, {1, 1, 2, 0}, {2, 1, 3, 0}};

// Target share by mode: the sectors (bit n-1 for sector n) whose share is
// 1, the others 0, and whether the share moves at the second rate. Modes
// not listed aim at 0.5 with the first rate.
struct QtxShareRule {
  uint32_t mode;
  uint16_t ones;
  bool rate2;
};
constexpr uint16_t sec_bits(std::initializer_list<int> s) {
  uint16_t m = 0;
  for (int n : s) m = static_cast<uint16_t>(m | (1u << (n - 1)));
  return m;
}
constexpr QtxShareRule kShareRules[] = {
    {2, 0, false},
    {3, 0x0FFF, false},
    {4, sec_bits({1, 4, 5, 8, 9, 12}), true},
    {10, sec_bits({3, 4, 7, 8, 11, 12}), true},
    {11, sec_bits({1, 2, 5, 6, 9, 10}), true},
    {12, sec_bits({2, 3, 6, 7, 10, 11}), true},
};

// Per sector pair: x and y from (a, b, c) with their signs, and which of
// z, x + z, (x + z) + y each phase takes (0, 1, 2).
struct QtxPairRule {
  uint8_t ix;
  int8_t sx;
  uint8_t iy;
  int8_t sy;
  uint8_t role[3];
};
constexpr QtxPairRule kPairRules[6] = {
    {0, 1, 2, -1, {2, 1, 0}},   // 1, 2
    {1, 1, 2, 1, {1, 2, 0}},    // 3, 4
    {1, -1, 0, 1, {0, 2, 1}},   // 5, 6
    {2, 1, 0, -1, {0, 1, 2}},   // 7, 8
    {2, -1, 1, -1, {1, 0, 2}},  // 9, 10
    {0, -1, 1, 1, {2, 0, 1}},   // 11, 12
};

// The test way's fixed values.
constexpr int32_t kSvmTestMode = 2;
constexpr float kSvmTestAmp = 1.0f;
constexpr float kSvmTestHz = 50.0f;
constexpr uint16_t kSvmTestWave = 0;   // 2 sine-triangle, 3 constant, else space vector
constexpr uint16_t kSvmTestDist = 0;   // 1: phase A's duty on all three phases
// The normal way's fixed values.
constexpr uint16_t kSvmDeadTimeSrc = 0;  // 1: from the dq current reference
constexpr uint16_t kSvmCorrUse = 1;      // 1 or more: the correction scales the amplitude
constexpr float kSvmRate1 = 0.004f, kSvmRate2 = 0.2f;
constexpr float kSvmVecMax = 1.1547005f;

inline float clamp01(float x) {
  if (!(x > 0.0f)) return 0.0f;  // NaN gives 0
  return x > 1.0f ? 1.0f : x;
}
inline float clampf(float x, float lo, float hi) { return x > hi ? hi : (x < lo ? lo : x); }
inline float wrap_pi(float x) {
  if (x > kQtxPi) return x - kQtx2Pi;
  if (x <= -kQtxPi) return x + kQtx2Pi;
  return x;
}

// The caller's side of the two functions for the vector (p, q): the
// sector flags and a, b, c, then the sector's duties.
void svm_vector(uint32_t mode, float p, float q, float* d, float* k) {
  const float sp = 0.8660254f * p;
  const uint8_t f0 = sp >= 0.0f, f1 = sp + 0.5f * q >= 0.0f, f2 = 0.5f * p + 0.8660254f * q >= 0.0f,
                f3 = 0.5f * q >= 0.0f, f4 = 0.8660254f * q - 0.5f * p >= 0.0f, f5 = 0.5f * q - sp >= 0.0f;
  uint32_t sector;
  QTX_Sector12(f0, f1, f2, f3, f4, f5, &sector);
  QTX_SectorMod(mode, q, sp + 0.5f * q, 0.5f * q - sp, static_cast<int32_t>(sector), kSvmRate1, kSvmRate2, &d[0],
                &d[1], &d[2], k);
}

inline int32_t pair_i32(const QtxPairI32& p) { return p.Slot[p.Idx == 1 ? 1 : 0]; }

}  // namespace

void QTX_Sector12_Init(uint32_t* out) { *out = 0; }
void QTX_Sector12_Reset(uint32_t* out) { *out = 0; }

void QTX_Sector12(uint8_t f0, uint8_t f1, uint8_t f2, uint8_t f3, uint8_t f4, uint8_t f5, uint32_t* sector) {
  const uint8_t f[6] = {f0, f1, f2, f3, f4, f5};
  for (int n = 0; n < 12; ++n) {
    const QtxSecRule& r = kSec12Rules[n];
    if ((f[r.i] != 0) == (r.vi != 0) && (f[r.j] != 0) == (r.vj != 0)) {
      *sector = static_cast<uint32_t>(n + 1);
      return;
    }
  }
  *sector = 0;
}

void QTX_SectorMod_Init(float* d1, float* d2, float* d3) { *d1 = *d2 = *d3 = 0.0f; }
void QTX_SectorMod_Reset(float* d1, float* d2, float* d3, float* k) { *d1 = *d2 = *d3 = *k = 0.0f; }

void QTX_SectorMod(uint32_t mode, float a, float b, float c, int32_t sector, float rate1, float rate2, float* d1,
                   float* d2, float* d3, float* k) {
  if (sector < 1 || sector > 12) {
    *d1 = *d2 = *d3 = 0.0f;
    return;
  }
  // 1. The target share and its ramp.
  float target = 0.5f, rate = rate1;
  for (const QtxShareRule& r : kShareRules) {
    if (r.mode != mode) continue;
    target = ((r.ones >> (sector - 1)) & 1u) ? 1.0f : 0.0f;
    rate = r.rate2 ? rate2 : rate1;
    break;
  }
  if (rate > 0.0f) {
    const float dd = target - *k;
    *k = dd < -rate ? *k - rate : (dd > rate ? *k + rate : target);
  } else {
    *k = target;
  }
  // 2. The active times, onto the hexagon, and the duties.
  const QtxPairRule& pr = kPairRules[(sector - 1) / 2];
  const float v[3] = {a, b, c};
  float x = pr.sx * v[pr.ix], y = pr.sy * v[pr.iy];
  const float sum = x + y;
  if (sum > 1.0f) {
    x = x / sum;
    y = y / sum;
  }
  const float z = ((1.0f - x) - y) * *k;
  const float lvl[3] = {z, x + z, (x + z) + y};
  *d1 = lvl[pr.role[0]];
  *d2 = lvl[pr.role[1]];
  *d3 = lvl[pr.role[2]];
}

void QTX_SvmStep(QtxFastStep& s) {
  QtxSvmWork& v = s.sv;
  const QtxInstanceBlock* b = s.b;
  const uint8_t way = s.w.In.PwmWaySel == 0 ? 1 : (s.w.In.PwmWaySel == 1 ? 0 : 255);
  const uint8_t prv = static_cast<uint8_t>(~v.SvmWayPrvInv);
  v.SvmWayPrvInv = static_cast<uint8_t>(~way);
  float d[3];
  if (way == 0) {
    uint32_t sector;
    if (prv != 0) {
      v.SvmTestFirstDone = 0;
      QTX_Sector12_Reset(&sector);
      QTX_SectorMod_Reset(&d[0], &d[1], &d[2], &v.SvmShareTest);
    }
    const bool first = v.SvmTestFirstDone == 0;
    const float t1 = first ? 0.0f : v.SvmTestAng[0];
    svm_vector(kSvmTestMode, kSvmTestAmp * qtx_tab_cos(t1), kSvmTestAmp * qtx_tab_sin(t1), d, &v.SvmShareTest);
    for (float& x : d) x = clamp01(x);
    const float t2 = first ? 0.0f : v.SvmTestAng[1];
    if (kSvmTestWave == 2) {
      const float ca = kSvmTestAmp * std::cos(t2), sa = kSvmTestAmp * std::sin(t2);
      d[0] = 0.5f * ca + 0.5f;
      d[1] = 0.5f * (0.8660254f * sa - 0.5f * ca) + 0.5f;
      d[2] = 0.5f * (-0.5f * ca - 0.8660254f * sa) + 0.5f;
    } else if (kSvmTestWave == 3) {
      d[0] = d[1] = d[2] = kSvmTestAmp;
    }
    for (int i = 0; i < 3; ++i) v.PwmDuty[i] = kSvmTestDist == 1 ? d[0] : d[i];
    const float step = (kQtx2Pi * kSvmTestHz) * kQtxTs;
    v.SvmTestAng[0] = wrap_pi(t1 + step);
    v.SvmTestAng[1] = wrap_pi(t2 + step);
    v.ModIdxMon = 0.0f;
    v.SvmTestFirstDone = 1;
  } else if (way == 1) {
    if (prv != 1) {
      uint32_t sector;
      QTX_Sector12_Reset(&sector);
      QTX_SectorMod_Reset(&d[0], &d[1], &d[2], &v.SvmShareNorm);
    }
    const float dm = qtx_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, AcCtl_PhsAngDl));
    const float tD = qtx_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, AcCtl_IgbtDlComp));
    const float iD = qtx_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, Svm_AmpRef));
    const int32_t mode = pair_i32(qtx_field_get<QtxTask3Svm, QtxPairI32>(b, offsetof(QtxTask3Svm, Svm_ActModPair)));
    const QtxPllOut& inv = s.a.PllInvOut;
    const float th = inv.AngPsRad, sg = inv.PhsSeq >= 1 ? 1.0f : -1.0f;
    // 1.-4. The total reference in volts.
    const float vmax = kQtxInvSqrt3 * s.y.DcVol;
    const float tm = (kSvmCorrUse == 0 ? v.HzDevCor_Out : 0.0f) + th + sg * dm;
    const float pd = s.cc.AcCtl_VolPsDRef, pq = sg * s.cc.AcCtl_VolPsQRef;
    const float cm = qtx_tab_cos(tm), sm = qtx_tab_sin(tm);
    const float pa = pd * cm - pq * sm, pb = pd * sm + pq * cm;
    const float tn = -th - sg * dm;
    const float nd = s.cc.AcCtl_VolNsDRef, nq = -sg * s.cc.AcCtl_VolNsQRef;
    const float cn = qtx_tab_cos(tn), sn = qtx_tab_sin(tn);
    const float na = nd * cn - nq * sn, nb = nd * sn + nq * cn;
    const float va = ((v.Pld_VolOut[0] + v.AcCtl_VolABRef[0]) + pa) + na;
    const float vb = ((v.Pld_VolOut[1] + v.AcCtl_VolABRef[1]) + pb) + nb;
    // 5. Normalised to the phase voltage the DC link allows.
    const float ka = kSvmCorrUse >= 1 ? 1.0f - v.HzDevCor_Out : 1.0f;
    const float n = vmax > 1.0f ? vmax : 1.0f;
    float ra = va * ka / n, rb = vb * ka / n;
    // 6. Dead-time compensation.
    float ip[3];
    if (kSvmDeadTimeSrc == 1) {
      const float id = s.cc.PsRef[0], iq = sg * (s.cc.PsRef[1] + s.a.AcCtl_AmpQAdd);
      const float c = inv.AngPs[1], sn2 = inv.AngPs[0];
      const float al = id * c - iq * sn2, be = id * sn2 + iq * c;
      ip[0] = al;
      ip[1] = 0.8660254f * be - 0.5f * al;
      ip[2] = -0.5f * al - 0.8660254f * be;
    } else {
      for (int i = 0; i < 3; ++i) ip[i] = s.a.AmpSum_Abc[i];
    }
    const float band = clampf(iD, 0.001f, 100000.0f);
    const float g = mode == 1 ? 1.0f : kQtxTwoThirds;
    const float amount = g * tD / clampf(s.pwmPrdRto, 0.001f, 100000.0f);
    float cp[3];
    for (int i = 0; i < 3; ++i) cp[i] = clampf((ip[i] / band) * amount, -amount, amount);
    ra += (cp[0] - (cp[1] + cp[2]) * 0.5f) * kQtxTwoThirds;
    rb += (cp[1] - cp[2]) * kQtxInvSqrt3;
    // 7. The vector limit.
    const float mag = std::sqrt(ra * ra + rb * rb);
    const float m = mag > 1e-6f ? mag : 1e-6f;
    const float lim = kSvmVecMax * (s.w.In.GriMng_OpMod == 6 ? 0.9f : 1.0f);
    const float fac = clampf(lim / m, 1e-6f, 1.0f);
    // 8.-10. Sector, duties and the monitor.
    svm_vector(static_cast<uint32_t>(mode), ra * fac, rb * fac, d, &v.SvmShareNorm);
    v.ModIdxMon = m < kSvmVecMax ? m : kSvmVecMax;
    if (s.w.In.GriMng_OpMod == 9) {
      const auto fix = qtx_field_get<QtxTask3Svm, QtxPairVec3>(b, offsetof(QtxTask3Svm, Svm_FixVecPair));
      for (int i = 0; i < 3; ++i) v.PwmDuty[i] = fix.Slot[fix.Idx == 1 ? 1 : 0][i];
    } else {
      for (int i = 0; i < 3; ++i) v.PwmDuty[i] = clamp01(d[i]);
    }
  }
  // The compare words from the duties, whatever the way.
  const float prd = s.snap.PllGriMonPub.PwmPrd;
  const uint16_t word = qtx_get<uint16_t>(b, kPwm_Period);
  for (int i = 0; i < 3; ++i) {
    const uint16_t c = qtx_f2u16(v.PwmDuty[i] * prd);
    qtx_put<uint16_t>(s.b, kPwm_Cmp + 2 * i, c < word ? c : word);
  }
}

}  // namespace korva
