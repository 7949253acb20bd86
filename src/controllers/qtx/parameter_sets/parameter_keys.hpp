// The 261 settings of the QTX grid-code parameter sets: their fixed order,
// storage types, target fields and the values of the base set DE BDEW.
//
// Every set stores the same 261 settings in this order and writes one log
// line per setting right after storing it. A setting's target field is the
// QtxParameters field of the same name, with three naming exceptions:
//  - HzSpt (order number 2) is the frequency setpoint of QtxCmdIn (+984);
//  - WCtlLoHz_DrgIndEna (133) is the 16-bit word that the configuration file
//    sets under the key WCtlLoHz_DrgIndMod (+4942);
//  - Frt_WaitTmHi (26) is the field that the old key Frt_WaitTm also sets (+2148).
// Offsets are counted in bytes from the start of QtxInstanceBlock.
// The U16 keys ending in "Ena" are flags holding 0 or 1, not SWITCH_STT codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "controllers/qtx/parameter_sets/qtx_enums.hpp"

namespace korva {

// Bounds both the key table and the loop of QTX_StoreParSet. Raising it without adding a row still
// compiles: the extra element is zero-filled, so it has type F, offset 0 and an empty line, and
// storing a set would write 0.0f over the first four bytes of the block. Too many rows, in
// contrast, fail to compile. A set's differences refer to a row by its index plus one, so a row
// inserted in the middle shifts the number of every later row, and the differences of all sets
// must be renumbered with it.
inline constexpr int kQtxParKeyCount = 261;

// Storage type of a setting: 32-bit float, 32-bit signed integer, unsigned
// 16-bit integer, or an enumerator code held as a 32-bit integer.
enum class QtxParType : std::uint8_t { F, I, U16, E };

// What a configuration file can do to the field after the set.
enum class QtxParFile : std::uint8_t {
  // The plain case: the set's value stands until a line with the row's own name replaces it.
  // Frt_LoDb, for example, holds 0.9 under the base set until the file has a line for Frt_LoDb.
  // HzRtg is marked this way too, although its key also reaches a second field; that side effect
  // is recorded on the row of the second field, HzSpt, and not here. When a key gains such an
  // extra target, it is the target's row that needs another marking.
  Yes,              // a line with the same key sets the field
  // Used by the pair Frt_WaitTmHi (order number 26, offset 2148) and Frt_WaitTmLo (167, offset
  // 3152). A file line for Frt_WaitTmLo changes 3152 and leaves 2148 alone, while a line for
  // Frt_WaitTm changes both. The sets have no such shared entry: they store the two wait times as
  // separate rows, both 0.5 in the base set, so a set that wants another common value needs a
  // difference for 26 and one for 167. The marking records the two routes and does not say which
  // one wins when a file uses both.
  YesAndFrtWaitTm,  // its own key, and the key Frt_WaitTm, which sets both wait times
  // Carried by VArCtlVol_VolFilTm (191) and WCtlHzLoHi_WGra (232). Two places are involved here:
  // the row's offset is the working field, which the set writes directly, and the configuration
  // key writes a separate saved value that replaces the working field later. The number from the
  // set, 0.5 or 9 in the base set, is therefore a starting value for the field and not its lasting
  // one. Whoever reads the field has to know on which side of that copy it runs.
  SavedValue,       // the key sets the saved start-up value copied in after the hold
  // Carried by HzSpt alone. The file moves the rated frequency and the setpoint together with one
  // key, but a set does not couple them: QTX_StoreParSet treats order numbers 1 and 2 as
  // independent rows. A set meant for 60 Hz needs a difference for both. With a difference for
  // number 1 alone, the first pass would store 60 in HzRtg, the second would find no match and
  // store the base value 50 in HzSpt, and the block would hold two frequencies that disagree.
  ViaHzRtg,         // only the key HzRtg (which sets HzRtg and HzSpt)
  // Carried by WCtlLoHz_DrgIndEna (133). The field is a 16-bit flag, whereas its counterpart
  // WCtlHz_DrgIndMod (5) is a 32-bit SWITCH_STT code, so the two rows look alike but cannot share
  // a type or a value. A set must give 0 or 1 here, never an enumerator. The width matters as
  // well: the flag fills bytes 4942 and 4943, and the flag WCtlLoHz_WGraPosEna begins right after
  // it at 4944, so a four-byte store would run into its neighbour.
  ViaDrgIndMod,     // only the key WCtlLoHz_DrgIndMod (ENABLE stores 1, DISABLE 0)
  // The set alone decides such a value as far as configuration goes; GriErrTm, for example, is 30
  // unless the chosen set has a difference for order number 91. The row is still stored and logged
  // like the others. To give an installation another value, the set's differences or the base
  // value must change, and a change of the base value reaches further than one set. If a
  // configuration key for the field is added one day, this marking has to change with it.
  No,               // no configuration key reaches the field
};

// One value of a setting in a set: its log line ("key text\n", written as
// text) and the stored value. The value text and the number stay side by
// side: "2.0" and "2" are different texts of one value. f holds the value of
// an F setting (the float nearest the decimal text); i that of an I, U16 or
// enumerated setting; the other member is 0.
struct QtxParValue {
  // A view, not a copy: the text must outlive the table, which string literals do. QTX_StoreParSet
  // writes exactly line.size() bytes and adds nothing, so the line feed has to be part of the text
  // or two settings would run together in the log. The text must also begin with the row's name
  // and one blank, because QTX_ParValueText cuts by length and does not search. Nothing derives
  // the number from the text or compares the two, so an edit to one must be made to the other by
  // hand.
  std::string_view line;
  float f;
  std::int32_t i;
};

// One row of the table: what a setting is, where it goes and its base value. A set can replace
// just the value part; name, type and offset come from here for all sets. QTX_StoreParSet walks
// the rows once and moves through the differences alongside, so these must be sorted by rising
// order number without duplicates. With differences for 30 and then 24, row 24 finds 30 waiting
// and takes its base value, row 30 matches, and the entry for 24 then blocks everything after it.
// The initialisers are positional, so members cannot be reordered without rewriting the rows.
struct QtxParKey {
  // Must equal the text before the blank in the row's log lines, in the base value and in every
  // set's difference alike, since its length tells QTX_ParValueText where the value begins.
  // Storing does not use it: a misspelt name leaves block and log unchanged, but a name of another
  // length shifts the cut. It is also not a reliable configuration key; whether a file line of
  // this name reaches the field is told by the member file.
  std::string_view name;
  QtxParType type;
  QtxEnumeration enumeration;  // None unless type is E
  // A fixed number, not computed from the struct, so it must follow every layout change of
  // QtxInstanceBlock. QTX_StoreParSet adds it to a byte pointer and copies there with no check of
  // bounds or field type; if a field moves and its offset does not, the set silently overwrites
  // whatever now lies there. Sixteen bits reach up to 65535, and the highest offset in use is
  // 4968. Rows follow the order of the set and not of the addresses: WCtlHz_HzStopTm at 4148
  // stands between fields at 2032 and 4912.
  std::uint16_t offset;        // target field, bytes from the start of the block
  // A description for users of the table; QTX_StoreParSet does not look at it and stores each row
  // whatever it says. Changing it therefore opens or closes no route into the field by itself, and
  // it must be kept in step with the handling of the configuration file. It matters when tracing a
  // value found in a running block: for a row marked No the set explains it as far as
  // configuration goes, for the others the file may have had the last word.
  QtxParFile file;
  // Used for each row the chosen set has no difference for. Sets 00, 01 and 09 have no differences
  // at all, so they store this column from top to bottom. The other sets inherit from it too:
  // changing a number here changes it in every set that does not list the row, not just in DE
  // BDEW. To alter DE BDEW alone, the old value must be added as a difference to those other sets.
  // The store takes a pointer to this member or to the difference's value, so both must have the
  // same form.
  QtxParValue base;  // DE BDEW
};

// The value text of a line: what follows the key and the blank, without the line feed.
constexpr std::string_view QTX_ParValueText(const QtxParKey& key, const QtxParValue& v) {
  return v.line.substr(key.name.size() + 1, v.line.size() - key.name.size() - 2);
}

// The keys in set order (order number = index + 1), with the DE BDEW values.
inline constexpr QtxParKey kQtxParKeys[kQtxParKeyCount] = {
    {"HzRtg", QtxParType::F, QtxEnumeration::None, 1956, QtxParFile::Yes, {"HzRtg 50\n", 50.0f, 0}},  // 1
    {"HzSpt", QtxParType::F, QtxEnumeration::None, 984, QtxParFile::ViaHzRtg, {"HzSpt 50\n", 50.0f, 0}},  // 2
    {"Aid_Mod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4480, QtxParFile::Yes, {"Aid_Mod SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 3
    {"WCtlHzMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4488, QtxParFile::Yes, {"WCtlHzMod SWITCH_STT_ENABLE\n", 0.0f, SWITCH_STT_ENABLE}},  // 4
    {"WCtlHz_DrgIndMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4492, QtxParFile::Yes, {"WCtlHz_DrgIndMod SWITCH_STT_ENABLE\n", 0.0f, SWITCH_STT_ENABLE}},  // 5
    {"WCtlHz_RefMod", QtxParType::E, QtxEnumeration::WCTLHZREFMOD, 4496, QtxParFile::Yes, {"WCtlHz_RefMod WCTLHZREFMOD_W\n", 0.0f, WCTLHZREFMOD_W}},  // 6
    {"WCtlHz_Hz1", QtxParType::F, QtxEnumeration::None, 2000, QtxParFile::Yes, {"WCtlHz_Hz1 50.2\n", 50.2f, 0}},  // 7
    {"WCtlHz_Hz2", QtxParType::F, QtxEnumeration::None, 2004, QtxParFile::Yes, {"WCtlHz_Hz2 65\n", 65.0f, 0}},  // 8
    {"WCtlHz_Hz3", QtxParType::F, QtxEnumeration::None, 2008, QtxParFile::Yes, {"WCtlHz_Hz3 65\n", 65.0f, 0}},  // 9
    {"WCtlHz_Hz4", QtxParType::F, QtxEnumeration::None, 2012, QtxParFile::Yes, {"WCtlHz_Hz4 65\n", 65.0f, 0}},  // 10
    {"WCtlHz_HzGra1", QtxParType::F, QtxEnumeration::None, 2016, QtxParFile::Yes, {"WCtlHz_HzGra1 0.4\n", 0.4f, 0}},  // 11
    {"WCtlHz_HzGra2", QtxParType::F, QtxEnumeration::None, 2020, QtxParFile::Yes, {"WCtlHz_HzGra2 0\n", 0.0f, 0}},  // 12
    {"WCtlHz_HzGra3", QtxParType::F, QtxEnumeration::None, 2024, QtxParFile::Yes, {"WCtlHz_HzGra3 0\n", 0.0f, 0}},  // 13
    {"WCtlHz_HzStopMin", QtxParType::F, QtxEnumeration::None, 2028, QtxParFile::Yes, {"WCtlHz_HzStopMin 0\n", 0.0f, 0}},  // 14
    {"WCtlHz_HzStopMax", QtxParType::F, QtxEnumeration::None, 2032, QtxParFile::Yes, {"WCtlHz_HzStopMax 50.05\n", 50.05f, 0}},  // 15
    {"WCtlHz_HzStopTm", QtxParType::I, QtxEnumeration::None, 4148, QtxParFile::Yes, {"WCtlHz_HzStopTm 0\n", 0.0f, 0}},  // 16
    {"WCtlHz_WGraPosEna", QtxParType::U16, QtxEnumeration::None, 4912, QtxParFile::Yes, {"WCtlHz_WGraPosEna 0\n", 0.0f, 0}},  // 17
    {"WCtlHz_WGraNegEna", QtxParType::U16, QtxEnumeration::None, 4914, QtxParFile::Yes, {"WCtlHz_WGraNegEna 0\n", 0.0f, 0}},  // 18
    {"WCtlHz_WGraPos", QtxParType::F, QtxEnumeration::None, 2036, QtxParFile::Yes, {"WCtlHz_WGraPos 1\n", 1.0f, 0}},  // 19
    {"WCtlHz_WGraNeg", QtxParType::F, QtxEnumeration::None, 2040, QtxParFile::Yes, {"WCtlHz_WGraNeg 1\n", 1.0f, 0}},  // 20
    {"WCtlHz_HzQtlIntv", QtxParType::F, QtxEnumeration::None, 2044, QtxParFile::Yes, {"WCtlHz_HzQtlIntv 0\n", 0.0f, 0}},  // 21
    {"WGraReconMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4500, QtxParFile::Yes, {"WGraReconMod SWITCH_STT_ENABLE\n", 0.0f, SWITCH_STT_ENABLE}},  // 22
    {"WGraRecon", QtxParType::F, QtxEnumeration::None, 2080, QtxParFile::Yes, {"WGraRecon 0.001333\n", 0.001333f, 0}},  // 23
    {"Frt_LoDb", QtxParType::F, QtxEnumeration::None, 2140, QtxParFile::Yes, {"Frt_LoDb 0.9\n", 0.9f, 0}},  // 24
    {"Frt_HiDb", QtxParType::F, QtxEnumeration::None, 2144, QtxParFile::Yes, {"Frt_HiDb 1.1\n", 1.1f, 0}},  // 25
    {"Frt_WaitTmHi", QtxParType::F, QtxEnumeration::None, 2148, QtxParFile::YesAndFrtWaitTm, {"Frt_WaitTmHi 0.5\n", 0.5f, 0}},  // 26
    {"Frt_LoVolRef1", QtxParType::F, QtxEnumeration::None, 2152, QtxParFile::Yes, {"Frt_LoVolRef1 1\n", 1.0f, 0}},  // 27
    {"Frt_LoVolRef2", QtxParType::F, QtxEnumeration::None, 2156, QtxParFile::Yes, {"Frt_LoVolRef2 0\n", 0.0f, 0}},  // 28
    {"Frt_LoVolRef3", QtxParType::F, QtxEnumeration::None, 2160, QtxParFile::Yes, {"Frt_LoVolRef3 0\n", 0.0f, 0}},  // 29
    {"Frt_LoGra1", QtxParType::F, QtxEnumeration::None, 2164, QtxParFile::Yes, {"Frt_LoGra1 2\n", 2.0f, 0}},  // 30
    {"Frt_LoGra2", QtxParType::F, QtxEnumeration::None, 2168, QtxParFile::Yes, {"Frt_LoGra2 2\n", 2.0f, 0}},  // 31
    {"Frt_LoGra3", QtxParType::F, QtxEnumeration::None, 2172, QtxParFile::Yes, {"Frt_LoGra3 2\n", 2.0f, 0}},  // 32
    {"Frt_HiVolRef1", QtxParType::F, QtxEnumeration::None, 2176, QtxParFile::Yes, {"Frt_HiVolRef1 1\n", 1.0f, 0}},  // 33
    {"Frt_HiVolRef2", QtxParType::F, QtxEnumeration::None, 2180, QtxParFile::Yes, {"Frt_HiVolRef2 2.0\n", 2.0f, 0}},  // 34
    {"Frt_HiVolRef3", QtxParType::F, QtxEnumeration::None, 2184, QtxParFile::Yes, {"Frt_HiVolRef3 2\n", 2.0f, 0}},  // 35
    {"Frt_HiGra1", QtxParType::F, QtxEnumeration::None, 2188, QtxParFile::Yes, {"Frt_HiGra1 2\n", 2.0f, 0}},  // 36
    {"Frt_HiGra2", QtxParType::F, QtxEnumeration::None, 2192, QtxParFile::Yes, {"Frt_HiGra2 2\n", 2.0f, 0}},  // 37
    {"Frt_HiGra3", QtxParType::F, QtxEnumeration::None, 2196, QtxParFile::Yes, {"Frt_HiGra3 2\n", 2.0f, 0}},  // 38
    {"Frt_AmpDGra", QtxParType::F, QtxEnumeration::None, 2208, QtxParFile::Yes, {"Frt_AmpDGra 2\n", 2.0f, 0}},  // 39
    {"DcCtl_VecLenSpt", QtxParType::F, QtxEnumeration::None, 2220, QtxParFile::Yes, {"DcCtl_VecLenSpt 1.05\n", 1.05f, 0}},  // 40
    {"VCtl_OpMaxNom", QtxParType::F, QtxEnumeration::None, 2224, QtxParFile::Yes, {"VCtl_OpMaxNom 1.05\n", 1.05f, 0}},  // 41
    {"VCtl_OpMinNom", QtxParType::F, QtxEnumeration::None, 2228, QtxParFile::Yes, {"VCtl_OpMinNom 0.95\n", 0.95f, 0}},  // 42
    {"VCtl_Hi1Lim", QtxParType::F, QtxEnumeration::None, 2232, QtxParFile::Yes, {"VCtl_Hi1Lim 1.15\n", 1.15f, 0}},  // 43
    {"VCtl_Hi2Lim", QtxParType::F, QtxEnumeration::None, 2236, QtxParFile::Yes, {"VCtl_Hi2Lim 1.2\n", 1.2f, 0}},  // 44
    {"VCtl_Hi3Lim", QtxParType::F, QtxEnumeration::None, 2240, QtxParFile::Yes, {"VCtl_Hi3Lim 2\n", 2.0f, 0}},  // 45
    {"VCtl_Hi4Lim", QtxParType::F, QtxEnumeration::None, 2244, QtxParFile::Yes, {"VCtl_Hi4Lim 2\n", 2.0f, 0}},  // 46
    {"VCtl_Hi5Lim", QtxParType::F, QtxEnumeration::None, 2248, QtxParFile::Yes, {"VCtl_Hi5Lim 2\n", 2.0f, 0}},  // 47
    {"VCtl_Hi1LimTm", QtxParType::I, QtxEnumeration::None, 4300, QtxParFile::Yes, {"VCtl_Hi1LimTm 100\n", 0.0f, 100}},  // 48
    {"VCtl_Hi2LimTm", QtxParType::I, QtxEnumeration::None, 4304, QtxParFile::Yes, {"VCtl_Hi2LimTm 100\n", 0.0f, 100}},  // 49
    {"VCtl_Hi3LimTm", QtxParType::I, QtxEnumeration::None, 4308, QtxParFile::Yes, {"VCtl_Hi3LimTm 10000\n", 0.0f, 10000}},  // 50
    {"VCtl_Hi4LimTm", QtxParType::I, QtxEnumeration::None, 4312, QtxParFile::Yes, {"VCtl_Hi4LimTm 10000\n", 0.0f, 10000}},  // 51
    {"VCtl_Hi5LimTm", QtxParType::I, QtxEnumeration::None, 4316, QtxParFile::Yes, {"VCtl_Hi5LimTm 10000\n", 0.0f, 10000}},  // 52
    {"VCtl_Lo1Lim", QtxParType::F, QtxEnumeration::None, 2252, QtxParFile::Yes, {"VCtl_Lo1Lim 0.8\n", 0.8f, 0}},  // 53
    {"VCtl_Lo2Lim", QtxParType::F, QtxEnumeration::None, 2256, QtxParFile::Yes, {"VCtl_Lo2Lim 0.45\n", 0.45f, 0}},  // 54
    {"VCtl_Lo3Lim", QtxParType::F, QtxEnumeration::None, 2260, QtxParFile::Yes, {"VCtl_Lo3Lim 0\n", 0.0f, 0}},  // 55
    {"VCtl_Lo4Lim", QtxParType::F, QtxEnumeration::None, 2264, QtxParFile::Yes, {"VCtl_Lo4Lim 0\n", 0.0f, 0}},  // 56
    {"VCtl_Lo5Lim", QtxParType::F, QtxEnumeration::None, 2268, QtxParFile::Yes, {"VCtl_Lo5Lim 0\n", 0.0f, 0}},  // 57
    {"VCtl_Lo1LimTm", QtxParType::I, QtxEnumeration::None, 4320, QtxParFile::Yes, {"VCtl_Lo1LimTm 1000\n", 0.0f, 1000}},  // 58
    {"VCtl_Lo2LimTm", QtxParType::I, QtxEnumeration::None, 4324, QtxParFile::Yes, {"VCtl_Lo2LimTm 300\n", 0.0f, 300}},  // 59
    {"VCtl_Lo3LimTm", QtxParType::I, QtxEnumeration::None, 4328, QtxParFile::Yes, {"VCtl_Lo3LimTm 10000\n", 0.0f, 10000}},  // 60
    {"VCtl_Lo4LimTm", QtxParType::I, QtxEnumeration::None, 4332, QtxParFile::Yes, {"VCtl_Lo4LimTm 10000\n", 0.0f, 10000}},  // 61
    {"VCtl_Lo5LimTm", QtxParType::I, QtxEnumeration::None, 4336, QtxParFile::Yes, {"VCtl_Lo5LimTm 10000\n", 0.0f, 10000}},  // 62
    {"HzCtl_OpMaxNom", QtxParType::F, QtxEnumeration::None, 2272, QtxParFile::Yes, {"HzCtl_OpMaxNom 50.05\n", 50.05f, 0}},  // 63
    {"HzCtl_OpMinNom", QtxParType::F, QtxEnumeration::None, 2276, QtxParFile::Yes, {"HzCtl_OpMinNom 47.5\n", 47.5f, 0}},  // 64
    {"HzCtl_Hi1Lim", QtxParType::F, QtxEnumeration::None, 2280, QtxParFile::Yes, {"HzCtl_Hi1Lim 51.5\n", 51.5f, 0}},  // 65
    {"HzCtl_Hi2Lim", QtxParType::F, QtxEnumeration::None, 2284, QtxParFile::Yes, {"HzCtl_Hi2Lim 55\n", 55.0f, 0}},  // 66
    {"HzCtl_Hi3Lim", QtxParType::F, QtxEnumeration::None, 2288, QtxParFile::Yes, {"HzCtl_Hi3Lim 55\n", 55.0f, 0}},  // 67
    {"HzCtl_Hi4Lim", QtxParType::F, QtxEnumeration::None, 2292, QtxParFile::Yes, {"HzCtl_Hi4Lim 55\n", 55.0f, 0}},  // 68
    {"HzCtl_Hi5Lim", QtxParType::F, QtxEnumeration::None, 2296, QtxParFile::Yes, {"HzCtl_Hi5Lim 55\n", 55.0f, 0}},  // 69
    {"HzCtl_Hi6Lim", QtxParType::F, QtxEnumeration::None, 2300, QtxParFile::Yes, {"HzCtl_Hi6Lim 55\n", 55.0f, 0}},  // 70
    {"HzCtl_Hi1LimTm", QtxParType::I, QtxEnumeration::None, 4340, QtxParFile::Yes, {"HzCtl_Hi1LimTm 100\n", 0.0f, 100}},  // 71
    {"HzCtl_Hi2LimTm", QtxParType::I, QtxEnumeration::None, 4344, QtxParFile::Yes, {"HzCtl_Hi2LimTm 100\n", 0.0f, 100}},  // 72
    {"HzCtl_Hi3LimTm", QtxParType::I, QtxEnumeration::None, 4348, QtxParFile::Yes, {"HzCtl_Hi3LimTm 10000\n", 0.0f, 10000}},  // 73
    {"HzCtl_Hi4LimTm", QtxParType::I, QtxEnumeration::None, 4352, QtxParFile::Yes, {"HzCtl_Hi4LimTm 10000\n", 0.0f, 10000}},  // 74
    {"HzCtl_Hi5LimTm", QtxParType::I, QtxEnumeration::None, 4356, QtxParFile::Yes, {"HzCtl_Hi5LimTm 10000\n", 0.0f, 10000}},  // 75
    {"HzCtl_Hi6LimTm", QtxParType::I, QtxEnumeration::None, 4360, QtxParFile::Yes, {"HzCtl_Hi6LimTm 1\n", 0.0f, 1}},  // 76
    {"HzCtl_Lo1Lim", QtxParType::F, QtxEnumeration::None, 2304, QtxParFile::Yes, {"HzCtl_Lo1Lim 47.5\n", 47.5f, 0}},  // 77
    {"HzCtl_Lo2Lim", QtxParType::F, QtxEnumeration::None, 2308, QtxParFile::Yes, {"HzCtl_Lo2Lim 47\n", 47.0f, 0}},  // 78
    {"HzCtl_Lo3Lim", QtxParType::F, QtxEnumeration::None, 2312, QtxParFile::Yes, {"HzCtl_Lo3Lim 45\n", 45.0f, 0}},  // 79
    {"HzCtl_Lo4Lim", QtxParType::F, QtxEnumeration::None, 2316, QtxParFile::Yes, {"HzCtl_Lo4Lim 45\n", 45.0f, 0}},  // 80
    {"HzCtl_Lo5Lim", QtxParType::F, QtxEnumeration::None, 2320, QtxParFile::Yes, {"HzCtl_Lo5Lim 45\n", 45.0f, 0}},  // 81
    {"HzCtl_Lo6Lim", QtxParType::F, QtxEnumeration::None, 2324, QtxParFile::Yes, {"HzCtl_Lo6Lim 45\n", 45.0f, 0}},  // 82
    {"HzCtl_Lo1LimTm", QtxParType::I, QtxEnumeration::None, 4364, QtxParFile::Yes, {"HzCtl_Lo1LimTm 100\n", 0.0f, 100}},  // 83
    {"HzCtl_Lo2LimTm", QtxParType::I, QtxEnumeration::None, 4368, QtxParFile::Yes, {"HzCtl_Lo2LimTm 100\n", 0.0f, 100}},  // 84
    {"HzCtl_Lo3LimTm", QtxParType::I, QtxEnumeration::None, 4372, QtxParFile::Yes, {"HzCtl_Lo3LimTm 10000\n", 0.0f, 10000}},  // 85
    {"HzCtl_Lo4LimTm", QtxParType::I, QtxEnumeration::None, 4376, QtxParFile::Yes, {"HzCtl_Lo4LimTm 10000\n", 0.0f, 10000}},  // 86
    {"HzCtl_Lo5LimTm", QtxParType::I, QtxEnumeration::None, 4380, QtxParFile::Yes, {"HzCtl_Lo5LimTm 10000\n", 0.0f, 10000}},  // 87
    {"HzCtl_Lo6LimTm", QtxParType::I, QtxEnumeration::None, 4384, QtxParFile::Yes, {"HzCtl_Lo6LimTm 1\n", 0.0f, 1}},  // 88
    {"HzCtl_DifMax", QtxParType::F, QtxEnumeration::None, 2336, QtxParFile::Yes, {"HzCtl_DifMax 50\n", 50.0f, 0}},  // 89
    {"HzCtl_DifMaxTm", QtxParType::I, QtxEnumeration::None, 4392, QtxParFile::Yes, {"HzCtl_DifMaxTm 10000\n", 0.0f, 10000}},  // 90
    {"GriErrTm", QtxParType::I, QtxEnumeration::None, 4152, QtxParFile::No, {"GriErrTm 30\n", 0.0f, 30}},  // 91
    {"Frt_Mod", QtxParType::E, QtxEnumeration::SPT_FRT_MOD, 4504, QtxParFile::Yes, {"Frt_Mod SPT_FRT_MOD_FULL\n", 0.0f, SPT_FRT_MOD_FULL}},  // 92
    {"WGraMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4508, QtxParFile::Yes, {"WGraMod SWITCH_STT_ENABLE\n", 0.0f, SWITCH_STT_ENABLE}},  // 93
    {"VArGraMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4512, QtxParFile::Yes, {"VArGraMod SWITCH_STT_ENABLE\n", 0.0f, SWITCH_STT_ENABLE}},  // 94
    {"PFCtlW_WRef1", QtxParType::F, QtxEnumeration::None, 2388, QtxParFile::No, {"PFCtlW_WRef1 0\n", 0.0f, 0}},  // 95
    {"PFCtlW_WRef2", QtxParType::F, QtxEnumeration::None, 2392, QtxParFile::No, {"PFCtlW_WRef2 1\n", 1.0f, 0}},  // 96
    {"PFCtlW_WRef3", QtxParType::F, QtxEnumeration::None, 2396, QtxParFile::No, {"PFCtlW_WRef3 1\n", 1.0f, 0}},  // 97
    {"PFCtlW_PFRef1", QtxParType::F, QtxEnumeration::None, 2408, QtxParFile::No, {"PFCtlW_PFRef1 -0.9\n", -0.9f, 0}},  // 98
    {"PFCtlW_PFRef2", QtxParType::F, QtxEnumeration::None, 2412, QtxParFile::No, {"PFCtlW_PFRef2 0.9\n", 0.9f, 0}},  // 99
    {"PFCtlW_PFRef3", QtxParType::F, QtxEnumeration::None, 2416, QtxParFile::No, {"PFCtlW_PFRef3 1\n", 1.0f, 0}},  // 100
    {"PFCtlW_PFRef4", QtxParType::F, QtxEnumeration::None, 2420, QtxParFile::No, {"PFCtlW_PFRef4 1\n", 1.0f, 0}},  // 101
    {"PFCtlW_PFRef5", QtxParType::F, QtxEnumeration::None, 2424, QtxParFile::No, {"PFCtlW_PFRef5 1\n", 1.0f, 0}},  // 102
    {"PFCtlW_VolMod", QtxParType::U16, QtxEnumeration::None, 4928, QtxParFile::No, {"PFCtlW_VolMod 0\n", 0.0f, 0}},  // 103
    {"VArCtlVol_LoVolRef1HiVolRef1", QtxParType::F, QtxEnumeration::None, 2444, QtxParFile::Yes, {"VArCtlVol_LoVolRef1HiVolRef1 1\n", 1.0f, 0}},  // 104
    {"VArCtlVol_LoVolRef2", QtxParType::F, QtxEnumeration::None, 2448, QtxParFile::Yes, {"VArCtlVol_LoVolRef2 0.945\n", 0.945f, 0}},  // 105
    {"VArCtlVol_LoVolRef3", QtxParType::F, QtxEnumeration::None, 2452, QtxParFile::Yes, {"VArCtlVol_LoVolRef3 0\n", 0.0f, 0}},  // 106
    {"VArCtlVol_HiVolRef2", QtxParType::F, QtxEnumeration::None, 2456, QtxParFile::Yes, {"VArCtlVol_HiVolRef2 1.055\n", 1.055f, 0}},  // 107
    {"VArCtlVol_HiVolRef3", QtxParType::F, QtxEnumeration::None, 2460, QtxParFile::Yes, {"VArCtlVol_HiVolRef3 2\n", 2.0f, 0}},  // 108
    {"VArCtlVol_LoGra1", QtxParType::F, QtxEnumeration::None, 2464, QtxParFile::Yes, {"VArCtlVol_LoGra1 0\n", 0.0f, 0}},  // 109
    {"VArCtlVol_HiGra1", QtxParType::F, QtxEnumeration::None, 2468, QtxParFile::Yes, {"VArCtlVol_HiGra1 0\n", 0.0f, 0}},  // 110
    {"VArCtlVol_LoGra2", QtxParType::F, QtxEnumeration::None, 2472, QtxParFile::Yes, {"VArCtlVol_LoGra2 15\n", 15.0f, 0}},  // 111
    {"VArCtlVol_HiGra2", QtxParType::F, QtxEnumeration::None, 2476, QtxParFile::Yes, {"VArCtlVol_HiGra2 15\n", 15.0f, 0}},  // 112
    {"VArCtlVol_LoGra3", QtxParType::F, QtxEnumeration::None, 2480, QtxParFile::Yes, {"VArCtlVol_LoGra3 0\n", 0.0f, 0}},  // 113
    {"VArCtlVol_HiGra3", QtxParType::F, QtxEnumeration::None, 2484, QtxParFile::Yes, {"VArCtlVol_HiGra3 0\n", 0.0f, 0}},  // 114
    {"VArCtlVol_VArSptFilTm", QtxParType::F, QtxEnumeration::None, 2488, QtxParFile::Yes, {"VArCtlVol_VArSptFilTm 0.5\n", 0.5f, 0}},  // 115
    {"VArCtlVol_WMod", QtxParType::U16, QtxEnumeration::None, 4930, QtxParFile::No, {"VArCtlVol_WMod 0\n", 0.0f, 0}},  // 116
    {"VArCtlVol_WEnaW", QtxParType::F, QtxEnumeration::None, 2492, QtxParFile::No, {"VArCtlVol_WEnaW 0.5\n", 0.5f, 0}},  // 117
    {"VArCtlVol_WDsaW", QtxParType::F, QtxEnumeration::None, 2496, QtxParFile::No, {"VArCtlVol_WDsaW 0.5\n", 0.5f, 0}},  // 118
    {"VArCtlVol_WDsaTm", QtxParType::I, QtxEnumeration::None, 4168, QtxParFile::No, {"VArCtlVol_WDsaTm 1000\n", 0.0f, 1000}},  // 119
    {"AmpGraMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4520, QtxParFile::Yes, {"AmpGraMod SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 120
    {"AmpGra", QtxParType::F, QtxEnumeration::None, 2504, QtxParFile::Yes, {"AmpGra 0.05\n", 0.05f, 0}},  // 121
    {"Frt_VolFilMod", QtxParType::E, QtxEnumeration::FRTVOLFILMOD, 4524, QtxParFile::Yes, {"Frt_VolFilMod FRTVOLFILMOD_PT1\n", 0.0f, FRTVOLFILMOD_PT1}},  // 122
    {"HzCtl_PRC024EMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4528, QtxParFile::No, {"HzCtl_PRC024EMod SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 123
    {"HzCtl_CorrTm", QtxParType::I, QtxEnumeration::None, 4400, QtxParFile::Yes, {"HzCtl_CorrTm 0\n", 0.0f, 0}},  // 124
    {"VCtl_CorrTm", QtxParType::I, QtxEnumeration::None, 4404, QtxParFile::Yes, {"VCtl_CorrTm 0\n", 0.0f, 0}},  // 125
    {"HzCtl_Corr", QtxParType::F, QtxEnumeration::None, 2568, QtxParFile::Yes, {"HzCtl_Corr 0\n", 0.0f, 0}},  // 126
    {"VCtl_Corr", QtxParType::F, QtxEnumeration::None, 2572, QtxParFile::Yes, {"VCtl_Corr 0\n", 0.0f, 0}},  // 127
    {"WCtlHz_CfgMod", QtxParType::E, QtxEnumeration::WCTLHZCONFIGMOD, 4540, QtxParFile::Yes, {"WCtlHz_CfgMod WCTLHZCONFIGMOD_HZGRA\n", 0.0f, WCTLHZCONFIGMOD_HZGRA}},  // 128
    {"WCtlHz_W2", QtxParType::F, QtxEnumeration::None, 2640, QtxParFile::Yes, {"WCtlHz_W2 0\n", 0.0f, 0}},  // 129
    {"WCtlHz_W3", QtxParType::F, QtxEnumeration::None, 2644, QtxParFile::Yes, {"WCtlHz_W3 0\n", 0.0f, 0}},  // 130
    {"WCtlHz_W4", QtxParType::F, QtxEnumeration::None, 2648, QtxParFile::Yes, {"WCtlHz_W4 0\n", 0.0f, 0}},  // 131
    {"WCtlLoHzMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4560, QtxParFile::Yes, {"WCtlLoHzMod SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 132
    {"WCtlLoHz_DrgIndEna", QtxParType::U16, QtxEnumeration::None, 4942, QtxParFile::ViaDrgIndMod, {"WCtlLoHz_DrgIndEna 0\n", 0.0f, 0}},  // 133
    {"WCtlLoHz_RefMod", QtxParType::E, QtxEnumeration::WCTLHZREFMOD, 4564, QtxParFile::Yes, {"WCtlLoHz_RefMod WCTLHZREFMOD_W\n", 0.0f, WCTLHZREFMOD_W}},  // 134
    {"WCtlLoHz_Hz1", QtxParType::F, QtxEnumeration::None, 2752, QtxParFile::Yes, {"WCtlLoHz_Hz1 40\n", 40.0f, 0}},  // 135
    {"WCtlLoHz_Hz2", QtxParType::F, QtxEnumeration::None, 2756, QtxParFile::Yes, {"WCtlLoHz_Hz2 40\n", 40.0f, 0}},  // 136
    {"WCtlLoHz_Hz3", QtxParType::F, QtxEnumeration::None, 2760, QtxParFile::Yes, {"WCtlLoHz_Hz3 40\n", 40.0f, 0}},  // 137
    {"WCtlLoHz_Hz4", QtxParType::F, QtxEnumeration::None, 2764, QtxParFile::Yes, {"WCtlLoHz_Hz4 40\n", 40.0f, 0}},  // 138
    {"WCtlLoHz_HzGra1", QtxParType::F, QtxEnumeration::None, 2768, QtxParFile::Yes, {"WCtlLoHz_HzGra1 0.3373\n", 0.3373f, 0}},  // 139
    {"WCtlLoHz_HzGra2", QtxParType::F, QtxEnumeration::None, 2772, QtxParFile::Yes, {"WCtlLoHz_HzGra2 0\n", 0.0f, 0}},  // 140
    {"WCtlLoHz_HzGra3", QtxParType::F, QtxEnumeration::None, 2776, QtxParFile::Yes, {"WCtlLoHz_HzGra3 0\n", 0.0f, 0}},  // 141
    {"WCtlLoHz_HzStopMin", QtxParType::F, QtxEnumeration::None, 2780, QtxParFile::Yes, {"WCtlLoHz_HzStopMin 0\n", 0.0f, 0}},  // 142
    {"WCtlLoHz_HzStopMax", QtxParType::F, QtxEnumeration::None, 2784, QtxParFile::Yes, {"WCtlLoHz_HzStopMax 65\n", 65.0f, 0}},  // 143
    {"WCtlLoHz_HzStopTm", QtxParType::I, QtxEnumeration::None, 4200, QtxParFile::Yes, {"WCtlLoHz_HzStopTm 200\n", 0.0f, 200}},  // 144
    {"WCtlLoHz_WGraPosEna", QtxParType::U16, QtxEnumeration::None, 4944, QtxParFile::Yes, {"WCtlLoHz_WGraPosEna 0\n", 0.0f, 0}},  // 145
    {"WCtlLoHz_WGraNegEna", QtxParType::U16, QtxEnumeration::None, 4946, QtxParFile::Yes, {"WCtlLoHz_WGraNegEna 0\n", 0.0f, 0}},  // 146
    {"WCtlLoHz_WGraPos", QtxParType::F, QtxEnumeration::None, 2788, QtxParFile::Yes, {"WCtlLoHz_WGraPos 1\n", 1.0f, 0}},  // 147
    {"WCtlLoHz_WGraNeg", QtxParType::F, QtxEnumeration::None, 2792, QtxParFile::Yes, {"WCtlLoHz_WGraNeg 1\n", 1.0f, 0}},  // 148
    {"WCtlLoHz_HzQtlIntv", QtxParType::F, QtxEnumeration::None, 2796, QtxParFile::Yes, {"WCtlLoHz_HzQtlIntv 0\n", 0.0f, 0}},  // 149
    {"WCtlLoHz_CfgMod", QtxParType::E, QtxEnumeration::WCTLHZCONFIGMOD, 4568, QtxParFile::Yes, {"WCtlLoHz_CfgMod WCTLHZCONFIGMOD_HZGRA\n", 0.0f, WCTLHZCONFIGMOD_HZGRA}},  // 150
    {"WCtlLoHz_W2", QtxParType::F, QtxEnumeration::None, 2800, QtxParFile::Yes, {"WCtlLoHz_W2 10\n", 10.0f, 0}},  // 151
    {"WCtlLoHz_W3", QtxParType::F, QtxEnumeration::None, 2804, QtxParFile::Yes, {"WCtlLoHz_W3 10\n", 10.0f, 0}},  // 152
    {"WCtlLoHz_W4", QtxParType::F, QtxEnumeration::None, 2808, QtxParFile::Yes, {"WCtlLoHz_W4 10\n", 10.0f, 0}},  // 153
    {"Pld_ThetaOfs", QtxParType::F, QtxEnumeration::None, 2824, QtxParFile::No, {"Pld_ThetaOfs 2.1\n", 2.1f, 0}},  // 154
    {"Aid_DetLim", QtxParType::F, QtxEnumeration::None, 2864, QtxParFile::Yes, {"Aid_DetLim 7\n", 7.0f, 0}},  // 155
    {"VArCtlVol_VolNomKp", QtxParType::F, QtxEnumeration::None, 2876, QtxParFile::No, {"VArCtlVol_VolNomKp 1\n", 1.0f, 0}},  // 156
    {"VArCtlVol_VolNomKi", QtxParType::F, QtxEnumeration::None, 2880, QtxParFile::No, {"VArCtlVol_VolNomKi 12\n", 12.0f, 0}},  // 157
    {"Frt_AmpQGra", QtxParType::F, QtxEnumeration::None, 3012, QtxParFile::Yes, {"Frt_AmpQGra 0.02\n", 0.02f, 0}},  // 158
    {"WGraStr", QtxParType::F, QtxEnumeration::None, 3028, QtxParFile::Yes, {"WGraStr 100\n", 100.0f, 0}},  // 159
    {"VArCtlVol_EnaTm", QtxParType::I, QtxEnumeration::None, 4220, QtxParFile::No, {"VArCtlVol_EnaTm 0\n", 0.0f, 0}},  // 160
    {"Gra_Corr", QtxParType::F, QtxEnumeration::None, 3032, QtxParFile::No, {"Gra_Corr 1\n", 1.0f, 0}},  // 161
    {"Aid_HzFilTm", QtxParType::F, QtxEnumeration::None, 3064, QtxParFile::No, {"Aid_HzFilTm 0.5\n", 0.5f, 0}},  // 162
    {"VArCtlVol_VArSptDl", QtxParType::U16, QtxEnumeration::None, 4952, QtxParFile::No, {"VArCtlVol_VArSptDl 0\n", 0.0f, 0}},  // 163
    {"VArCtlVol_GraPosNegEna", QtxParType::U16, QtxEnumeration::None, 4954, QtxParFile::No, {"VArCtlVol_GraPosNegEna 0\n", 0.0f, 0}},  // 164
    {"VArCtlVol_GraPosNeg", QtxParType::F, QtxEnumeration::None, 3072, QtxParFile::No, {"VArCtlVol_GraPosNeg 1\n", 1.0f, 0}},  // 165
    {"HzCtl_OpMaxNomRecon", QtxParType::F, QtxEnumeration::None, 3108, QtxParFile::Yes, {"HzCtl_OpMaxNomRecon 50.05\n", 50.05f, 0}},  // 166
    {"Frt_WaitTmLo", QtxParType::F, QtxEnumeration::None, 3152, QtxParFile::YesAndFrtWaitTm, {"Frt_WaitTmLo 0.5\n", 0.5f, 0}},  // 167
    {"Frt_AmpQLim", QtxParType::F, QtxEnumeration::None, 3232, QtxParFile::Yes, {"Frt_AmpQLim 2\n", 2.0f, 0}},  // 168
    {"FrtStep_HiDb", QtxParType::F, QtxEnumeration::None, 3236, QtxParFile::No, {"FrtStep_HiDb 1.05\n", 1.05f, 0}},  // 169
    {"FrtStep_LoDb", QtxParType::F, QtxEnumeration::None, 3240, QtxParFile::No, {"FrtStep_LoDb 0.95\n", 0.95f, 0}},  // 170
    {"FrtStep_ExpryTm", QtxParType::F, QtxEnumeration::None, 3244, QtxParFile::No, {"FrtStep_ExpryTm 5\n", 5.0f, 0}},  // 171
    {"FrtStep_Ena", QtxParType::E, QtxEnumeration::SWITCH_STT, 4664, QtxParFile::Yes, {"FrtStep_Ena SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 172
    {"FrtStep_VolFilTm", QtxParType::F, QtxEnumeration::None, 3248, QtxParFile::No, {"FrtStep_VolFilTm 1\n", 1.0f, 0}},  // 173
    {"WCtlVol_Ena", QtxParType::E, QtxEnumeration::SWITCH_STT, 4668, QtxParFile::Yes, {"WCtlVol_Ena SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 174
    {"WCtlVol_CrvNumPt", QtxParType::U16, QtxEnumeration::None, 4964, QtxParFile::Yes, {"WCtlVol_CrvNumPt 2\n", 0.0f, 2}},  // 175
    {"WCtlVol_Vol1", QtxParType::F, QtxEnumeration::None, 3292, QtxParFile::Yes, {"WCtlVol_Vol1 1.1\n", 1.1f, 0}},  // 176
    {"WCtlVol_Vol2", QtxParType::F, QtxEnumeration::None, 3296, QtxParFile::Yes, {"WCtlVol_Vol2 1.2\n", 1.2f, 0}},  // 177
    {"WCtlVol_Vol3", QtxParType::F, QtxEnumeration::None, 3300, QtxParFile::Yes, {"WCtlVol_Vol3 2\n", 2.0f, 0}},  // 178
    {"WCtlVol_Vol4", QtxParType::F, QtxEnumeration::None, 3304, QtxParFile::Yes, {"WCtlVol_Vol4 2\n", 2.0f, 0}},  // 179
    {"WCtlVol_W1", QtxParType::F, QtxEnumeration::None, 3308, QtxParFile::Yes, {"WCtlVol_W1 100\n", 100.0f, 0}},  // 180
    {"WCtlVol_W2", QtxParType::F, QtxEnumeration::None, 3312, QtxParFile::Yes, {"WCtlVol_W2 0\n", 0.0f, 0}},  // 181
    {"WCtlVol_W3", QtxParType::F, QtxEnumeration::None, 3316, QtxParFile::Yes, {"WCtlVol_W3 0\n", 0.0f, 0}},  // 182
    {"WCtlVol_W4", QtxParType::F, QtxEnumeration::None, 3320, QtxParFile::Yes, {"WCtlVol_W4 0\n", 0.0f, 0}},  // 183
    {"WCtlVol_WRefMod", QtxParType::E, QtxEnumeration::WCTLVOL_WREFMOD, 4672, QtxParFile::Yes, {"WCtlVol_WRefMod WCTLVOL_WREFMOD_WNOM\n", 0.0f, WCTLVOL_WREFMOD_WNOM}},  // 184
    {"WCtlVol_WFilEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4676, QtxParFile::Yes, {"WCtlVol_WFilEna SWITCH_STT_ENABLE\n", 0.0f, SWITCH_STT_ENABLE}},  // 185
    {"WCtlVol_WFilTm", QtxParType::F, QtxEnumeration::None, 3324, QtxParFile::Yes, {"WCtlVol_WFilTm 1\n", 1.0f, 0}},  // 186
    {"WCtlVol_WGraEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4680, QtxParFile::Yes, {"WCtlVol_WGraEna SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 187
    {"WCtlVol_WGraPos", QtxParType::F, QtxEnumeration::None, 3328, QtxParFile::Yes, {"WCtlVol_WGraPos 100\n", 100.0f, 0}},  // 188
    {"WCtlVol_WGraNeg", QtxParType::F, QtxEnumeration::None, 3332, QtxParFile::Yes, {"WCtlVol_WGraNeg 100\n", 100.0f, 0}},  // 189
    {"WCtlVol_ActDlTm", QtxParType::F, QtxEnumeration::None, 3336, QtxParFile::Yes, {"WCtlVol_ActDlTm 0\n", 0.0f, 0}},  // 190
    {"VArCtlVol_VolFilTm", QtxParType::F, QtxEnumeration::None, 3368, QtxParFile::SavedValue, {"VArCtlVol_VolFilTm 0.5\n", 0.5f, 0}},  // 191
    {"VArCtlVol_VolNomSptMod", QtxParType::E, QtxEnumeration::VOLNOMSPTMOD, 4684, QtxParFile::Yes, {"VArCtlVol_VolNomSptMod VOLNOMSPTMOD_VOLNOMSPT\n", 0.0f, VOLNOMSPTMOD_VOLNOMSPT}},  // 192
    {"VArCtlW_CrvNumPt", QtxParType::U16, QtxEnumeration::None, 4966, QtxParFile::No, {"VArCtlW_CrvNumPt 4\n", 0.0f, 4}},  // 193
    {"VArCtlW_W1", QtxParType::F, QtxEnumeration::None, 3372, QtxParFile::No, {"VArCtlW_W1 50\n", 50.0f, 0}},  // 194
    {"VArCtlW_W2", QtxParType::F, QtxEnumeration::None, 3376, QtxParFile::No, {"VArCtlW_W2 60\n", 60.0f, 0}},  // 195
    {"VArCtlW_W3", QtxParType::F, QtxEnumeration::None, 3380, QtxParFile::No, {"VArCtlW_W3 90\n", 90.0f, 0}},  // 196
    {"VArCtlW_W4", QtxParType::F, QtxEnumeration::None, 3384, QtxParFile::No, {"VArCtlW_W4 100\n", 100.0f, 0}},  // 197
    {"VArCtlW_W5", QtxParType::F, QtxEnumeration::None, 3388, QtxParFile::No, {"VArCtlW_W5 100\n", 100.0f, 0}},  // 198
    {"VArCtlW_W6", QtxParType::F, QtxEnumeration::None, 3392, QtxParFile::No, {"VArCtlW_W6 100\n", 100.0f, 0}},  // 199
    {"VArCtlW_W7", QtxParType::F, QtxEnumeration::None, 3396, QtxParFile::No, {"VArCtlW_W7 100\n", 100.0f, 0}},  // 200
    {"VArCtlW_W8", QtxParType::F, QtxEnumeration::None, 3400, QtxParFile::No, {"VArCtlW_W8 100\n", 100.0f, 0}},  // 201
    {"VArCtlW_VAr1", QtxParType::F, QtxEnumeration::None, 3404, QtxParFile::No, {"VArCtlW_VAr1 0\n", 0.0f, 0}},  // 202
    {"VArCtlW_VAr2", QtxParType::F, QtxEnumeration::None, 3408, QtxParFile::No, {"VArCtlW_VAr2 -5\n", -5.0f, 0}},  // 203
    {"VArCtlW_VAr3", QtxParType::F, QtxEnumeration::None, 3412, QtxParFile::No, {"VArCtlW_VAr3 -33\n", -33.0f, 0}},  // 204
    {"VArCtlW_VAr4", QtxParType::F, QtxEnumeration::None, 3416, QtxParFile::No, {"VArCtlW_VAr4 -33\n", -33.0f, 0}},  // 205
    {"VArCtlW_VAr5", QtxParType::F, QtxEnumeration::None, 3420, QtxParFile::No, {"VArCtlW_VAr5 -33\n", -33.0f, 0}},  // 206
    {"VArCtlW_VAr6", QtxParType::F, QtxEnumeration::None, 3424, QtxParFile::No, {"VArCtlW_VAr6 -33\n", -33.0f, 0}},  // 207
    {"VArCtlW_VAr7", QtxParType::F, QtxEnumeration::None, 3428, QtxParFile::No, {"VArCtlW_VAr7 -33\n", -33.0f, 0}},  // 208
    {"VArCtlW_VAr8", QtxParType::F, QtxEnumeration::None, 3432, QtxParFile::No, {"VArCtlW_VAr8 -33\n", -33.0f, 0}},  // 209
    {"VArCtlW_VArRefMod", QtxParType::E, QtxEnumeration::VARCTLW_VARREFMOD, 4688, QtxParFile::No, {"VArCtlW_VArRefMod VARCTLW_VARREFMOD_VARNOM\n", 0.0f, VARCTLW_VARREFMOD_VARNOM}},  // 210
    {"VArCtlW_VArFilEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4692, QtxParFile::No, {"VArCtlW_VArFilEna SWITCH_STT_ENABLE\n", 0.0f, SWITCH_STT_ENABLE}},  // 211
    {"VArCtlW_VArGraEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4696, QtxParFile::No, {"VArCtlW_VArGraEna SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 212
    {"VArCtlW_VArDynEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4700, QtxParFile::No, {"VArCtlW_VArDynEna SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 213
    {"VArCtlW_VArFilTm", QtxParType::F, QtxEnumeration::None, 3436, QtxParFile::No, {"VArCtlW_VArFilTm 10\n", 10.0f, 0}},  // 214
    {"VArCtlW_VArGraPos", QtxParType::F, QtxEnumeration::None, 3440, QtxParFile::No, {"VArCtlW_VArGraPos 100\n", 100.0f, 0}},  // 215
    {"VArCtlW_VArGraNeg", QtxParType::F, QtxEnumeration::None, 3444, QtxParFile::No, {"VArCtlW_VArGraNeg 100\n", 100.0f, 0}},  // 216
    {"WCtlHzLoHi_HzOv1", QtxParType::F, QtxEnumeration::None, 3528, QtxParFile::Yes, {"WCtlHzLoHi_HzOv1 50.2\n", 50.2f, 0}},  // 217
    {"WCtlHzLoHi_HzOv2", QtxParType::F, QtxEnumeration::None, 3532, QtxParFile::Yes, {"WCtlHzLoHi_HzOv2 65\n", 65.0f, 0}},  // 218
    {"WCtlHzLoHi_HzOv3", QtxParType::F, QtxEnumeration::None, 3536, QtxParFile::Yes, {"WCtlHzLoHi_HzOv3 65\n", 65.0f, 0}},  // 219
    {"WCtlHzLoHi_HzOvGra1", QtxParType::F, QtxEnumeration::None, 3540, QtxParFile::Yes, {"WCtlHzLoHi_HzOvGra1 -40\n", -40.0f, 0}},  // 220
    {"WCtlHzLoHi_HzOvGra2", QtxParType::F, QtxEnumeration::None, 3544, QtxParFile::Yes, {"WCtlHzLoHi_HzOvGra2 0\n", 0.0f, 0}},  // 221
    {"WCtlHzLoHi_HzOvGra3", QtxParType::F, QtxEnumeration::None, 3548, QtxParFile::Yes, {"WCtlHzLoHi_HzOvGra3 0\n", 0.0f, 0}},  // 222
    {"WCtlHzLoHi_HzUn1", QtxParType::F, QtxEnumeration::None, 3552, QtxParFile::Yes, {"WCtlHzLoHi_HzUn1 49.8\n", 49.8f, 0}},  // 223
    {"WCtlHzLoHi_HzUn2", QtxParType::F, QtxEnumeration::None, 3556, QtxParFile::Yes, {"WCtlHzLoHi_HzUn2 45\n", 45.0f, 0}},  // 224
    {"WCtlHzLoHi_HzUn3", QtxParType::F, QtxEnumeration::None, 3560, QtxParFile::Yes, {"WCtlHzLoHi_HzUn3 45\n", 45.0f, 0}},  // 225
    {"WCtlHzLoHi_HzUnGra1", QtxParType::F, QtxEnumeration::None, 3564, QtxParFile::Yes, {"WCtlHzLoHi_HzUnGra1 -40\n", -40.0f, 0}},  // 226
    {"WCtlHzLoHi_HzUnGra2", QtxParType::F, QtxEnumeration::None, 3568, QtxParFile::Yes, {"WCtlHzLoHi_HzUnGra2 0\n", 0.0f, 0}},  // 227
    {"WCtlHzLoHi_HzUnGra3", QtxParType::F, QtxEnumeration::None, 3572, QtxParFile::Yes, {"WCtlHzLoHi_HzUnGra3 0\n", 0.0f, 0}},  // 228
    {"WCtlHzLoHi_HzStopMax", QtxParType::F, QtxEnumeration::None, 3576, QtxParFile::Yes, {"WCtlHzLoHi_HzStopMax 50.2\n", 50.2f, 0}},  // 229
    {"WCtlHzLoHi_HzStopMin", QtxParType::F, QtxEnumeration::None, 3580, QtxParFile::Yes, {"WCtlHzLoHi_HzStopMin 49.8\n", 49.8f, 0}},  // 230
    {"WCtlHzLoHi_WSptFilTm", QtxParType::F, QtxEnumeration::None, 3584, QtxParFile::Yes, {"WCtlHzLoHi_WSptFilTm 0.001\n", 0.001f, 0}},  // 231
    {"WCtlHzLoHi_WGra", QtxParType::F, QtxEnumeration::None, 3588, QtxParFile::SavedValue, {"WCtlHzLoHi_WGra 9\n", 9.0f, 0}},  // 232
    {"WCtlHzLoHi_OvGraWRefMod", QtxParType::E, QtxEnumeration::WCTLHZLOHI_WREFMOD, 4732, QtxParFile::Yes, {"WCtlHzLoHi_OvGraWRefMod WCTLHZLOHI_WREFMOD_WNOM\n", 0.0f, WCTLHZLOHI_WREFMOD_WNOM}},  // 233
    {"WCtlHzLoHi_UnGraWRefMod", QtxParType::E, QtxEnumeration::WCTLHZLOHI_WREFMOD, 4736, QtxParFile::Yes, {"WCtlHzLoHi_UnGraWRefMod WCTLHZLOHI_WREFMOD_WNOM\n", 0.0f, WCTLHZLOHI_WREFMOD_WNOM}},  // 234
    {"WCtlHzLoHi_DrgIndOvEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4740, QtxParFile::Yes, {"WCtlHzLoHi_DrgIndOvEna SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 235
    {"WCtlHzLoHi_DrgIndUnEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4744, QtxParFile::Yes, {"WCtlHzLoHi_DrgIndUnEna SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 236
    {"WCtlHzLoHi_WSptDl", QtxParType::U16, QtxEnumeration::None, 4968, QtxParFile::Yes, {"WCtlHzLoHi_WSptDl 0\n", 0.0f, 0}},  // 237
    {"WCtlHzLoHi_HzStopTm", QtxParType::F, QtxEnumeration::None, 3592, QtxParFile::Yes, {"WCtlHzLoHi_HzStopTm 0\n", 0.0f, 0}},  // 238
    {"WCtlHzLoHiMod", QtxParType::E, QtxEnumeration::SWITCH_STT, 4748, QtxParFile::Yes, {"WCtlHzLoHiMod SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 239
    {"VArCtlVol_VolPsNomHiLim", QtxParType::F, QtxEnumeration::None, 3596, QtxParFile::Yes, {"VArCtlVol_VolPsNomHiLim 1.1\n", 1.1f, 0}},  // 240
    {"VArCtlVol_VolPsNomLoLim", QtxParType::F, QtxEnumeration::None, 3600, QtxParFile::Yes, {"VArCtlVol_VolPsNomLoLim 0.9\n", 0.9f, 0}},  // 241
    {"HzCtl_OpMinNomRecon", QtxParType::F, QtxEnumeration::None, 3616, QtxParFile::Yes, {"HzCtl_OpMinNomRecon 47.5\n", 47.5f, 0}},  // 242
    {"VCtl_OpMaxNomRecon", QtxParType::F, QtxEnumeration::None, 3620, QtxParFile::Yes, {"VCtl_OpMaxNomRecon 1.05\n", 1.05f, 0}},  // 243
    {"VCtl_OpMinNomRecon", QtxParType::F, QtxEnumeration::None, 3624, QtxParFile::Yes, {"VCtl_OpMinNomRecon 0.95\n", 0.95f, 0}},  // 244
    {"WSptMaxMinGra", QtxParType::F, QtxEnumeration::None, 3632, QtxParFile::Yes, {"WSptMaxMinGra 0.2\n", 0.2f, 0}},  // 245
    {"Frt_SepNsGraEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4764, QtxParFile::Yes, {"Frt_SepNsGraEna SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 246
    {"Frt_SepNsGra", QtxParType::F, QtxEnumeration::None, 3684, QtxParFile::Yes, {"Frt_SepNsGra 2\n", 2.0f, 0}},  // 247
    {"VArCtlVol_VArOfs", QtxParType::F, QtxEnumeration::None, 3692, QtxParFile::No, {"VArCtlVol_VArOfs 0\n", 0.0f, 0}},  // 248
    {"AcCtl_AmpABCtlEna", QtxParType::E, QtxEnumeration::SWITCH_STT, 4768, QtxParFile::Yes, {"AcCtl_AmpABCtlEna SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 249
    {"VCtl_PkLimBlkPwm_Ena", QtxParType::E, QtxEnumeration::SWITCH_STT, 4776, QtxParFile::Yes, {"VCtl_PkLimBlkPwm_Ena SWITCH_STT_DISABLE\n", 0.0f, SWITCH_STT_DISABLE}},  // 250
    {"AmpGraRmpDwn", QtxParType::F, QtxEnumeration::None, 3724, QtxParFile::No, {"AmpGraRmpDwn 0.5\n", 0.5f, 0}},  // 251
    {"VArCtlVol_CfgMod", QtxParType::E, QtxEnumeration::VARCTLVOLCONFIGMOD, 4808, QtxParFile::No, {"VArCtlVol_CfgMod VARCTLVOLCONFIGMOD_GRA\n", 0.0f, VARCTLVOLCONFIGMOD_GRA}},  // 252
    {"VArCtlVol_LoVAr2", QtxParType::F, QtxEnumeration::None, 3916, QtxParFile::No, {"VArCtlVol_LoVAr2 0\n", 0.0f, 0}},  // 253
    {"VArCtlVol_HiVAr2", QtxParType::F, QtxEnumeration::None, 3920, QtxParFile::No, {"VArCtlVol_HiVAr2 0\n", 0.0f, 0}},  // 254
    {"VArCtlVol_LoVAr3", QtxParType::F, QtxEnumeration::None, 3924, QtxParFile::No, {"VArCtlVol_LoVAr3 0.44\n", 0.44f, 0}},  // 255
    {"VArCtlVol_HiVAr3", QtxParType::F, QtxEnumeration::None, 3928, QtxParFile::No, {"VArCtlVol_HiVAr3 -0.44\n", -0.44f, 0}},  // 256
    {"VCtl_VolMonMod", QtxParType::E, QtxEnumeration::VCTLVOLMONMOD, 4812, QtxParFile::No, {"VCtl_VolMonMod VCTLVOLMONMOD_PHPH\n", 0.0f, VCTLVOLMONMOD_PHPH}},  // 257
    {"HzCtl_CorrFac", QtxParType::F, QtxEnumeration::None, 4032, QtxParFile::No, {"HzCtl_CorrFac 1\n", 1.0f, 0}},  // 258
    {"VCtl_CorrFac", QtxParType::F, QtxEnumeration::None, 4036, QtxParFile::No, {"VCtl_CorrFac 1\n", 1.0f, 0}},  // 259
    {"VArCtlVol_VArRefMod", QtxParType::E, QtxEnumeration::VARCTLVOL_VARREFMOD, 4904, QtxParFile::No, {"VArCtlVol_VArRefMod VARCTLVOL_VARREFMOD_VANOM\n", 0.0f, VARCTLVOL_VARREFMOD_VANOM}},  // 260
    {"VArCtlVol_LoVAr1HiVAr1", QtxParType::F, QtxEnumeration::None, 4116, QtxParFile::Yes, {"VArCtlVol_LoVAr1HiVAr1 0\n", 0.0f, 0}},  // 261
};

}  // namespace korva
