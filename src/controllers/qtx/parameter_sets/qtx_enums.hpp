// The twelve enumerations of the QTX settings. Each enumerated setting holds
// the code of one enumerator as a 32-bit integer and is written by the
// enumerator's name (in the parameter-set log lines and in the configuration
// file). The codes are written here once; the parameter sets and the
// configuration reader both take them from this header.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korva {

enum SWITCH_STT : std::int32_t {
  SWITCH_STT_ENABLE = 1,
  SWITCH_STT_DISABLE = 2,
};

enum SPT_FRT_MOD : std::int32_t {
  SPT_FRT_MOD_DISABLE = 1,
  SPT_FRT_MOD_FULL = 2,
  SPT_FRT_MOD_PARTIAL = 3,
  SPT_FRT_MOD_AMPDCNST = 4,  // configuration file only
  SPT_FRT_MOD_LOAMP = 5,
  SPT_FRT_MOD_AMPDMAX = 6,  // configuration file only
};

enum WCTLHZREFMOD : std::int32_t {
  WCTLHZREFMOD_W = 0,
  WCTLHZREFMOD_WNOM = 1,
  WCTLHZREFMOD_VANOM = 2,  // configuration file only
};

enum WCTLHZCONFIGMOD : std::int32_t {
  WCTLHZCONFIGMOD_HZGRA = 0,
  WCTLHZCONFIGMOD_W = 1,
};

// Coded in the opposite sense to WCTLHZREFMOD: here the nominal reference is 0.
enum WCTLHZLOHI_WREFMOD : std::int32_t {
  WCTLHZLOHI_WREFMOD_WNOM = 0,
  WCTLHZLOHI_WREFMOD_W = 1,
  WCTLHZLOHI_WREFMOD_WSNPTMAX = 2,  // configuration file only
};

enum WCTLVOL_WREFMOD : std::int32_t {
  WCTLVOL_WREFMOD_WNOM = 0,
  WCTLVOL_WREFMOD_W = 1,         // configuration file only
  WCTLVOL_WREFMOD_WSNPTMAX = 2,  // configuration file only
};

enum FRTVOLFILMOD : std::int32_t {
  FRTVOLFILMOD_PT1 = 0,
  FRTVOLFILMOD_VOLRTG = 1,
};

enum VOLNOMSPTMOD : std::int32_t {
  VOLNOMSPTMOD_VOLNOMSPT = 0,
  VOLNOMSPTMOD_INVMS_VOLPSNOM = 1,            // configuration file only
  VOLNOMSPTMOD_INVMS_VOLPSNOM_INITMEAS = 2,   // configuration file only
};

enum VARCTLW_VARREFMOD : std::int32_t {
  VARCTLW_VARREFMOD_WNOM = 0,
  VARCTLW_VARREFMOD_VARNOM = 1,
};

enum VARCTLVOLCONFIGMOD : std::int32_t {
  VARCTLVOLCONFIGMOD_GRA = 0,
  VARCTLVOLCONFIGMOD_VAR = 1,
};

enum VARCTLVOL_VARREFMOD : std::int32_t {
  VARCTLVOL_VARREFMOD_WNOM = 0,
  VARCTLVOL_VARREFMOD_VANOM = 2,
};

enum VCTLVOLMONMOD : std::int32_t {
  VCTLVOLMONMOD_PHPH = 1,
  VCTLVOLMONMOD_PHN_PHPH = 2,
};

// Which enumeration an enumerated setting takes its names from.
// Codes of the enumerated settings that only the configuration reader
// writes by name (its name tables use them) and the tasks compare with.
enum SVM_MODE : std::int32_t {
  SVM_MODE_STD = 1,
  SVM_MODE_U0N = 2,
  SVM_MODE_UXN = 2,  // the reader's other name of SVM_MODE_U0N
  SVM_MODE_U7N = 3,
  SVM_MODE_AUTO_U0N = 5,
  SVM_MODE_AUTO_UXN = 5,  // the reader's other name of SVM_MODE_AUTO_U0N
  SVM_MODE_AUTO_U7N = 6,
  SVM_MODE_AUTO_BAL = 7,  // the defaults' balancing mode; no name of the reader
};

enum GRIMNG_INVVARMOD : std::int32_t {
  GRIMNG_INVVARMOD_OFF = 0,
  GRIMNG_INVVARMOD_VARCTLVOL = 1,
  GRIMNG_INVVARMOD_VARCTLVOLPI = 2,
  GRIMNG_INVVARMOD_PFCTLW = 3,
};

enum VAR_MOD : std::int32_t {
  VAR_MOD_NONE = 0,
  VAR_MOD_CNST = 1,
  VAR_MOD_PF_CNST = 2,
};

enum VADRTPRIMOD : std::int32_t {
  VADRTPRIMOD_VAR = 0,
  VADRTPRIMOD_W = 1,
};

enum class QtxEnumeration : std::uint8_t {
  None,  // a numeric setting
  SWITCH_STT,
  SPT_FRT_MOD,
  WCTLHZREFMOD,
  WCTLHZCONFIGMOD,
  WCTLHZLOHI_WREFMOD,
  WCTLVOL_WREFMOD,
  FRTVOLFILMOD,
  VOLNOMSPTMOD,
  VARCTLW_VARREFMOD,
  VARCTLVOLCONFIGMOD,
  VARCTLVOL_VARREFMOD,
  VCTLVOLMONMOD,
};

// One enumerator: its name as written in logs and configuration files, and its code.
struct QtxEnumerator {
  std::string_view name;
  std::int32_t code;
};

inline constexpr QtxEnumerator kSwitchSttNames[] = {
    {"SWITCH_STT_ENABLE", SWITCH_STT_ENABLE},
    {"SWITCH_STT_DISABLE", SWITCH_STT_DISABLE},
};
inline constexpr QtxEnumerator kSptFrtModNames[] = {
    {"SPT_FRT_MOD_DISABLE", SPT_FRT_MOD_DISABLE},   {"SPT_FRT_MOD_FULL", SPT_FRT_MOD_FULL},
    {"SPT_FRT_MOD_PARTIAL", SPT_FRT_MOD_PARTIAL},   {"SPT_FRT_MOD_AMPDCNST", SPT_FRT_MOD_AMPDCNST},
    {"SPT_FRT_MOD_LOAMP", SPT_FRT_MOD_LOAMP},       {"SPT_FRT_MOD_AMPDMAX", SPT_FRT_MOD_AMPDMAX},
};
inline constexpr QtxEnumerator kWCtlHzRefModNames[] = {
    {"WCTLHZREFMOD_W", WCTLHZREFMOD_W},
    {"WCTLHZREFMOD_WNOM", WCTLHZREFMOD_WNOM},
    {"WCTLHZREFMOD_VANOM", WCTLHZREFMOD_VANOM},
};
inline constexpr QtxEnumerator kWCtlHzConfigModNames[] = {
    {"WCTLHZCONFIGMOD_HZGRA", WCTLHZCONFIGMOD_HZGRA},
    {"WCTLHZCONFIGMOD_W", WCTLHZCONFIGMOD_W},
};
inline constexpr QtxEnumerator kWCtlHzLoHiWRefModNames[] = {
    {"WCTLHZLOHI_WREFMOD_WNOM", WCTLHZLOHI_WREFMOD_WNOM},
    {"WCTLHZLOHI_WREFMOD_W", WCTLHZLOHI_WREFMOD_W},
    {"WCTLHZLOHI_WREFMOD_WSNPTMAX", WCTLHZLOHI_WREFMOD_WSNPTMAX},
};
inline constexpr QtxEnumerator kWCtlVolWRefModNames[] = {
    {"WCTLVOL_WREFMOD_WNOM", WCTLVOL_WREFMOD_WNOM},
    {"WCTLVOL_WREFMOD_W", WCTLVOL_WREFMOD_W},
    {"WCTLVOL_WREFMOD_WSNPTMAX", WCTLVOL_WREFMOD_WSNPTMAX},
};
inline constexpr QtxEnumerator kFrtVolFilModNames[] = {
    {"FRTVOLFILMOD_PT1", FRTVOLFILMOD_PT1},
    {"FRTVOLFILMOD_VOLRTG", FRTVOLFILMOD_VOLRTG},
};
inline constexpr QtxEnumerator kVolNomSptModNames[] = {
    {"VOLNOMSPTMOD_VOLNOMSPT", VOLNOMSPTMOD_VOLNOMSPT},
    {"VOLNOMSPTMOD_INVMS_VOLPSNOM", VOLNOMSPTMOD_INVMS_VOLPSNOM},
    {"VOLNOMSPTMOD_INVMS_VOLPSNOM_INITMEAS", VOLNOMSPTMOD_INVMS_VOLPSNOM_INITMEAS},
};
inline constexpr QtxEnumerator kVArCtlWVArRefModNames[] = {
    {"VARCTLW_VARREFMOD_WNOM", VARCTLW_VARREFMOD_WNOM},
    {"VARCTLW_VARREFMOD_VARNOM", VARCTLW_VARREFMOD_VARNOM},
};
inline constexpr QtxEnumerator kVArCtlVolConfigModNames[] = {
    {"VARCTLVOLCONFIGMOD_GRA", VARCTLVOLCONFIGMOD_GRA},
    {"VARCTLVOLCONFIGMOD_VAR", VARCTLVOLCONFIGMOD_VAR},
};
inline constexpr QtxEnumerator kVArCtlVolVArRefModNames[] = {
    {"VARCTLVOL_VARREFMOD_WNOM", VARCTLVOL_VARREFMOD_WNOM},
    {"VARCTLVOL_VARREFMOD_VANOM", VARCTLVOL_VARREFMOD_VANOM},
};
inline constexpr QtxEnumerator kVCtlVolMonModNames[] = {
    {"VCTLVOLMONMOD_PHPH", VCTLVOLMONMOD_PHPH},
    {"VCTLVOLMONMOD_PHN_PHPH", VCTLVOLMONMOD_PHN_PHPH},
};

// The enumerators of one enumeration (empty for None).
constexpr std::span<const QtxEnumerator> QTX_Enumerators(QtxEnumeration e) {
  switch (e) {
    case QtxEnumeration::None: break;
    case QtxEnumeration::SWITCH_STT: return kSwitchSttNames;
    case QtxEnumeration::SPT_FRT_MOD: return kSptFrtModNames;
    case QtxEnumeration::WCTLHZREFMOD: return kWCtlHzRefModNames;
    case QtxEnumeration::WCTLHZCONFIGMOD: return kWCtlHzConfigModNames;
    case QtxEnumeration::WCTLHZLOHI_WREFMOD: return kWCtlHzLoHiWRefModNames;
    case QtxEnumeration::WCTLVOL_WREFMOD: return kWCtlVolWRefModNames;
    case QtxEnumeration::FRTVOLFILMOD: return kFrtVolFilModNames;
    case QtxEnumeration::VOLNOMSPTMOD: return kVolNomSptModNames;
    case QtxEnumeration::VARCTLW_VARREFMOD: return kVArCtlWVArRefModNames;
    case QtxEnumeration::VARCTLVOLCONFIGMOD: return kVArCtlVolConfigModNames;
    case QtxEnumeration::VARCTLVOL_VARREFMOD: return kVArCtlVolVArRefModNames;
    case QtxEnumeration::VCTLVOLMONMOD: return kVCtlVolMonModNames;
  }
  return {};
}

// Looks a name up in its own enumeration (never by suffix: WCTLHZREFMOD_WNOM
// is 1, WCTLHZLOHI_WREFMOD_WNOM is 0). False when the enumeration has no
// enumerator of that exact name.
constexpr bool QTX_EnumCode(QtxEnumeration e, std::string_view name, std::int32_t& code) {
  for (const QtxEnumerator& en : QTX_Enumerators(e)) {
    if (en.name == name) {
      code = en.code;
      return true;
    }
  }
  return false;
}

}  // namespace korva
