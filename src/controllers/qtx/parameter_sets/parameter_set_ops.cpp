// The grid-code parameter-set operations, and the check that every key's
// offset and storage type are those of its field in the block layout.
#include "controllers/qtx/parameter_sets/parameter_set_ops.hpp"

#include <cstddef>
#include <type_traits>

#include "controllers/qtx/qtx_log.hpp"

namespace korva {

namespace {

// A key fits its field when it has the field's name, offset and storage type.
template <class Field>
constexpr bool QTX_KeyFits(int k, std::string_view field, std::size_t offset) {
  // The lookup is done during compilation, because the calls below stand inside static_assert. The
  // index counts from zero, so HzRtg is key 0. An index past the end of kQtxParKeys is no constant
  // expression, so it stops the build instead of reading stray memory.
  const QtxParKey& key = kQtxParKeys[k];
  // Name and offset are compared separately because they catch different slips. Two float rows
  // swapped in the table would still agree in type, but the name at the given index would differ.
  // A field moved inside QtxParameters keeps its name and type, but its offsetof changes and no
  // longer equals an offset left as it was. The name is compared by its characters, since field is
  // a string_view.
  if (key.name != field || key.offset != offset) return false;
  // The types must match exactly, as std::is_same_v accepts no conversion and ignores equal size.
  // A member that is const, or an enum type with a 32-bit base, is therefore rejected even though
  // its bytes would look the same. Such a member needs its own case here before a key can describe
  // it.
  switch (key.type) {
    // A key of type F accepts float and nothing else. A member changed to double would grow from
    // four bytes to eight on the usual platforms, and the mismatch shows up here as a failed build
    // rather than as half-written values at run time.
    case QtxParType::F: return std::is_same_v<Field, float>;
    case QtxParType::I:
    case QtxParType::E: return std::is_same_v<Field, std::int32_t>;
    // The 16-bit case is kept apart from the 32-bit ones because the width matters to whoever
    // writes the field. Four bytes written to a two-byte field would also change the two bytes
    // that follow it. A signed 16-bit member does not match either.
    case QtxParType::U16: return std::is_same_v<Field, std::uint16_t>;
  }
  // This is reached when the key's type is none of the values named in the switch. Returning false
  // makes a newly added QtxParType value fail the assertions of the keys that use it, until a case
  // here says which C++ type it stands for.
  return false;
}

// Key 2 goes to the command inputs; key 133 is the 16-bit word that the
// configuration key WCtlLoHz_DrgIndMod names; key 26 is the field that the
// old key Frt_WaitTm also sets.
static_assert(QTX_KeyFits<decltype(QtxParameters::HzRtg)>(0, "HzRtg", kPar + offsetof(QtxParameters, HzRtg)));
// Index 1 is the second key, the one that the note above calls key 2, since that note counts from
// one and the indexes count from zero. Its place comes from kCmd_HzSpt with no kPar added, and
// float is written out because no member of QtxParameters backs it. If the command input changes
// its type, this line must be changed by hand.
static_assert(QTX_KeyFits<float>(1, "HzSpt", kCmd_HzSpt));
// From here on the expected offset is the start of the parameters, kPar, plus the position of the
// member inside QtxParameters. A member eight bytes into the structure must have kPar + 8 in the
// key table. Leaving out kPar would give a position relative to the structure and not to the
// block.
static_assert(QTX_KeyFits<decltype(QtxParameters::Aid_Mod)>(2, "Aid_Mod", kPar + offsetof(QtxParameters, Aid_Mod)));
// Taking the type with decltype means that a member's type is stated once, in QtxParameters.
// Changing it there makes this check fail until the key's QtxParType is changed too. The use of
// offsetof also asks that QtxParameters stay a standard-layout type, so it should gain no virtual
// functions or reference members.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzMod)>(3, "WCtlHzMod", kPar + offsetof(QtxParameters, WCtlHzMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_DrgIndMod)>(4, "WCtlHz_DrgIndMod", kPar + offsetof(QtxParameters, WCtlHz_DrgIndMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_RefMod)>(5, "WCtlHz_RefMod", kPar + offsetof(QtxParameters, WCtlHz_RefMod)));
// The number, the string and the two member names on a line must describe the same field. A copied
// line in which just the number was changed fails, because the name found at the new index differs
// from the string. A line whose two member names disagree fails too, unless type and offset happen
// to coincide.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_Hz1)>(6, "WCtlHz_Hz1", kPar + offsetof(QtxParameters, WCtlHz_Hz1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_Hz2)>(7, "WCtlHz_Hz2", kPar + offsetof(QtxParameters, WCtlHz_Hz2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_Hz3)>(8, "WCtlHz_Hz3", kPar + offsetof(QtxParameters, WCtlHz_Hz3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_Hz4)>(9, "WCtlHz_Hz4", kPar + offsetof(QtxParameters, WCtlHz_Hz4)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_HzGra1)>(10, "WCtlHz_HzGra1", kPar + offsetof(QtxParameters, WCtlHz_HzGra1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_HzGra2)>(11, "WCtlHz_HzGra2", kPar + offsetof(QtxParameters, WCtlHz_HzGra2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_HzGra3)>(12, "WCtlHz_HzGra3", kPar + offsetof(QtxParameters, WCtlHz_HzGra3)));
// The stop limits come as minimum, maximum and time at 13, 14 and 15. The WCtlLoHz group keeps
// that order at 141 to 143, but the WCtlHzLoHi group does not, so its lines cannot be made by
// copying these and changing the prefix.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_HzStopMin)>(13, "WCtlHz_HzStopMin", kPar + offsetof(QtxParameters, WCtlHz_HzStopMin)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_HzStopMax)>(14, "WCtlHz_HzStopMax", kPar + offsetof(QtxParameters, WCtlHz_HzStopMax)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_HzStopTm)>(15, "WCtlHz_HzStopTm", kPar + offsetof(QtxParameters, WCtlHz_HzStopTm)));
// The name ends in Ena, yet the member has to be a float, a std::int32_t or a std::uint16_t like
// the others. A bool would match no case in QTX_KeyFits, so turning a switch field into bool
// breaks the build at its line.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_WGraPosEna)>(16, "WCtlHz_WGraPosEna", kPar + offsetof(QtxParameters, WCtlHz_WGraPosEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_WGraNegEna)>(17, "WCtlHz_WGraNegEna", kPar + offsetof(QtxParameters, WCtlHz_WGraNegEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_WGraPos)>(18, "WCtlHz_WGraPos", kPar + offsetof(QtxParameters, WCtlHz_WGraPos)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_WGraNeg)>(19, "WCtlHz_WGraNeg", kPar + offsetof(QtxParameters, WCtlHz_WGraNeg)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_HzQtlIntv)>(20, "WCtlHz_HzQtlIntv", kPar + offsetof(QtxParameters, WCtlHz_HzQtlIntv)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WGraReconMod)>(21, "WGraReconMod", kPar + offsetof(QtxParameters, WGraReconMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WGraRecon)>(22, "WGraRecon", kPar + offsetof(QtxParameters, WGraRecon)));
// The low value comes before the high one here, at 23 and 24. The FrtStep pair at 168 and 169 has
// them the other way round. If all these members share a type, a swapped pair would be noticed
// through its name and offset and not through its type.
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_LoDb)>(23, "Frt_LoDb", kPar + offsetof(QtxParameters, Frt_LoDb)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_HiDb)>(24, "Frt_HiDb", kPar + offsetof(QtxParameters, Frt_HiDb)));
// Index 25 is the field that the note above calls key 26, again counted from one. The old key name
// it mentions is not a string in this list of checks, so this line vouches for the field under the
// name Frt_WaitTmHi and says nothing about the older spelling.
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_WaitTmHi)>(25, "Frt_WaitTmHi", kPar + offsetof(QtxParameters, Frt_WaitTmHi)));
// Voltage references and gradients are grouped by side: low references 26 to 28, low gradients 29
// to 31, then high references 32 to 34 and high gradients 35 to 37. A reference and the gradient
// with the same number are three apart, for example Frt_LoVolRef2 at 27 and Frt_LoGra2 at 30.
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_LoVolRef1)>(26, "Frt_LoVolRef1", kPar + offsetof(QtxParameters, Frt_LoVolRef1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_LoVolRef2)>(27, "Frt_LoVolRef2", kPar + offsetof(QtxParameters, Frt_LoVolRef2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_LoVolRef3)>(28, "Frt_LoVolRef3", kPar + offsetof(QtxParameters, Frt_LoVolRef3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_LoGra1)>(29, "Frt_LoGra1", kPar + offsetof(QtxParameters, Frt_LoGra1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_LoGra2)>(30, "Frt_LoGra2", kPar + offsetof(QtxParameters, Frt_LoGra2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_LoGra3)>(31, "Frt_LoGra3", kPar + offsetof(QtxParameters, Frt_LoGra3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_HiVolRef1)>(32, "Frt_HiVolRef1", kPar + offsetof(QtxParameters, Frt_HiVolRef1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_HiVolRef2)>(33, "Frt_HiVolRef2", kPar + offsetof(QtxParameters, Frt_HiVolRef2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_HiVolRef3)>(34, "Frt_HiVolRef3", kPar + offsetof(QtxParameters, Frt_HiVolRef3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_HiGra1)>(35, "Frt_HiGra1", kPar + offsetof(QtxParameters, Frt_HiGra1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_HiGra2)>(36, "Frt_HiGra2", kPar + offsetof(QtxParameters, Frt_HiGra2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_HiGra3)>(37, "Frt_HiGra3", kPar + offsetof(QtxParameters, Frt_HiGra3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_AmpDGra)>(38, "Frt_AmpDGra", kPar + offsetof(QtxParameters, Frt_AmpDGra)));
static_assert(QTX_KeyFits<decltype(QtxParameters::DcCtl_VecLenSpt)>(39, "DcCtl_VecLenSpt", kPar + offsetof(QtxParameters, DcCtl_VecLenSpt)));
// The upper nominal limit precedes the lower one here and again for HzCtl at 62 and 63. The keys
// of the same names with Recon at the end are not next to these but at 165 and 241 to 243, so a
// change to one set of limits should include a search by name for the other.
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_OpMaxNom)>(40, "VCtl_OpMaxNom", kPar + offsetof(QtxParameters, VCtl_OpMaxNom)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_OpMinNom)>(41, "VCtl_OpMinNom", kPar + offsetof(QtxParameters, VCtl_OpMinNom)));
// Five limits are followed by their five times, so a limit and its time are five indexes apart.
// VCtl_Hi3Lim is 44 and VCtl_Hi3LimTm is 49. The distance is the number of levels, so it differs
// from the HzCtl group, which has six.
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi1Lim)>(42, "VCtl_Hi1Lim", kPar + offsetof(QtxParameters, VCtl_Hi1Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi2Lim)>(43, "VCtl_Hi2Lim", kPar + offsetof(QtxParameters, VCtl_Hi2Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi3Lim)>(44, "VCtl_Hi3Lim", kPar + offsetof(QtxParameters, VCtl_Hi3Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi4Lim)>(45, "VCtl_Hi4Lim", kPar + offsetof(QtxParameters, VCtl_Hi4Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi5Lim)>(46, "VCtl_Hi5Lim", kPar + offsetof(QtxParameters, VCtl_Hi5Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi1LimTm)>(47, "VCtl_Hi1LimTm", kPar + offsetof(QtxParameters, VCtl_Hi1LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi2LimTm)>(48, "VCtl_Hi2LimTm", kPar + offsetof(QtxParameters, VCtl_Hi2LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi3LimTm)>(49, "VCtl_Hi3LimTm", kPar + offsetof(QtxParameters, VCtl_Hi3LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi4LimTm)>(50, "VCtl_Hi4LimTm", kPar + offsetof(QtxParameters, VCtl_Hi4LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Hi5LimTm)>(51, "VCtl_Hi5LimTm", kPar + offsetof(QtxParameters, VCtl_Hi5LimTm)));
// The low side repeats the pattern of the high side ten indexes later: VCtl_Hi1Lim is 42 and
// VCtl_Lo1Lim is 52, while VCtl_Hi1LimTm is 47 and VCtl_Lo1LimTm is 57. A new level would have to
// go into four runs, and each insertion shifts the indexes after it.
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo1Lim)>(52, "VCtl_Lo1Lim", kPar + offsetof(QtxParameters, VCtl_Lo1Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo2Lim)>(53, "VCtl_Lo2Lim", kPar + offsetof(QtxParameters, VCtl_Lo2Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo3Lim)>(54, "VCtl_Lo3Lim", kPar + offsetof(QtxParameters, VCtl_Lo3Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo4Lim)>(55, "VCtl_Lo4Lim", kPar + offsetof(QtxParameters, VCtl_Lo4Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo5Lim)>(56, "VCtl_Lo5Lim", kPar + offsetof(QtxParameters, VCtl_Lo5Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo1LimTm)>(57, "VCtl_Lo1LimTm", kPar + offsetof(QtxParameters, VCtl_Lo1LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo2LimTm)>(58, "VCtl_Lo2LimTm", kPar + offsetof(QtxParameters, VCtl_Lo2LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo3LimTm)>(59, "VCtl_Lo3LimTm", kPar + offsetof(QtxParameters, VCtl_Lo3LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo4LimTm)>(60, "VCtl_Lo4LimTm", kPar + offsetof(QtxParameters, VCtl_Lo4LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Lo5LimTm)>(61, "VCtl_Lo5LimTm", kPar + offsetof(QtxParameters, VCtl_Lo5LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_OpMaxNom)>(62, "HzCtl_OpMaxNom", kPar + offsetof(QtxParameters, HzCtl_OpMaxNom)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_OpMinNom)>(63, "HzCtl_OpMinNom", kPar + offsetof(QtxParameters, HzCtl_OpMinNom)));
// HzCtl has six levels on each side, so a limit and its time are six apart: HzCtl_Hi6Lim is 69 and
// HzCtl_Hi6LimTm is 75. Reusing the distance of five from VCtl would land on HzCtl_Hi5LimTm at 74,
// which the name comparison rejects.
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi1Lim)>(64, "HzCtl_Hi1Lim", kPar + offsetof(QtxParameters, HzCtl_Hi1Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi2Lim)>(65, "HzCtl_Hi2Lim", kPar + offsetof(QtxParameters, HzCtl_Hi2Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi3Lim)>(66, "HzCtl_Hi3Lim", kPar + offsetof(QtxParameters, HzCtl_Hi3Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi4Lim)>(67, "HzCtl_Hi4Lim", kPar + offsetof(QtxParameters, HzCtl_Hi4Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi5Lim)>(68, "HzCtl_Hi5Lim", kPar + offsetof(QtxParameters, HzCtl_Hi5Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi6Lim)>(69, "HzCtl_Hi6Lim", kPar + offsetof(QtxParameters, HzCtl_Hi6Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi1LimTm)>(70, "HzCtl_Hi1LimTm", kPar + offsetof(QtxParameters, HzCtl_Hi1LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi2LimTm)>(71, "HzCtl_Hi2LimTm", kPar + offsetof(QtxParameters, HzCtl_Hi2LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi3LimTm)>(72, "HzCtl_Hi3LimTm", kPar + offsetof(QtxParameters, HzCtl_Hi3LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi4LimTm)>(73, "HzCtl_Hi4LimTm", kPar + offsetof(QtxParameters, HzCtl_Hi4LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi5LimTm)>(74, "HzCtl_Hi5LimTm", kPar + offsetof(QtxParameters, HzCtl_Hi5LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Hi6LimTm)>(75, "HzCtl_Hi6LimTm", kPar + offsetof(QtxParameters, HzCtl_Hi6LimTm)));
// Twelve indexes separate the high and the low side, six limits and six times. HzCtl_Hi4LimTm at
// 73 therefore has its low partner HzCtl_Lo4LimTm at 85.
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo1Lim)>(76, "HzCtl_Lo1Lim", kPar + offsetof(QtxParameters, HzCtl_Lo1Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo2Lim)>(77, "HzCtl_Lo2Lim", kPar + offsetof(QtxParameters, HzCtl_Lo2Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo3Lim)>(78, "HzCtl_Lo3Lim", kPar + offsetof(QtxParameters, HzCtl_Lo3Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo4Lim)>(79, "HzCtl_Lo4Lim", kPar + offsetof(QtxParameters, HzCtl_Lo4Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo5Lim)>(80, "HzCtl_Lo5Lim", kPar + offsetof(QtxParameters, HzCtl_Lo5Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo6Lim)>(81, "HzCtl_Lo6Lim", kPar + offsetof(QtxParameters, HzCtl_Lo6Lim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo1LimTm)>(82, "HzCtl_Lo1LimTm", kPar + offsetof(QtxParameters, HzCtl_Lo1LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo2LimTm)>(83, "HzCtl_Lo2LimTm", kPar + offsetof(QtxParameters, HzCtl_Lo2LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo3LimTm)>(84, "HzCtl_Lo3LimTm", kPar + offsetof(QtxParameters, HzCtl_Lo3LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo4LimTm)>(85, "HzCtl_Lo4LimTm", kPar + offsetof(QtxParameters, HzCtl_Lo4LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo5LimTm)>(86, "HzCtl_Lo5LimTm", kPar + offsetof(QtxParameters, HzCtl_Lo5LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Lo6LimTm)>(87, "HzCtl_Lo6LimTm", kPar + offsetof(QtxParameters, HzCtl_Lo6LimTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_DifMax)>(88, "HzCtl_DifMax", kPar + offsetof(QtxParameters, HzCtl_DifMax)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_DifMaxTm)>(89, "HzCtl_DifMaxTm", kPar + offsetof(QtxParameters, HzCtl_DifMaxTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::GriErrTm)>(90, "GriErrTm", kPar + offsetof(QtxParameters, GriErrTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_Mod)>(91, "Frt_Mod", kPar + offsetof(QtxParameters, Frt_Mod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WGraMod)>(92, "WGraMod", kPar + offsetof(QtxParameters, WGraMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArGraMod)>(93, "VArGraMod", kPar + offsetof(QtxParameters, VArGraMod)));
// The two runs here have different lengths, three WRef keys and five PFRef keys. The equal digits
// in PFCtlW_WRef2 and PFCtlW_PFRef2 should not be taken as a sign that the keys form pairs,
// because PFCtlW_PFRef4 and PFCtlW_PFRef5 have no WRef key of their number.
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_WRef1)>(94, "PFCtlW_WRef1", kPar + offsetof(QtxParameters, PFCtlW_WRef1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_WRef2)>(95, "PFCtlW_WRef2", kPar + offsetof(QtxParameters, PFCtlW_WRef2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_WRef3)>(96, "PFCtlW_WRef3", kPar + offsetof(QtxParameters, PFCtlW_WRef3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_PFRef1)>(97, "PFCtlW_PFRef1", kPar + offsetof(QtxParameters, PFCtlW_PFRef1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_PFRef2)>(98, "PFCtlW_PFRef2", kPar + offsetof(QtxParameters, PFCtlW_PFRef2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_PFRef3)>(99, "PFCtlW_PFRef3", kPar + offsetof(QtxParameters, PFCtlW_PFRef3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_PFRef4)>(100, "PFCtlW_PFRef4", kPar + offsetof(QtxParameters, PFCtlW_PFRef4)));
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_PFRef5)>(101, "PFCtlW_PFRef5", kPar + offsetof(QtxParameters, PFCtlW_PFRef5)));
static_assert(QTX_KeyFits<decltype(QtxParameters::PFCtlW_VolMod)>(102, "PFCtlW_VolMod", kPar + offsetof(QtxParameters, PFCtlW_VolMod)));
// A single key carries the first reference for both the low and the high side, which is why the
// separate LoVolRef and HiVolRef keys begin at 2. A change to this value affects both sides at
// once. Index 260 combines the first VAr values in the same way.
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoVolRef1HiVolRef1)>(103, "VArCtlVol_LoVolRef1HiVolRef1", kPar + offsetof(QtxParameters, VArCtlVol_LoVolRef1HiVolRef1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoVolRef2)>(104, "VArCtlVol_LoVolRef2", kPar + offsetof(QtxParameters, VArCtlVol_LoVolRef2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoVolRef3)>(105, "VArCtlVol_LoVolRef3", kPar + offsetof(QtxParameters, VArCtlVol_LoVolRef3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_HiVolRef2)>(106, "VArCtlVol_HiVolRef2", kPar + offsetof(QtxParameters, VArCtlVol_HiVolRef2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_HiVolRef3)>(107, "VArCtlVol_HiVolRef3", kPar + offsetof(QtxParameters, VArCtlVol_HiVolRef3)));
// The gradients alternate between low and high for each number, at 108 to 113, whereas the
// references just above list the low side first and then the high side. Code that walks both runs
// with one loop counter would pair the wrong entries.
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoGra1)>(108, "VArCtlVol_LoGra1", kPar + offsetof(QtxParameters, VArCtlVol_LoGra1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_HiGra1)>(109, "VArCtlVol_HiGra1", kPar + offsetof(QtxParameters, VArCtlVol_HiGra1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoGra2)>(110, "VArCtlVol_LoGra2", kPar + offsetof(QtxParameters, VArCtlVol_LoGra2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_HiGra2)>(111, "VArCtlVol_HiGra2", kPar + offsetof(QtxParameters, VArCtlVol_HiGra2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoGra3)>(112, "VArCtlVol_LoGra3", kPar + offsetof(QtxParameters, VArCtlVol_LoGra3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_HiGra3)>(113, "VArCtlVol_HiGra3", kPar + offsetof(QtxParameters, VArCtlVol_HiGra3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VArSptFilTm)>(114, "VArCtlVol_VArSptFilTm", kPar + offsetof(QtxParameters, VArCtlVol_VArSptFilTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_WMod)>(115, "VArCtlVol_WMod", kPar + offsetof(QtxParameters, VArCtlVol_WMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_WEnaW)>(116, "VArCtlVol_WEnaW", kPar + offsetof(QtxParameters, VArCtlVol_WEnaW)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_WDsaW)>(117, "VArCtlVol_WDsaW", kPar + offsetof(QtxParameters, VArCtlVol_WDsaW)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_WDsaTm)>(118, "VArCtlVol_WDsaTm", kPar + offsetof(QtxParameters, VArCtlVol_WDsaTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::AmpGraMod)>(119, "AmpGraMod", kPar + offsetof(QtxParameters, AmpGraMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::AmpGra)>(120, "AmpGra", kPar + offsetof(QtxParameters, AmpGra)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_VolFilMod)>(121, "Frt_VolFilMod", kPar + offsetof(QtxParameters, Frt_VolFilMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_PRC024EMod)>(122, "HzCtl_PRC024EMod", kPar + offsetof(QtxParameters, HzCtl_PRC024EMod)));
// These four keys are ordered by quantity first and by HzCtl or VCtl second: the two times at 123
// and 124, then the two corrections at 125 and 126. HzCtl_CorrTm therefore belongs with HzCtl_Corr
// two places later, not with its direct neighbour. The matching CorrFac keys are at 257 and 258.
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_CorrTm)>(123, "HzCtl_CorrTm", kPar + offsetof(QtxParameters, HzCtl_CorrTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_CorrTm)>(124, "VCtl_CorrTm", kPar + offsetof(QtxParameters, VCtl_CorrTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_Corr)>(125, "HzCtl_Corr", kPar + offsetof(QtxParameters, HzCtl_Corr)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_Corr)>(126, "VCtl_Corr", kPar + offsetof(QtxParameters, VCtl_Corr)));
// The remaining WCtlHz keys stand apart from the main run at 3 to 20. The W values start at
// WCtlHz_W2, as there is no WCtlHz_W1 among these checks, so a loop over the points needs a
// special case for the first one.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_CfgMod)>(127, "WCtlHz_CfgMod", kPar + offsetof(QtxParameters, WCtlHz_CfgMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_W2)>(128, "WCtlHz_W2", kPar + offsetof(QtxParameters, WCtlHz_W2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_W3)>(129, "WCtlHz_W3", kPar + offsetof(QtxParameters, WCtlHz_W3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHz_W4)>(130, "WCtlHz_W4", kPar + offsetof(QtxParameters, WCtlHz_W4)));
// The WCtlLoHz keys from here to 148 mirror the WCtlHz keys at 3 to 20, each 128 places further
// on. WCtlHz_Hz1 is 6 and WCtlLoHz_Hz1 is 134; WCtlHz_HzQtlIntv is 20 and WCtlLoHz_HzQtlIntv is
// 148.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHzMod)>(131, "WCtlLoHzMod", kPar + offsetof(QtxParameters, WCtlLoHzMod)));
// The string and the member differ on purpose of the check: the key is called WCtlLoHz_DrgIndEna,
// while the field in QtxParameters is WCtlLoHz_DrgIndMod. This is index 132, the key 133 of the
// note above. Making the string equal to the member name would break the build, because it is
// compared with the name in the key table.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_DrgIndMod)>(132, "WCtlLoHz_DrgIndEna", kPar + offsetof(QtxParameters, WCtlLoHz_DrgIndMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_RefMod)>(133, "WCtlLoHz_RefMod", kPar + offsetof(QtxParameters, WCtlLoHz_RefMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_Hz1)>(134, "WCtlLoHz_Hz1", kPar + offsetof(QtxParameters, WCtlLoHz_Hz1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_Hz2)>(135, "WCtlLoHz_Hz2", kPar + offsetof(QtxParameters, WCtlLoHz_Hz2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_Hz3)>(136, "WCtlLoHz_Hz3", kPar + offsetof(QtxParameters, WCtlLoHz_Hz3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_Hz4)>(137, "WCtlLoHz_Hz4", kPar + offsetof(QtxParameters, WCtlLoHz_Hz4)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_HzGra1)>(138, "WCtlLoHz_HzGra1", kPar + offsetof(QtxParameters, WCtlLoHz_HzGra1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_HzGra2)>(139, "WCtlLoHz_HzGra2", kPar + offsetof(QtxParameters, WCtlLoHz_HzGra2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_HzGra3)>(140, "WCtlLoHz_HzGra3", kPar + offsetof(QtxParameters, WCtlLoHz_HzGra3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_HzStopMin)>(141, "WCtlLoHz_HzStopMin", kPar + offsetof(QtxParameters, WCtlLoHz_HzStopMin)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_HzStopMax)>(142, "WCtlLoHz_HzStopMax", kPar + offsetof(QtxParameters, WCtlLoHz_HzStopMax)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_HzStopTm)>(143, "WCtlLoHz_HzStopTm", kPar + offsetof(QtxParameters, WCtlLoHz_HzStopTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_WGraPosEna)>(144, "WCtlLoHz_WGraPosEna", kPar + offsetof(QtxParameters, WCtlLoHz_WGraPosEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_WGraNegEna)>(145, "WCtlLoHz_WGraNegEna", kPar + offsetof(QtxParameters, WCtlLoHz_WGraNegEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_WGraPos)>(146, "WCtlLoHz_WGraPos", kPar + offsetof(QtxParameters, WCtlLoHz_WGraPos)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_WGraNeg)>(147, "WCtlLoHz_WGraNeg", kPar + offsetof(QtxParameters, WCtlLoHz_WGraNeg)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_HzQtlIntv)>(148, "WCtlLoHz_HzQtlIntv", kPar + offsetof(QtxParameters, WCtlLoHz_HzQtlIntv)));
// The distance to the WCtlHz counterparts changes here from 128 to 22, since WCtlHz_CfgMod is 127
// and this key is 149. The three W keys follow with the same distance, so WCtlLoHz_W4 at 152
// answers to WCtlHz_W4 at 130.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_CfgMod)>(149, "WCtlLoHz_CfgMod", kPar + offsetof(QtxParameters, WCtlLoHz_CfgMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_W2)>(150, "WCtlLoHz_W2", kPar + offsetof(QtxParameters, WCtlLoHz_W2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_W3)>(151, "WCtlLoHz_W3", kPar + offsetof(QtxParameters, WCtlLoHz_W3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlLoHz_W4)>(152, "WCtlLoHz_W4", kPar + offsetof(QtxParameters, WCtlLoHz_W4)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Pld_ThetaOfs)>(153, "Pld_ThetaOfs", kPar + offsetof(QtxParameters, Pld_ThetaOfs)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Aid_DetLim)>(154, "Aid_DetLim", kPar + offsetof(QtxParameters, Aid_DetLim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VolNomKp)>(155, "VArCtlVol_VolNomKp", kPar + offsetof(QtxParameters, VArCtlVol_VolNomKp)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VolNomKi)>(156, "VArCtlVol_VolNomKi", kPar + offsetof(QtxParameters, VArCtlVol_VolNomKi)));
// Closely named keys can lie far apart, because an index is just a position in the table.
// Frt_AmpDGra is 38, Frt_AmpQGra is 157 and Frt_AmpQLim is 167. Look a key up by its name when
// changing it, and do not expect its relatives beside it.
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_AmpQGra)>(157, "Frt_AmpQGra", kPar + offsetof(QtxParameters, Frt_AmpQGra)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WGraStr)>(158, "WGraStr", kPar + offsetof(QtxParameters, WGraStr)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_EnaTm)>(159, "VArCtlVol_EnaTm", kPar + offsetof(QtxParameters, VArCtlVol_EnaTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Gra_Corr)>(160, "Gra_Corr", kPar + offsetof(QtxParameters, Gra_Corr)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Aid_HzFilTm)>(161, "Aid_HzFilTm", kPar + offsetof(QtxParameters, Aid_HzFilTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VArSptDl)>(162, "VArCtlVol_VArSptDl", kPar + offsetof(QtxParameters, VArCtlVol_VArSptDl)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_GraPosNegEna)>(163, "VArCtlVol_GraPosNegEna", kPar + offsetof(QtxParameters, VArCtlVol_GraPosNegEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_GraPosNeg)>(164, "VArCtlVol_GraPosNeg", kPar + offsetof(QtxParameters, VArCtlVol_GraPosNeg)));
// This is the first of the four Recon limits. The other three follow much later, at 241 to 243, so
// an edit that treats the four as one run starting here would reach Frt_WaitTmLo at 166 next.
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_OpMaxNomRecon)>(165, "HzCtl_OpMaxNomRecon", kPar + offsetof(QtxParameters, HzCtl_OpMaxNomRecon)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_WaitTmLo)>(166, "Frt_WaitTmLo", kPar + offsetof(QtxParameters, Frt_WaitTmLo)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_AmpQLim)>(167, "Frt_AmpQLim", kPar + offsetof(QtxParameters, Frt_AmpQLim)));
// The high value comes first in this pair, the reverse of Frt_LoDb and Frt_HiDb at 23 and 24. Keep
// the order as it is, because the index and the name are tied together by the check.
static_assert(QTX_KeyFits<decltype(QtxParameters::FrtStep_HiDb)>(168, "FrtStep_HiDb", kPar + offsetof(QtxParameters, FrtStep_HiDb)));
static_assert(QTX_KeyFits<decltype(QtxParameters::FrtStep_LoDb)>(169, "FrtStep_LoDb", kPar + offsetof(QtxParameters, FrtStep_LoDb)));
static_assert(QTX_KeyFits<decltype(QtxParameters::FrtStep_ExpryTm)>(170, "FrtStep_ExpryTm", kPar + offsetof(QtxParameters, FrtStep_ExpryTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::FrtStep_Ena)>(171, "FrtStep_Ena", kPar + offsetof(QtxParameters, FrtStep_Ena)));
static_assert(QTX_KeyFits<decltype(QtxParameters::FrtStep_VolFilTm)>(172, "FrtStep_VolFilTm", kPar + offsetof(QtxParameters, FrtStep_VolFilTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_Ena)>(173, "WCtlVol_Ena", kPar + offsetof(QtxParameters, WCtlVol_Ena)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_CrvNumPt)>(174, "WCtlVol_CrvNumPt", kPar + offsetof(QtxParameters, WCtlVol_CrvNumPt)));
// Four Vol keys are followed by four W keys, which puts equal numbers four apart: WCtlVol_Vol3 is
// 177 and WCtlVol_W3 is 181. Unlike the WCtlHz and WCtlLoHz groups, this one does have a W1 key,
// at 179.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_Vol1)>(175, "WCtlVol_Vol1", kPar + offsetof(QtxParameters, WCtlVol_Vol1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_Vol2)>(176, "WCtlVol_Vol2", kPar + offsetof(QtxParameters, WCtlVol_Vol2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_Vol3)>(177, "WCtlVol_Vol3", kPar + offsetof(QtxParameters, WCtlVol_Vol3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_Vol4)>(178, "WCtlVol_Vol4", kPar + offsetof(QtxParameters, WCtlVol_Vol4)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_W1)>(179, "WCtlVol_W1", kPar + offsetof(QtxParameters, WCtlVol_W1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_W2)>(180, "WCtlVol_W2", kPar + offsetof(QtxParameters, WCtlVol_W2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_W3)>(181, "WCtlVol_W3", kPar + offsetof(QtxParameters, WCtlVol_W3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_W4)>(182, "WCtlVol_W4", kPar + offsetof(QtxParameters, WCtlVol_W4)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_WRefMod)>(183, "WCtlVol_WRefMod", kPar + offsetof(QtxParameters, WCtlVol_WRefMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_WFilEna)>(184, "WCtlVol_WFilEna", kPar + offsetof(QtxParameters, WCtlVol_WFilEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_WFilTm)>(185, "WCtlVol_WFilTm", kPar + offsetof(QtxParameters, WCtlVol_WFilTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_WGraEna)>(186, "WCtlVol_WGraEna", kPar + offsetof(QtxParameters, WCtlVol_WGraEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_WGraPos)>(187, "WCtlVol_WGraPos", kPar + offsetof(QtxParameters, WCtlVol_WGraPos)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_WGraNeg)>(188, "WCtlVol_WGraNeg", kPar + offsetof(QtxParameters, WCtlVol_WGraNeg)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlVol_ActDlTm)>(189, "WCtlVol_ActDlTm", kPar + offsetof(QtxParameters, WCtlVol_ActDlTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VolFilTm)>(190, "VArCtlVol_VolFilTm", kPar + offsetof(QtxParameters, VArCtlVol_VolFilTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VolNomSptMod)>(191, "VArCtlVol_VolNomSptMod", kPar + offsetof(QtxParameters, VArCtlVol_VolNomSptMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_CrvNumPt)>(192, "VArCtlW_CrvNumPt", kPar + offsetof(QtxParameters, VArCtlW_CrvNumPt)));
// Eight W keys and then eight VAr keys make up this table, so equal numbers are eight apart.
// VArCtlW_W3 is 195 and VArCtlW_VAr3 is 203. A mistake of one in the index meets a neighbour with
// a different digit and fails on the name.
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_W1)>(193, "VArCtlW_W1", kPar + offsetof(QtxParameters, VArCtlW_W1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_W2)>(194, "VArCtlW_W2", kPar + offsetof(QtxParameters, VArCtlW_W2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_W3)>(195, "VArCtlW_W3", kPar + offsetof(QtxParameters, VArCtlW_W3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_W4)>(196, "VArCtlW_W4", kPar + offsetof(QtxParameters, VArCtlW_W4)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_W5)>(197, "VArCtlW_W5", kPar + offsetof(QtxParameters, VArCtlW_W5)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_W6)>(198, "VArCtlW_W6", kPar + offsetof(QtxParameters, VArCtlW_W6)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_W7)>(199, "VArCtlW_W7", kPar + offsetof(QtxParameters, VArCtlW_W7)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_W8)>(200, "VArCtlW_W8", kPar + offsetof(QtxParameters, VArCtlW_W8)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VAr1)>(201, "VArCtlW_VAr1", kPar + offsetof(QtxParameters, VArCtlW_VAr1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VAr2)>(202, "VArCtlW_VAr2", kPar + offsetof(QtxParameters, VArCtlW_VAr2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VAr3)>(203, "VArCtlW_VAr3", kPar + offsetof(QtxParameters, VArCtlW_VAr3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VAr4)>(204, "VArCtlW_VAr4", kPar + offsetof(QtxParameters, VArCtlW_VAr4)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VAr5)>(205, "VArCtlW_VAr5", kPar + offsetof(QtxParameters, VArCtlW_VAr5)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VAr6)>(206, "VArCtlW_VAr6", kPar + offsetof(QtxParameters, VArCtlW_VAr6)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VAr7)>(207, "VArCtlW_VAr7", kPar + offsetof(QtxParameters, VArCtlW_VAr7)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VAr8)>(208, "VArCtlW_VAr8", kPar + offsetof(QtxParameters, VArCtlW_VAr8)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VArRefMod)>(209, "VArCtlW_VArRefMod", kPar + offsetof(QtxParameters, VArCtlW_VArRefMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VArFilEna)>(210, "VArCtlW_VArFilEna", kPar + offsetof(QtxParameters, VArCtlW_VArFilEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VArGraEna)>(211, "VArCtlW_VArGraEna", kPar + offsetof(QtxParameters, VArCtlW_VArGraEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VArDynEna)>(212, "VArCtlW_VArDynEna", kPar + offsetof(QtxParameters, VArCtlW_VArDynEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VArFilTm)>(213, "VArCtlW_VArFilTm", kPar + offsetof(QtxParameters, VArCtlW_VArFilTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VArGraPos)>(214, "VArCtlW_VArGraPos", kPar + offsetof(QtxParameters, VArCtlW_VArGraPos)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlW_VArGraNeg)>(215, "VArCtlW_VArGraNeg", kPar + offsetof(QtxParameters, VArCtlW_VArGraNeg)));
// Over and under values are laid out as four runs of three: HzOv at 216 to 218, HzOvGra at 219 to
// 221, HzUn at 222 to 224 and HzUnGra at 225 to 227. A frequency and its gradient are three apart,
// and the under value is six after the over value of the same number.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzOv1)>(216, "WCtlHzLoHi_HzOv1", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzOv1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzOv2)>(217, "WCtlHzLoHi_HzOv2", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzOv2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzOv3)>(218, "WCtlHzLoHi_HzOv3", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzOv3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzOvGra1)>(219, "WCtlHzLoHi_HzOvGra1", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzOvGra1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzOvGra2)>(220, "WCtlHzLoHi_HzOvGra2", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzOvGra2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzOvGra3)>(221, "WCtlHzLoHi_HzOvGra3", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzOvGra3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzUn1)>(222, "WCtlHzLoHi_HzUn1", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzUn1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzUn2)>(223, "WCtlHzLoHi_HzUn2", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzUn2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzUn3)>(224, "WCtlHzLoHi_HzUn3", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzUn3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzUnGra1)>(225, "WCtlHzLoHi_HzUnGra1", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzUnGra1)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzUnGra2)>(226, "WCtlHzLoHi_HzUnGra2", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzUnGra2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzUnGra3)>(227, "WCtlHzLoHi_HzUnGra3", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzUnGra3)));
// In this group the maximum comes before the minimum, and the stop time is not beside them but at
// 237. The WCtlHz and WCtlLoHz groups have minimum, maximum and time in a row.
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzStopMax)>(228, "WCtlHzLoHi_HzStopMax", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzStopMax)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzStopMin)>(229, "WCtlHzLoHi_HzStopMin", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzStopMin)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_WSptFilTm)>(230, "WCtlHzLoHi_WSptFilTm", kPar + offsetof(QtxParameters, WCtlHzLoHi_WSptFilTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_WGra)>(231, "WCtlHzLoHi_WGra", kPar + offsetof(QtxParameters, WCtlHzLoHi_WGra)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_OvGraWRefMod)>(232, "WCtlHzLoHi_OvGraWRefMod", kPar + offsetof(QtxParameters, WCtlHzLoHi_OvGraWRefMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_UnGraWRefMod)>(233, "WCtlHzLoHi_UnGraWRefMod", kPar + offsetof(QtxParameters, WCtlHzLoHi_UnGraWRefMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_DrgIndOvEna)>(234, "WCtlHzLoHi_DrgIndOvEna", kPar + offsetof(QtxParameters, WCtlHzLoHi_DrgIndOvEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_DrgIndUnEna)>(235, "WCtlHzLoHi_DrgIndUnEna", kPar + offsetof(QtxParameters, WCtlHzLoHi_DrgIndUnEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_WSptDl)>(236, "WCtlHzLoHi_WSptDl", kPar + offsetof(QtxParameters, WCtlHzLoHi_WSptDl)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHi_HzStopTm)>(237, "WCtlHzLoHi_HzStopTm", kPar + offsetof(QtxParameters, WCtlHzLoHi_HzStopTm)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WCtlHzLoHiMod)>(238, "WCtlHzLoHiMod", kPar + offsetof(QtxParameters, WCtlHzLoHiMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VolPsNomHiLim)>(239, "VArCtlVol_VolPsNomHiLim", kPar + offsetof(QtxParameters, VArCtlVol_VolPsNomHiLim)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VolPsNomLoLim)>(240, "VArCtlVol_VolPsNomLoLim", kPar + offsetof(QtxParameters, VArCtlVol_VolPsNomLoLim)));
// Together with index 165 these three complete the Recon limits. The order is HzCtl minimum, VCtl
// maximum, VCtl minimum, so the HzCtl maximum is the one that is missing from this run.
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_OpMinNomRecon)>(241, "HzCtl_OpMinNomRecon", kPar + offsetof(QtxParameters, HzCtl_OpMinNomRecon)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_OpMaxNomRecon)>(242, "VCtl_OpMaxNomRecon", kPar + offsetof(QtxParameters, VCtl_OpMaxNomRecon)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_OpMinNomRecon)>(243, "VCtl_OpMinNomRecon", kPar + offsetof(QtxParameters, VCtl_OpMinNomRecon)));
static_assert(QTX_KeyFits<decltype(QtxParameters::WSptMaxMinGra)>(244, "WSptMaxMinGra", kPar + offsetof(QtxParameters, WSptMaxMinGra)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_SepNsGraEna)>(245, "Frt_SepNsGraEna", kPar + offsetof(QtxParameters, Frt_SepNsGraEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::Frt_SepNsGra)>(246, "Frt_SepNsGra", kPar + offsetof(QtxParameters, Frt_SepNsGra)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VArOfs)>(247, "VArCtlVol_VArOfs", kPar + offsetof(QtxParameters, VArCtlVol_VArOfs)));
static_assert(QTX_KeyFits<decltype(QtxParameters::AcCtl_AmpABCtlEna)>(248, "AcCtl_AmpABCtlEna", kPar + offsetof(QtxParameters, AcCtl_AmpABCtlEna)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_PkLimBlkPwm_Ena)>(249, "VCtl_PkLimBlkPwm_Ena", kPar + offsetof(QtxParameters, VCtl_PkLimBlkPwm_Ena)));
static_assert(QTX_KeyFits<decltype(QtxParameters::AmpGraRmpDwn)>(250, "AmpGraRmpDwn", kPar + offsetof(QtxParameters, AmpGraRmpDwn)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_CfgMod)>(251, "VArCtlVol_CfgMod", kPar + offsetof(QtxParameters, VArCtlVol_CfgMod)));
// The second and third VAr values alternate between low and high at 252 to 255. The shared first
// value, VArCtlVol_LoVAr1HiVAr1, comes at 260 and not in front of them.
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoVAr2)>(252, "VArCtlVol_LoVAr2", kPar + offsetof(QtxParameters, VArCtlVol_LoVAr2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_HiVAr2)>(253, "VArCtlVol_HiVAr2", kPar + offsetof(QtxParameters, VArCtlVol_HiVAr2)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoVAr3)>(254, "VArCtlVol_LoVAr3", kPar + offsetof(QtxParameters, VArCtlVol_LoVAr3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_HiVAr3)>(255, "VArCtlVol_HiVAr3", kPar + offsetof(QtxParameters, VArCtlVol_HiVAr3)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_VolMonMod)>(256, "VCtl_VolMonMod", kPar + offsetof(QtxParameters, VCtl_VolMonMod)));
static_assert(QTX_KeyFits<decltype(QtxParameters::HzCtl_CorrFac)>(257, "HzCtl_CorrFac", kPar + offsetof(QtxParameters, HzCtl_CorrFac)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VCtl_CorrFac)>(258, "VCtl_CorrFac", kPar + offsetof(QtxParameters, VCtl_CorrFac)));
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_VArRefMod)>(259, "VArCtlVol_VArRefMod", kPar + offsetof(QtxParameters, VArCtlVol_VArRefMod)));
// The checks end at index 260, so they cover 261 keys counted from 0. A key added at the end of
// the table is covered once it gets its own line here. A key inserted in the middle moves all
// later keys by one, and the lines for those keys then fail until their numbers are raised.
static_assert(QTX_KeyFits<decltype(QtxParameters::VArCtlVol_LoVAr1HiVAr1)>(260, "VArCtlVol_LoVAr1HiVAr1", kPar + offsetof(QtxParameters, VArCtlVol_LoVAr1HiVAr1)));

}  // namespace

// Applies one parameter set to one block, and all the numbered functions below pass through here.
// The work of writing is left to QTX_StoreParSet, while this function supplies the target bytes
// and a place for its messages. It returns nothing, so a caller learns of trouble from the log at
// most. It takes no lock and does not reset the block first, so callers must keep other users of
// the block in mind.
void QTX_ApplyParSet(const QtxParSet& set, QtxInstanceBlock* block) {
  // The sink is fetched from the block once, before the store gets write access to the same block.
  // The lambda below then keeps its own copy and does not have to consult the block for each
  // message.
  const QtxLogSink log = QTX_LogStream(block);
  // The block is handed over as raw bytes because the key offsets count bytes from its start. An
  // offset of 12 must mean the twelfth byte after the start, while adding 12 to a QtxInstanceBlock
  // pointer would skip twelve whole blocks. Access through unsigned char is allowed for any object
  // type. The pointer must be the true start of a block, or every offset checked above points to
  // the wrong place. The callback passes each line straight on, as a string_view does not own its
  // text.
  QTX_StoreParSet(set, reinterpret_cast<unsigned char*>(block),
                  [log](std::string_view line) { QTX_LogText(log, line); });
}

// These functions fix the set and leave the block as the one argument, so they all share one
// signature and can be called or pointed to without naming a set. The number in the name is the
// position in kQtxParSets. Reordering that table would make a function apply a different set
// without any compile error.
void ZUR_QTX_ParSet00(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[0], block); }
void ZUR_QTX_ParSet01(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[1], block); }
void ZUR_QTX_ParSet02(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[2], block); }
void ZUR_QTX_ParSet03(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[3], block); }
void ZUR_QTX_ParSet04(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[4], block); }
void ZUR_QTX_ParSet05(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[5], block); }
void ZUR_QTX_ParSet06(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[6], block); }
void ZUR_QTX_ParSet07(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[7], block); }
// The index is written as plain 8 although the name ends in 08. A leading zero makes an integer
// literal octal in C++, so 08 would not compile, and 010 would silently mean 8. Keep the indexes
// free of leading zeros when adding a function.
void ZUR_QTX_ParSet08(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[8], block); }
void ZUR_QTX_ParSet09(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[9], block); }
void ZUR_QTX_ParSet10(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[10], block); }
void ZUR_QTX_ParSet11(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[11], block); }
void ZUR_QTX_ParSet12(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[12], block); }
void ZUR_QTX_ParSet13(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[13], block); }
void ZUR_QTX_ParSet14(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[14], block); }
void ZUR_QTX_ParSet15(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[15], block); }
void ZUR_QTX_ParSet16(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[16], block); }
void ZUR_QTX_ParSet17(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[17], block); }
void ZUR_QTX_ParSet18(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[18], block); }
void ZUR_QTX_ParSet19(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[19], block); }
void ZUR_QTX_ParSet20(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[20], block); }
void ZUR_QTX_ParSet21(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[21], block); }
void ZUR_QTX_ParSet22(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[22], block); }
void ZUR_QTX_ParSet23(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[23], block); }
void ZUR_QTX_ParSet24(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[24], block); }
void ZUR_QTX_ParSet25(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[25], block); }
void ZUR_QTX_ParSet26(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[26], block); }
void ZUR_QTX_ParSet27(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[27], block); }
void ZUR_QTX_ParSet28(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[28], block); }
void ZUR_QTX_ParSet29(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[29], block); }
void ZUR_QTX_ParSet30(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[30], block); }
void ZUR_QTX_ParSet31(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[31], block); }
void ZUR_QTX_ParSet32(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[32], block); }
void ZUR_QTX_ParSet33(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[33], block); }
void ZUR_QTX_ParSet34(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[34], block); }
void ZUR_QTX_ParSet35(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[35], block); }
void ZUR_QTX_ParSet36(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[36], block); }
void ZUR_QTX_ParSet37(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[37], block); }
void ZUR_QTX_ParSet38(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[38], block); }
void ZUR_QTX_ParSet39(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[39], block); }
void ZUR_QTX_ParSet40(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[40], block); }
void ZUR_QTX_ParSet41(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[41], block); }
void ZUR_QTX_ParSet42(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[42], block); }
void ZUR_QTX_ParSet43(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[43], block); }
// This is the highest literal index, so kQtxParSets must hold at least 45 sets. A further numbered
// set needs its own function with index 45, and the position given by kQtxParSetZero must still
// lead to the intended entry afterwards.
void ZUR_QTX_ParSet44(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[44], block); }
// The index comes from a named constant and not from a number in the name, so this function
// follows its set if the constant is updated when the table grows. The word Zero should not be
// read as index 0, which ZUR_QTX_ParSet00 uses. The set goes through the same store and the same
// logging as the numbered ones.
void ZUR_QTX_ParSetZero(QtxInstanceBlock* block) { QTX_ApplyParSet(kQtxParSets[kQtxParSetZero], block); }

}  // namespace korva
