// The default image of the parameter block, the default settings and the key
// lookup.
#include <string>
#include <unordered_map>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controllers/mardo/frame/mardo_keys.hpp"

namespace korva::mardo {

namespace {

// Starts from an all-zero block, so a record that no key or line below fills stays 0. Where
// several keys share a record, the last one in the table wins.
MardoParameters buildImage() {
  MardoParameters p{};
  for (const MardoKeyEntry& k : g_mardo_keys) {
    // For reload entries target is a schedule slot, not a record number, and using it as an index
    // here would overwrite an unrelated parameter.
    if (k.type != MardoKeyType::Float && k.type != MardoKeyType::Int) continue;
    MardoParamEntry& r = p.rec[k.target];
    r.reserved[0] = k.ident;
    if (k.type == MardoKeyType::Float) {
      r.set_f(static_cast<float>(k.image));
    } else {
      r.set_i(static_cast<std::int32_t>(k.image));
    }
  }
  p.Fixed326.reserved[0] = 326;
  p.Fixed1923.reserved[0] = 1923;
  p.Fixed562.reserved[0] = 562;
  p.FixedResPwrSelector.set_i(11);
  return p;
}

void setF(MardoParameters& p, int r, float v) { p.rec[r].set_f(v); }
void setI(MardoParameters& p, int r, std::int32_t v) { p.rec[r].set_i(v); }

}  // namespace

// Built on the first call and shared read-only afterwards.
const MardoParameters& mrd_MardoParamDefaults() {
  static const MardoParameters image = buildImage();
  return image;
}

// Overrides only the records listed here and restarts the call counter; every other parameter
// keeps the value it already has.
void mrd_Mardo_SetDefaults(MardoInstanceBlock* block) {
  MardoParameters& p = block->Parameters;
  block->CallCounter = 0;
  setI(p, kP_GridService_EnaLoadCovering, 0);
  setF(p, kP_SpntRamp_PvPwrAtRiseRateMax, 10000.0f);
  setF(p, kP_SpntRamp_PvPwrAtFallRateMax, 10000.0f);
  setF(p, kP_SpntRamp_BatPwrAtRiseRateMax, 10000.0f);
  setF(p, kP_SpntRamp_BatPwrAtFallRateMax, 10000.0f);
  setF(p, kP_SpntRamp_PwrRtRiseRateMax, 10000.0f);
  setF(p, kP_SpntRamp_PwrRtFallRateMax, 10000.0f);
  setF(p, kP_SocCtrl_SocLimLoPc, 5.0f);
  setF(p, kP_SocCtrl_SocLimHiPc, 95.0f);
  setI(p, kP_Rpm_Ena, 0);
  setI(p, kP_FrqDroop_Ena, 0);
  setI(p, kP_SocMgmt_Ena, 0);
  setI(p, kP_SocCtrl_Ena, 0);
  setI(p, kP_PvRrc_Ena, 0);
  setI(p, kP_Dispatch_InvStbyMode, 0);
  // Offset and power are paired by position: -0.8 goes with 200, -0.5 to 0.5 with 100, and 0.8
  // with 0. The last five pairs are zero.
  static constexpr float kOffsets[10] = {-0.8f, -0.5f, 0.0f, 0.5f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  static constexpr float kData[10] = {200.0f, 100.0f, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int j = 0; j < 10; ++j) {
    // Relies on the ten records of each array being numbered consecutively from its base index.
    setF(p, kP_FrqDroop_FrqOffsets + j, kOffsets[j]);
    setF(p, kP_FrqDroop_PwrAtDataPc + j, kData[j]);
  }
}

// The index is built once, on the first lookup. Its keys are views of the table's own strings, so
// nothing is copied, and emplace keeps the first entry if a key occurs twice.
const MardoKeyEntry* mrd_FindKey(std::string_view key) {
  static const std::unordered_map<std::string_view, const MardoKeyEntry*> index = [] {
    std::unordered_map<std::string_view, const MardoKeyEntry*> m;
    m.reserve(kMardoKeyCount);
    for (const MardoKeyEntry& k : g_mardo_keys) m.emplace(k.key, &k);
    return m;
  }();
  const auto it = index.find(key);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace korva::mardo
