// The configuration file's keys: for each key its value code, the field it
// sets (block offset), its echo form and, for symbolic keys, its names.
#include <type_traits>

#include "controllers/qtx/qtx_config.hpp"

namespace korva {

// Each parameter field set by a key has the type that the key's code stores.
static_assert(std::is_same_v<decltype(QtxParameters::SvmMod), int32_t>);
// A table row holds a block offset and a value code but not the field's C++ type, so the compiler
// can't match the two by itself. These asserts turn a changed field type into a build error: if
// WGraMod became uint16_t, a four-byte store at its offset would run two bytes into whatever
// follows. The asserts keep the order of the table rows, so a row and its assert are easy to pair.
static_assert(std::is_same_v<decltype(QtxParameters::WGraMod), int32_t>);
// The key WGra next to this one in the table has no assert, because its row writes the block
// header and not QtxParameters. The same holds for the other rows whose area is Hdr, Cmd or Sta:
// their field types are not checked in this list.
static_assert(std::is_same_v<decltype(QtxParameters::WGraStr), float>);
// The key picks its value from the OnOff names and has invalid_msg set, so a misspelt name shows
// in the log as "WGraReconMod: INVALID".
static_assert(std::is_same_v<decltype(QtxParameters::WGraReconMod), int32_t>);
// Code F2 stores the full float but logs two decimals. A file value of 0.126 is kept as the float
// nearest 0.126 and echoed as "0.13", so a setting can't be restored exactly from the log.
static_assert(std::is_same_v<decltype(QtxParameters::WGraRecon), float>);
// The mode is a parameter field while the value it is named after, VArGra, is a header field. Par
// rows take their offset from QTX_PAR_OFF and Hdr rows from offsetof on QtxBlockHeader, so moving
// a field between the two structs means changing the area and the offset expression of its row
// together, and adding or removing its assert here.
static_assert(std::is_same_v<decltype(QtxParameters::VArGraMod), int32_t>);
// This key uses the same OnOff names as WGraMod, but its row has invalid_msg false, so an unknown
// name does not give the INVALID log entry. The flag is set key by key and can't be inferred from
// the name list.
static_assert(std::is_same_v<decltype(QtxParameters::AmpGraMod), int32_t>);
// Code F5 logs five decimals: 0.00012 appears as "0.00012", where F2 would show "0.00". F2 to F5
// store the same float, so switching a row among them changes the log and needs no change to its
// assert.
static_assert(std::is_same_v<decltype(QtxParameters::AmpGra), float>);
// The rows that follow this key in the table, InducSpt, CapacSpt and RisSpt, write the Cmd area at
// offsets given by kCmd_ constants. With no struct member named there, decltype has nothing to
// check, and their float type rests on the row's code alone.
static_assert(std::is_same_v<decltype(QtxParameters::DclVolFilTm), float>);
// The sym column chooses the name list, here one of its own instead of OnOff. Every row with code
// S names a list and the other rows give None, so a new symbolic key needs both an integer field
// and a list that knows its names.
static_assert(std::is_same_v<decltype(QtxParameters::VADrtPriMod), int32_t>);
// This field and the next three are separate, each with its own OnOff key, so a file can switch
// them in any combination; no column of the table ties them together or makes one exclude another.
// All four rows leave invalid_msg false.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHzMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBatMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHiMod), int32_t>);
// An int32_t field is needed even for a two-state OnOff key, because the symbolic code stores a
// whole integer. Narrowing this field to bool or uint8_t to save room would fail here before it
// could corrupt a neighbour.
static_assert(std::is_same_v<decltype(QtxParameters::WFilMod), int32_t>);
// The row asks for the TwoBlanks echo, so 0.02 is logged as "WFilTm:  0.020" with two blanks after
// the colon. Anything that compares or parses the log has to accept both spacings, since most
// float rows use one blank.
static_assert(std::is_same_v<decltype(QtxParameters::WFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArFilMod), int32_t>);
// This row matches WFilTm in both code F3 and the TwoBlanks echo. The two belong together when the
// log format of either is touched.
static_assert(std::is_same_v<decltype(QtxParameters::VArFilTm), float>);
// Integer modes and float values alternate in these four fields, which makes a swapped offset easy
// to write and hard to spot. The float 1.0 stored in an int32_t field would read back as
// 1065353216, the integer value of its bits 0x3F800000.
static_assert(std::is_same_v<decltype(QtxParameters::WSptMaxMinGraMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WSptMaxMinGra), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WSptMaxMinFilMod), int32_t>);
// Unlike WFilTm and VArFilTm, this key is echoed with F2 and a single blank. A value of 0.004 is
// stored as such but logged as "0.00".
static_assert(std::is_same_v<decltype(QtxParameters::WSptMaxMinFilTm), float>);
// Key names are compared exactly and with case, so "frt_mod" or "FrtMod" does not find this row
// and the lookup gives null. The underscore is part of the key, while the name list it uses is
// called FrtMod without one.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_Mod), int32_t>);
// QtxKey has no minimum or maximum column, so the table can't reject a value for this field or the
// next. A leading sign is part of the accepted number format, and -0.10 is as readable as 0.10.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiDb), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoDb), float>);
// Each numbered reference is a field and a row of its own, not an element of an array. A fourth
// one would need a new field, an assert, a row and a higher kQtxKeyCount, all in the same change.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoVolRef1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoVolRef2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoVolRef3), float>);
// The Lo and Hi references differ by two letters in the key and in the field. The name string and
// the macro argument of a row are unrelated to the compiler, so a copied row with just one of them
// edited still builds and writes the wrong float.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiVolRef1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiVolRef2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiVolRef3), float>);
// Here the Hi fields come before the Lo fields, the reverse of the VolRef group above. The order
// has no effect on where a value lands, since each row computes its offset from the member name.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiGra1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiGra2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiGra3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoGra1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoGra2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoGra3), float>);
// The next two rows of the table, Frt_AmpQFilTm and Frt_VolDFilTm, share the Frt_ prefix but write
// the block header. A prefix therefore does not tell which struct holds a field; the area column
// does.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_AmpDGra), float>);
// Both fields are floats with their own F2 rows. The shorter key Frt_WaitTm also exists, with code
// Star, area None and offset 0: that offset is a filler, not a target, and must not be taken as
// the first byte of the block.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_WaitTmHi), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_WaitTmLo), float>);
// This is checked as a float like Frt_AmpDGra, although the two rows are apart in the table, with
// header keys and the Frt_WaitTm keys between them.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_AmpQGra), float>);
// An integer field in the middle of floats. Its names come from the FrtVolFilMod list, so "On" is
// accepted only if that list has it, whatever the OnOff keys around it allow.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_VolFilMod), int32_t>);
// For text without a number, QTX_ReadReal gives 0, the same value as a written "0". The two can be
// told apart through the end pointer, which then equals the start of the text.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_AmpDLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_AmpQLim), float>);
// The row has invalid_msg true, whereas Frt_HystEna and Frt_ExpryEna further down have it false.
// Of these three OnOff keys, this one alone reports an unknown name as INVALID.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_SepNsGraEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_SepNsGra), float>);
// The integer type matters although the name ends in Ena: other keys with that ending, such as
// AcCtl_AmpAB0CtlEna, are plain uint16_t numbers. The suffix tells neither the width nor whether
// the file gives a name or digits.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HystEna), int32_t>);
// "Frt_HiDb" is the beginning of both "Frt_HiDbHyst" and "Frt_HiDbExpry". A lookup has to compare
// whole names; one that stopped at the end of the shorter key would send these values to Frt_HiDb.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiDbHyst), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoDbHyst), float>);
// This field is int32_t while the four that follow are floats. Reading the integer 1 through a
// float member would give about 1.4e-45 and not 1.0, so the two kinds can't be exchanged even
// though both are four bytes wide.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_ExpryEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_HiDbExpry), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_LoDbExpry), float>);
// The Tm fields of this group are floats and keep fractions such as 0.25. The LimTm fields of
// HzCtl_ and VCtl_ are integers, so the same text gives 0 there.
static_assert(std::is_same_v<decltype(QtxParameters::Frt_ExpryTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Frt_ExpryEndTm), float>);
// One member of this family, VArCtlVol_VolFilTm, is written to the block header and so has no
// assert here; the rest are parameter fields. Renaming or moving the family therefore touches two
// structs.
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_VArSptFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_LoGra1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_LoGra2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_LoGra3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_HiGra1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_HiGra2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_HiGra3), float>);
// One field serves as first reference for both sides, so this family has five VolRef fields where
// Frt_ has six. There is no VArCtlVol_LoVolRef1 or VArCtlVol_HiVolRef1 key, and looking up either
// name gives null.
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_LoVolRef1HiVolRef1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_LoVolRef2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_LoVolRef3), float>);
// The numbering starts at 2 on the Hi side as it does on the Lo side, because number 1 is the
// shared field above. Code that builds key names in a loop from 1 to 3 would miss the lookup for
// 1.
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_HiVolRef2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_HiVolRef3), float>);
// The names come from the VolNomSptMod list, and the row has invalid_msg false. An unknown name
// for this key therefore leaves no INVALID entry in the log.
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_VolNomSptMod), int32_t>);
// Again one value stands for both sides, as in VArCtlVol_LoVolRef1HiVolRef1. It can't be given
// different values for Lo and Hi from the file.
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_LoVAr1HiVAr1), float>);
// The Hi limit is listed before the Lo limit, and each is stored from its own row. No column
// compares the two, so the table does not ensure that Hi is at or above Lo.
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_VolPsNomHiLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_VolPsNomLoLim), float>);
// This is a plain float, separate from the integer VArCtlVol_VolNomSptMod with which it shares
// most of its name. Both texts go through different readers: digits for this one, a listed name
// for the other.
static_assert(std::is_same_v<decltype(QtxParameters::VArCtlVol_VolNomSptInit), float>);
// The four Op fields are floats echoed with two decimals. A fine setting such as 1.002 is stored
// but appears as "1.00", so the log alone can't show that it differs from 1.
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_OpMaxNom), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_OpMinNom), float>);
// The Recon keys are longer forms of the two keys above and have fields of their own. Setting
// HzCtl_OpMaxNom does not write HzCtl_OpMaxNomRecon through the table; a file that wants both has
// to name both.
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_OpMaxNomRecon), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_OpMinNomRecon), float>);
// The six Hi limits are floats, and the six LimTm values that share their numbers are integers in
// separate fields. What links Hi3Lim to Hi3LimTm is the number in the names, so a level has to be
// added or removed in both groups.
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi1Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi2Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi3Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi4Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi5Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi6Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi1LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi2LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi3LimTm), int32_t>);
// The field holds -2147483648 to 2147483647, while QTX_ReadInt reads into 64 bits and reports
// failure only beyond those. Passing the reader is therefore no proof that a number fits the
// field.
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi4LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi5LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Hi6LimTm), int32_t>);
// The Lo limits repeat the Hi layout with six floats and, below, six integers. The table has no
// order rule between levels, so Lo1Lim and Lo2Lim may hold their values in either order.
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo1Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo2Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo3Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo4Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo5Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo6Lim), float>);
// Full 32-bit fields keep numbers above 65535. Giving one of these rows code W would cut 70000 to
// its low 16 bits, 4464, and would leave the other two bytes of the field unwritten; this assert
// would not notice, since it looks at the field and not at the row's code.
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo1LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo2LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo3LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo4LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo5LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Lo6LimTm), int32_t>);
// Float and integer alternate here: Corr takes F2, CorrTm takes I, and the DifMax pair repeats
// this. A row that pointed Corr's code at CorrTm's field would store float bits where an integer
// is read.
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_Corr), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_CorrTm), int32_t>);
// DifMax accepts an exponent because it is read as a real number, so "5e-1" gives 0.5. The Tm key
// next to it would take 5 from the same text.
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_DifMax), float>);
static_assert(std::is_same_v<decltype(QtxParameters::HzCtl_DifMaxTm), int32_t>);
// The VCtl_ group opens with the same four members as HzCtl_, but they are distinct fields.
// Copying a block of rows from one family to the other needs the prefix changed in the string and
// in the macro argument of each row.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_OpMaxNom), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_OpMinNom), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_OpMaxNomRecon), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_OpMinNomRecon), float>);
// There are five levels here against six in HzCtl_. A file line copied from the other family as
// VCtl_Hi6Lim matches no row, and QTX_FindKey answers null for it.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi1Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi2Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi3Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi4Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi5Lim), float>);
// These are int32_t like their HzCtl_ counterparts. The signed type lets a negative text such as
// "-1" stay -1, where a uint16_t field filled with code W would hold 65535.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi1LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi2LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi3LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi4LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Hi5LimTm), int32_t>);
// The limits on the Lo side are read exactly like those on the Hi side, with no sign or range
// implied by the name. Whether a level lies below the others is up to the values in the file.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo1Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo2Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo3Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo4Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo5Lim), float>);
// Five integers for the five Lo limits. Fractions are lost without a message from the number
// format: "0.8" ends at the point and gives 0.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo1LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo2LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo3LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo4LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Lo5LimTm), int32_t>);
// The same float and integer pair as HzCtl_Corr and HzCtl_CorrTm. There is no VCtl_ counterpart of
// HzCtl_DifMax; a PkLim pair comes next in its place.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_Corr), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_CorrTm), int32_t>);
// "VCtl_PkLim" is the start of seven longer keys, one of them VCtl_PkLimTm and the rest in the
// PkLimBlkPwm group. Exact comparison is what keeps their values out of this field.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_PkLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_PkLimTm), int32_t>);
// An OnOff key with invalid_msg set. It ends the plain VCtl_ keys; the PkLimBlkPwm keys that
// follow bring in another integer code.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_InvMsMod), int32_t>);
// Of the PkLimBlkPwm fields this one takes a listed name, the next three take digits and the last
// two take real numbers. Three readers serve one small group, so a row can't be copied within it
// without checking its code.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_PkLimBlkPwm_Ena), int32_t>);
// The three rows use code IW: the value is cut to its low 16 bits but stored in an int32_t. 70000
// becomes 4464 although the field could hold 70000. Code W would write just two of the four bytes
// and leave old data in the others.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_PkLimBlkPwm_BlkOffDlTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_PkLimBlkPwm_PkLimActTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_PkLimBlkPwm_PkLimDeactTm), int32_t>);
// The PkLimAct and PkLimDeact values are floats, while PkLimActTm and PkLimDeactTm above are
// integers. The names differ by the Tm ending alone, which makes this pair easy to confuse when
// rows are edited.
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_PkLimBlkPwm_PkLimAct), float>);
static_assert(std::is_same_v<decltype(QtxParameters::VCtl_PkLimBlkPwm_PkLimDeact), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_SetTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_DmpRto), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_On2Srch_NomSum), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_HzFilOn2Off_NomSum), float>);
// Only the type is checked here, not the unit or the range. Replacing a float by another float
// member in a row passes both the compiler and this list, so the member name in the row has to be
// read with care.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_On2Srch_VolDQRtgFac), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_HzFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_VolDQFilTm), float>);
// The same seven members exist again for Pll_GriMon_. A value given under a Pll_Inv_ key is not
// copied to its Pll_GriMon_ twin by the table, so a file has to set both when they are meant to
// agree.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_SetTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_DmpRto), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_On2Srch_NomSum), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_HzFilOn2Off_NomSum), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_On2Srch_VolDQRtgFac), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_HzFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_VolDQFilTm), float>);
// Both CntFrz fields are uint16_t, filled by code W from integer text. The usable range is 0 to
// 65535, and text outside it wraps: "-1" would be stored as 65535.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_HzFilOff2On_CntFrz), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_HzFilOff2On_CntFrz), uint16_t>);
// Here the GriMon field comes before the Inv field, the other way round from the seven-member
// groups above. The rows use F2 and not F4, so these two show fewer decimals in the log.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_HzGraLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_HzGraLim), float>);
// This one exists for Pll_Inv_ alone; there is no Pll_GriMon_AmpDQFilTm key. The two families are
// close copies but not identical, so rows can't be generated by swapping the prefix throughout.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_AmpDQFilTm), float>);
// Six floats alternate between Inv and GriMon for the endings Off2On_Vol, On2Wt_Vol and Wt2On_Vol.
// Off2On_Vol is a float with four decimals in the log, while Off2On_CntFrz above is a 16-bit
// integer.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_HzFilOff2On_Vol), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_HzFilOff2On_Vol), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_HzFilOn2Wt_Vol), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_HzFilOn2Wt_Vol), float>);
// Wt2On and On2Wt are separate keys that differ by the order of two words. Both build with either
// field, as all are floats, so a mix-up shows only in behaviour.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Inv_HzFilWt2On_Vol), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_GriMon_HzFilWt2On_Vol), float>);
// The names come from the NspMod list and an unknown one is logged as INVALID. The three fields
// after it are real numbers, so this is the single integer of the Pll_Nsp_ group.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Nsp_Mod), int32_t>);
// Although its name has Cnt in it, the field is a float and keeps a fraction such as 1.5. CntFrz
// above is an integer, so the word does not settle the type.
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Nsp_CntMaxHi), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Nsp_CntMaxLo), float>);
// The three float rows of this group use F3 with the TwoBlanks echo, so -0.05 is logged as
// "Pll_Nsp_VolQNomOfs:  -0.050".
static_assert(std::is_same_v<decltype(QtxParameters::Pll_Nsp_VolQNomOfs), float>);
// This member is int32_t, but WCtlLoHz_DrgIndMod, its twin in the next family, is uint16_t. The
// two rows therefore use different name lists, OnOff here and OnOff10 there, and are not
// interchangeable.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_DrgIndMod), int32_t>);
// The WCtlHzRefMod and WCtlHzCfgMod lists serve both the WCtlHz_ and the WCtlLoHz_ keys. Adding or
// renaming an entry for one family changes what the other accepts as well.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_RefMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_CfgMod), int32_t>);
// Four Hz fields are followed by three HzGra fields, all with code F3. A value of 50.2 is logged
// as "50.200"; the third decimal matters here because the steps between such settings can be
// smaller than F2 would show.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_Hz1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_Hz2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_Hz3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_Hz4), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_HzGra1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_HzGra2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_HzGra3), float>);
// Two floats and then an integer: HzStopMin and HzStopMax keep fractions, HzStopTm does not. No
// column checks that the Min value lies below the Max value.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_HzStopMin), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_HzStopMax), float>);
// The row uses code I, whereas WCtlLoHz_HzStopTm uses U for a field of the same type.
// WCtlHzLoHi_HzStopTm is a float, so three keys with this ending are read in three ways.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_HzStopTm), int32_t>);
// These Ena fields take a number, not a name: code W keeps the low 16 bits of integer text. A file
// that says "On" here, as it may for WGraMod, gives no digits to read.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_WGraPosEna), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_WGraNegEna), uint16_t>);
// The next four fields use F4. A slope of 0.0125 is logged in full, and two values that differ in
// the fourth decimal stay distinct in the log.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_WGraPos), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_WGraNeg), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_HzQtlIntv), float>);
// This field has no twin in the WCtlLoHz_ family, which goes straight from HzQtlIntv to W2. A
// WCtlLoHz_HzOfs entry in a file would find no key.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_HzOfs), float>);
// The numbering starts at 2: there is no WCtlHz_W1 key, although there is a WCtlHz_Hz1. Code that
// walks Hz and W points side by side has to treat the first one apart.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_W2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_W3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_W4), float>);
// Code U produces an unsigned 32-bit value for a signed field. The widths agree, so the four bytes
// are written whole, and numbers up to 2147483647 read the same through either type.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHz_EnaTm), int32_t>);
// This is the one symbolic parameter field in the list that is two bytes wide. Its key uses the
// OnOff10 list, and the store must be two bytes as well: a four-byte one would overwrite the start
// of the next member. Widening the field means changing the key's handling with it.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_DrgIndMod), uint16_t>);
// These two share their name lists with WCtlHz_RefMod and WCtlHz_CfgMod but are back to int32_t.
// In this family the 16-bit width applies to DrgIndMod and the two Ena fields.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_RefMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_CfgMod), int32_t>);
// The point fields match those of WCtlHz_ in number, type and code. They are stored apart, so the
// two sets of points can differ.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_Hz1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_Hz2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_Hz3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_Hz4), float>);
// HzGra fields are numbered 1 to 3 against four Hz fields. The missing fourth is not an omission
// of this list: there is no such row in the table, in this family or in WCtlHz_.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_HzGra1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_HzGra2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_HzGra3), float>);
// As in WCtlHz_, Min comes before Max. WCtlHzLoHi_ lists Max first, which is worth knowing before
// copying the pair.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_HzStopMin), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_HzStopMax), float>);
// The key is read with code U, unlike WCtlHz_HzStopTm with code I. For text from 0 to 2147483647
// both give the same stored bytes.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_HzStopTm), int32_t>);
// The two rows ask for the PercentU echo, while the equally built WCtlHz_ pair uses Std. The
// difference is confined to the log; the stored uint16_t is the same.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_WGraPosEna), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_WGraNegEna), uint16_t>);
// Three F4 floats follow, against four in WCtlHz_, whose HzOfs is absent here. The remaining ones
// keep the same order.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_WGraPos), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_WGraNeg), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_HzQtlIntv), float>);
// As in WCtlHz_, the W fields run from 2 to 4. The WCtlHzBat_ family below is different and begins
// with W1.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_W2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_W3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlLoHz_W4), float>);
// This family has eight Hz and eight W fields and no others. Its switch is the separate key
// WCtlHzBatMod near the top, whose name lacks the underscore, so a search for the prefix
// "WCtlHzBat_" misses it.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_Hz1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_Hz2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_Hz3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_Hz4), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_Hz5), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_Hz6), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_Hz7), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_Hz8), float>);
// W1 is present here, so Hz1 to Hz8 and W1 to W8 match number for number. Each is a separate
// member, and the asserts say nothing about their positions in memory: walking them as an array
// would rely on more than is checked here.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_W1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_W2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_W3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_W4), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_W5), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_W6), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_W7), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzBat_W8), float>);
// The endings kp and ki are lower case here but Kp and Ki in keys such as GriForm_DcCtl_AmpKp.
// Names match with case, so "AcCtl_AmpDQKp" finds nothing.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpDQkp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpDQki), float>);
// With code F2 a very small value vanishes from the log: 0.000003 is stored but echoed as "0.00".
// A zero in the echo of this key is no proof that the field is zero.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_IgbtDlTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_VolDQOutLim), float>);
// Dcs_HiDynMod further down is another field with its own key. Both use the OnOff list and report
// unknown names, but setting one does not write the other.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_HiDynMod), int32_t>);
// The five fields for the numbers 0, 2, 4, 5 and 7 are uint16_t filled from digits.
// GriForm_AcCtl_Harm0CtlMod and its siblings use the same five numbers but are int32_t fields set
// by name, so values can't be moved between the groups as text.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB0CtlEna), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB2CtlEna), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB4CtlEna), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB5CtlEna), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB7CtlEna), uint16_t>);
// Only number 0 has a FilTm and a kp key in the parameters; for 2, 4, 5 and 7 there is a ki alone.
// The four are floats with code F4, like the fields around them.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB0FilTm), float>);
// ki is listed before kp, the reverse of the AmpDQ pair above. Since both are floats, exchanging
// them by mistake would build without complaint.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB0ki), float>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB0kp), float>);
// The matching limits, AcCtl_AmpAB2Lim to AcCtl_AmpAB7Lim, are written to the Sta area through
// kSt_ offsets. The gain and the limit for one number thus live in different parts of the block,
// and only the gain is checked here.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB2ki), float>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB4ki), float>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB5ki), float>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpAB7ki), float>);
// Max and Lim are two fields with two F2 rows. The table gives no rule between them, so a file can
// set Lim above Max.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_RevAmpMax), float>);
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_RevAmpLim), float>);
// Of the AcCtl_AmpAB keys without a number, this is the one held in the parameters; the others,
// from AcCtl_AmpABkp to AcCtl_AmpABAdjCCur, go to the Sta area. It is also int32_t and set by
// name, unlike the numbered CtlEna fields.
static_assert(std::is_same_v<decltype(QtxParameters::AcCtl_AmpABCtlEna), int32_t>);
// The Hw_Sf fields use F4, so 0.00015 and 0.0002 may be hard to tell apart in the log although the
// stored floats differ.
static_assert(std::is_same_v<decltype(QtxParameters::Hw_SfInduc), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Hw_SfRis), float>);
// "Hw_SfRis" is the start of this key and the next. The three are independent fields, and exact
// name comparison keeps them so.
static_assert(std::is_same_v<decltype(QtxParameters::Hw_SfRisLoAmp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Hw_SfRisComp), float>);
// A misspelt name for this key is reported as INVALID. The two fields after it are numbers, in
// spite of their endings.
static_assert(std::is_same_v<decltype(QtxParameters::Hw_OvAmpLimEna), int32_t>);
// On and Off are part of the names here, not values from the OnOff list: the rows use code W and
// the fields hold 0 to 65535. The text "70000" would be stored as 70000 - 65536 = 4464.
static_assert(std::is_same_v<decltype(QtxParameters::Hw_StkAmpLimOn), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::Hw_StkAmpLimOff), uint16_t>);
// This row and the other OnOff rows of the WCtlVol_ group have invalid_msg false, so a wrong name
// in this family gives no INVALID entry.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_Ena), int32_t>);
// The field can hold up to 65535, while the table has four numbered Vol and four W keys. No column
// limits the value to 4.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_CrvNumPt), uint16_t>);
// Vol1 to Vol4 pair by number with W1 to W4 below. They are stored from single rows, so a file may
// set one half of a pair without the other.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_Vol1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_Vol2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_Vol3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_Vol4), float>);
// The ending W1 occurs in WCtlHzBat_ too, and W2 in four families. The prefix is what makes the
// key unique, so it can't be shortened in a file.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_W1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_W2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_W3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_W4), float>);
// The rows alternate here between a name and a number: WFilEna is set by name, WFilTm by a real
// number with two decimals in the log.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_WFilEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_WFilTm), float>);
// This key has a list of its own, WCtlVolWRefMod. WCtlHzLoHi_OvGraWRefMod has a similar ending but
// uses WCtlHzLoHiWRefMod, so names valid for one are not thereby valid for the other.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_WRefMod), int32_t>);
// The field is an int32_t set from the OnOff names. WCtlHz_ has no single WGraEna but two uint16_t
// fields, WGraPosEna and WGraNegEna, that take digits.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_WGraEna), int32_t>);
// These two use F2, but the WGraPos and WGraNeg keys of WCtlHz_ and WCtlLoHz_ use F4. The same
// value 0.0125 is logged with four decimals there and two here.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_WGraPos), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_WGraNeg), float>);
// The field is a float although most DlTm and LimTm fields elsewhere are integers, so "0.5" keeps
// its fraction here.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlVol_ActDlTm), float>);
// Dcs_ActUnt precedes this key in the table with code BT and writes a single byte of the Sta area.
// The Dcs_ keys are split between Par and Sta, and those in Sta have no assert.
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_GriChaEna), int32_t>);
// The row reports unknown names, but Dcs_GriChaEna just above does not. The two use the same OnOff
// list, so the log treats the same typing error differently.
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_HiDynMod), int32_t>);
// Four floats follow with code F2. They are real numbers with an optional sign and exponent, so
// "-2.5e1" is read as -25 and logged as "-25.00".
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_HiDynDcVolSptOfs), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_OvVolCtlKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_HiDynRsInitLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_GriChaCtlFac), float>);
// This mode belongs to the GriPri fields below, of which CtlLim, OutLim and CtlKi are parameters.
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_GriPriMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_GriPriCtlLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_GriPriOutLim), float>);
// The matching Dcs_GriPriCtlKp is not a parameter: its row writes the Sta area. Code that copies
// or resets QtxParameters as a whole therefore handles Ki but leaves Kp as it was.
static_assert(std::is_same_v<decltype(QtxParameters::Dcs_GriPriCtlKi), float>);
// The two DrgInd fields for Ov and Un are int32_t with the OnOff list, like WCtlHz_DrgIndMod and
// unlike the 16-bit WCtlLoHz_DrgIndMod.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_DrgIndOvEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_DrgIndUnEna), int32_t>);
// Both keys use the same list, WCtlHzLoHiWRefMod, and have invalid_msg false. A change to that
// list affects the Ov and the Un side at once.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_OvGraWRefMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_UnGraWRefMod), int32_t>);
// Three Hz fields come with three HzGra fields on each side, where WCtlHz_ has four and three. The
// point numbers of the two families therefore do not correspond.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzOv1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzOv2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzOv3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzOvGra1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzOvGra2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzOvGra3), float>);
// The Un group repeats the Ov group with one pair of letters changed. Being floats throughout, a
// row of one group pointed at a field of the other passes every check in this file.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzUn1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzUn2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzUn3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzUnGra1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzUnGra2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzUnGra3), float>);
// Max is listed before Min here, the reverse of WCtlHz_ and WCtlLoHz_. With both fields float, a
// pair of rows copied from those families has to be matched by name and not by position.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzStopMax), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzStopMin), float>);
// The next table row, WCtlHzLoHi_WGra, writes the block header, so the assert that follows belongs
// to the row after that one.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_WSptFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_WSptDl), uint16_t>);
// This HzStopTm is a float, but the WCtlHz_ and WCtlLoHz_ fields of that ending are int32_t. "1.5"
// is kept whole here and is cut to 1 there. The echo has two blanks after the colon.
static_assert(std::is_same_v<decltype(QtxParameters::WCtlHzLoHi_HzStopTm), float>);
// The Op limits are parameters, while the four Dyn limits listed before them in the table go to
// the Cmd area. All ten BatCtl_ rows use the TwoBlanks echo, integers included.
static_assert(std::is_same_v<decltype(QtxParameters::BatCtl_DcVolOpMax), float>);
static_assert(std::is_same_v<decltype(QtxParameters::BatCtl_DcVolOpMin), float>);
// An integer between float pairs: "2.9" would end at the point and give 2. The echo still has two
// blanks, so that form is not tied to the float codes.
static_assert(std::is_same_v<decltype(QtxParameters::BatCtl_DcVolOpLimTm), int32_t>);
// The DcAmp trio copies the DcVol trio above in type, code and echo. A change to how one is logged
// or stored most likely has to be made to both.
static_assert(std::is_same_v<decltype(QtxParameters::BatCtl_DcAmpOpMax), float>);
static_assert(std::is_same_v<decltype(QtxParameters::BatCtl_DcAmpOpMin), float>);
static_assert(std::is_same_v<decltype(QtxParameters::BatCtl_DcAmpOpLimTm), int32_t>);
// GriForm_Mod itself is a header field with the OnOff10 list and so is not checked here. The keys
// with this prefix that are asserted below are the settings that go with the parameters.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpHz), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpVol), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpTheta), float>);
// GriForm_AcCtl_AmpDQFilTm also exists, as a different field with code F4. The two names differ by
// the AcCtl_ part alone, and this one is logged with three decimals.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AmpDQFilTm), float>);
// The two limits and VirtImpKe use code F2. A sign in the text is kept, and no column forbids a
// negative value.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_HiVolOffLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_LoVolOffLim), float>);
// Several longer keys begin with this name, among them KeSec2, KeSec3 and KeFilTm further down.
// They are separate floats, so a whole-name match is needed to reach the right one.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpKe), float>);
// This field is int32_t, whereas GriForm_Frt_VirtImpDlTm near the end of the group is uint16_t.
// Moving a value between them can lose its upper bits.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpWaitTm), int32_t>);
// The table also has GriForm_AcCtl_ScalWSpt and GriForm_AcCtl_ScalVArSpt, the same words in
// another order. Those rows have code Star and area None, so they name no field and are not
// duplicates of these two to be merged.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_WSptScal), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_VArSptScal), float>);
// VirtImpRis is logged with two decimals and VirtImpReact with three, though both are floats.
// Equal settings such as 0.125 thus look different in the log.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpRis), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpReact), float>);
// AMaxNom is the beginning of AMaxNomInit, and both are F3 floats. GriForm_OvAmp_ has another Init
// field, which is written through its own key.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_AMaxNom), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_AMaxNomInit), float>);
// Digits only: the row has code I, so text like "2e2" gives 2. The float keys around it would read
// 200.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpLimTm), int32_t>);
// The ending VolABKi occurs again in FrtTest_AcCtl_VolABKi. Both are F2 floats with different
// offsets, so changing one setting leaves the other alone.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_VolABKi), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_VolABKd), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Ctl_HzOutLim), float>);
// These four list Ki before Kp, and the AmpDLim and AmpQLim pairs below do the same, but
// GriForm_Frt_AmpCtl has Kp first. All are floats, so the order can't be checked by type.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_DcCtl_AmpKi), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_DcCtl_AmpKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_DcCtl_VolKi), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_DcCtl_VolKp), float>);
// Between the DcCtl rows and this one the table has GriForm_AcCtl_PhsAngDlTm, which goes to the
// Sta area. It shares the AcCtl part of the name with these parameter fields but is stored
// elsewhere.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpDLimKi), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpDLimKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpQLimKi), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpQLimKp), float>);
// A lower bound by name only: the table does not compare it with GriForm_Frt_VirtImpReact. Both
// are F3 floats and may be set in either order.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpReactMin), float>);
// Code F4 shows 0.0004 as such. The neighbours VolSptGra and HzSptGra use F2, where the same value
// would appear as "0.00".
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_AmpCtlFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_VolSptGra), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_HzSptGra), float>);
// Compare GriForm_AmpDQFilTm above, which is a separate float logged with three decimals. A file
// that sets one has not set the other.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpDQFilTm), float>);
// The two modes have different lists, InertiaTheta and InertiaVol. A name valid for the first need
// not exist in the second, and an unknown one is logged as INVALID for either.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_InertiaThetaMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_InertiaVolMod), int32_t>);
// These Ena fields are int32_t but read with code IW: integer text cut to 16 bits, then stored in
// four bytes. Text 65536 becomes 0, so the upper half of a number can't be used to carry anything.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpPsDFbEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpPsQFbEna), int32_t>);
// The next rows in the table and the two before this one include Sta keys such as GriForm_GriOkTm.
// That one is also read with code I, but its offset comes from a kSt_ constant and it has no
// assert.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpLockTm), int32_t>);
// The Ki2Fac pair is logged with F4 and the I2 pair after it with F3. The stored type is the same,
// so the difference is one of display.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpPsDLim_Ki2Fac), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpPsQLim_Ki2Fac), float>);
// These two exist for AmpPsDLim alone; there are no AmpPsQLim versions. The D and Q keys are
// therefore not symmetrical, even though Ki2Fac exists for both.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpPsDLim_I2CtlDownGain), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpPsDLim_I2RocofLim), float>);
// DrpThetaH and DrpVolH begin with the names of the fields DrpTheta and DrpVol from the start of
// the group. One extra letter selects another float, so a typing slip writes a valid but different
// key.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpThetaH), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpThetaDmp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpVolH), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpVolDmp), float>);
// FilTm comes before the plain value for AmpD and for AmpQ. For Theta the plain key stands at the
// start of the group and the FilTm key here.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpAmpDFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpAmpD), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpAmpQFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpAmpQ), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_DrpThetaFilTm), float>);
// The rows around this one in the table, NegCtlDev_Gain and DrpPreFreezeDetLim, write the Sta
// area. Of the three neighbours, a copy of QtxParameters carries just this one.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpSwDetLim), float>);
// RisFilTm and RisInit are logged with three decimals, but GriForm_Frt_VirtImpRis with two. An
// Init of 0.125 and a Ris of 0.125 are equal in memory although their echoes differ.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpRisFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpRisInit), float>);
// The keys GriForm_Frt_AmpCtlRKp and AmpCtlRKi differ from these by one letter and are stored in
// the Sta area. Dropping or adding the R silently addresses another part of the block.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_AmpCtlKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_AmpCtlKi), float>);
// The key with the ending FFWEna is a 16-bit number in the Sta area, and this Fac is a float
// parameter. Both need to be handled when the settings are saved or cleared.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpReactFFWFac), float>);
// The five VolPsQ floats use F3. The related key GriForm_Frt_VolPsQCtrlEna is spelled Ctrl and not
// Ctl and goes to the Sta area, so a search for "VolPsQCtl" does not find it.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VolPsQFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VolPsQCtlKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VolPsQCtlHzOfsMax), float>);
// DZnKp is listed before DZn and contains its whole name. Both are floats in their own rows, so
// exact matching and not row order decides which is set.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VolPsQCtlDZnKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VolPsQCtlDZn), float>);
// There are Sec2 and Sec3 keys but no Sec1; the unnumbered GriForm_Frt_VirtImpKe is a separate
// key. A loop over section numbers can't build all the names.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpKeSec2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpKeSec3), float>);
// The two Lim fields go by number with Sec2 and Sec3 above. Nothing in the table requires the
// second to be the larger.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpKeSec2Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpKeSec3Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpKeFilTm), float>);
// The last of a run of F2 floats. The next key is symbolic, so this is where the reader for the
// value text changes.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_CtlDevLimMax), float>);
// Set by an OnOff name, with INVALID logged for others. It is int32_t, so it can't be packed as a
// flag with other fields without giving it a different code.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_DynVolOffLimEna), int32_t>);
// The VecLenCtl gains exist for Frt here and for AcCtl below, four floats in all. The middle part
// of the name is the only thing that separates them.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VecLenCtlKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VecLenCtlKi), float>);
// These names extend GriForm_AcCtl_AmpDLimKi and its relatives with an underscore part. They are
// F3 floats, while the Ki and Kp keys are F2.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpDLim_VolPsNomLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_AmpQLim_VolPsNomLim), float>);
// A name from the OnOff list turns this field into an integer; the ActDmp floats after it take
// real numbers. ActDmp_Kdmp near the end of the table is another family without the GriForm_Frt_
// prefix.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_ActDmpEna), int32_t>);
// This key is the whole beginning of the next one, which adds FilTm. As both are floats, a prefix
// match would go unnoticed by type checks.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_ActDmpKpVirtImp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_ActDmpKpVirtImpFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_ActDmpBPFilTm), float>);
// One switch for the group and, after it, one mode for each of the numbers 0, 2, 4, 5 and 7. The
// switch uses OnOff and the modes use HarmCtlMod, so their names are looked up in different lists.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_HarmCtlEna), int32_t>);
// All five modes share the HarmCtlMod list and report unknown names. An added list entry becomes
// valid for the five keys together.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_Harm0CtlMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_Harm2CtlMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_Harm4CtlMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_Harm5CtlMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_Harm7CtlMod), int32_t>);
// A real number with three decimals in the log. It begins with the key GriForm_Frt_VirtImpReact
// but is a field apart.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpReactGra), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VecLenMax), float>);
// The AcCtl pair uses the same F3 code as the Frt pair above. Setting the gains for one does not
// set them for the other.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_VecLenCtlKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_VecLenCtlKi), float>);
// This and the two OvAmp keys that follow use OnOff with invalid_msg true. Writing a digit such as
// "1" works only if the name list has that text, since code S matches names and does not read
// numbers.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_AcCtl_PriModPsRelEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmpVirtImpEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmpAcCtlEna), int32_t>);
// Init is followed by Sec0 to Sec4, numbered from 0 and not from 1. The KeSec keys above start at
// 2, so the Sec numbers of the two groups don't line up.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomInit), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec0), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec3), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec4), float>);
// The AmpPsD and AmpPsQ sets stop at Sec3, while AmpMaxNom goes to Sec4. A loop over sections 0 to
// 4 has to leave out the last one for these two sets.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpPsDMaxNomSec0), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpPsDMaxNomSec1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpPsDMaxNomSec2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpPsDMaxNomSec3), float>);
// Four floats for Q mirror the four for D. The letter in the middle of the name is the only
// difference, and the types can't reveal a row that points to the wrong set.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpPsQMaxNomSec0), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpPsQMaxNomSec1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpPsQMaxNomSec2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpPsQMaxNomSec3), float>);
// One FilTm serves the Sec values by name, as there is no numbered version. It is a float, but the
// numbered Tm fields right below are integers.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSecFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec0Tm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec1Tm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec2Tm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec3Tm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec4Tm), int32_t>);
// This adds Trans to the Sec4Tm name and is stored in a field of its own. It has no counterpart
// for Sec0 to Sec3.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec4TransTm), int32_t>);
// Three 16-bit fields follow the 32-bit ones. A value that fits the Tm fields above, such as
// 100000, would be cut here to 100000 - 65536 = 34464.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_TmpLimNormal), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_TmpLimTrans), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_NormalModHysTm), uint16_t>);
// A float between groups of uint16_t. Reading digits for it with code W would fill two of its four
// bytes and leave a meaningless number, so its row has to keep an F code.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_AmpMaxNomSec4Obs), float>);
// StkAmpLimOn and StkAmpLimOff exist here and in the Hw_ family, all uint16_t with code W, but Err
// exists in this family alone. The endings On and Off are again part of the name and not OnOff
// values.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_StkAmpLimErr), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_StkAmpLimOn), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_OvAmp_StkAmpLimOff), uint16_t>);
// This is an int32_t set by name; the next key is the same name without Ena and takes a real
// number. Text meant for one is of no use to the other.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VolABVirtImpKeEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VolABVirtImpKe), float>);
// This field is two bytes wide, in contrast to the int32_t VirtImpWaitTm, VirtImpLimTm and
// VirtImpLockTm. Its row uses W to match, and its largest value is 65535.
static_assert(std::is_same_v<decltype(QtxParameters::GriForm_Frt_VirtImpDlTm), uint16_t>);
// Seven FrtTest_ floats with code F3 start here. They have their own storage, so setting them
// leaves the Frt_ and GriForm_Frt_ parameters as they were.
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_VolSptFilTm), float>);
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_TrgAng), float>);
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_HzOfs), float>);
// The four Fac fields combine Ps and Ns with D and Q. Being all floats, they are told apart by two
// letters in the name, and a swapped pair builds without a message.
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_VolPsDFac), float>);
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_VolPsQFac), float>);
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_VolNsDFac), float>);
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_VolNsQFac), float>);
// The three Tm fields are 32-bit integers read as digits, although FrtTest_VolSptFilTm above is a
// float. Within one family the same ending has two types.
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_FltTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_HzOfsTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_FltCntWaitTm), int32_t>);
// "FrtTest_FltCnt" is the start of "FrtTest_FltCntWaitTm", which is an int32_t. A lookup that
// confused them would write four bytes to a two-byte field, so the exact match also protects the
// next member.
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_FltCnt), uint16_t>);
// The same ending as GriForm_AcCtl_VolABKi, with its own offset. The log prints whole key names,
// which keeps the two apart there.
static_assert(std::is_same_v<decltype(QtxParameters::FrtTest_AcCtl_VolABKi), float>);
// The four Hp reference keys that follow this switch in the table write the Sta area. The switch
// is a parameter and its references are not, so they are not copied together with QtxParameters.
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_DclHpVolFacEna), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_VecLenSpt), float>);
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_DclVolKp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_DclVolKi), float>);
// WRef and VArRef have two points each, with a separate VArLimAct. All are floats, and the table
// does not require Ref1 to lie below Ref2.
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_VecLen_WRef1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_VecLen_WRef2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_VecLen_VArRef1), float>);
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_VecLen_VArRef2), float>);
static_assert(std::is_same_v<decltype(QtxParameters::DcCtl_VecLen_VArLimAct), float>);
// ACtl_ has three Hi levels and no Lo levels, unlike HzCtl_ and VCtl_. Its name begins like AcCtl_
// but for one capital letter, which matters because keys are compared with case.
static_assert(std::is_same_v<decltype(QtxParameters::ACtl_Hi1Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::ACtl_Hi2Lim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::ACtl_Hi3Lim), float>);
// The LimTm fields are int32_t like those of the other two limit families, so the same kind of
// text works for all three.
static_assert(std::is_same_v<decltype(QtxParameters::ACtl_Hi1LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::ACtl_Hi2LimTm), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::ACtl_Hi3LimTm), int32_t>);
// This key reads integer text with code W, but DcVolLimTm three rows on reads real text with code
// WT. For "1e3" the first gives 1 and the second 1000, although both fields are uint16_t.
static_assert(std::is_same_v<decltype(QtxParameters::DcChrg_DcPreChaWaitTm), uint16_t>);
// Min and Max are floats and are joined by DcVolMinStr further down, a third field that begins
// with the name of the first.
static_assert(std::is_same_v<decltype(QtxParameters::DcChrg_DcVolMin), float>);
static_assert(std::is_same_v<decltype(QtxParameters::DcChrg_DcVolMax), float>);
// Code WT reads a real number, drops the fraction toward zero and keeps 16 bits: 99.9 becomes 99,
// and 65537.5 becomes 65537 and then 1. The stored width is the same as with W, so the assert
// can't tell the two codes apart.
static_assert(std::is_same_v<decltype(QtxParameters::DcChrg_DcVolLimTm), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::DcChrg_DcVolMinStr), float>);
// Code IT drops the fraction like WT but keeps 32 bits, so 70000.5 is stored as 70000. The field
// must stay int32_t for that; the shorter key DcChrg_DcPreChaWaitTm has a 16-bit field and can't
// take such a number.
static_assert(std::is_same_v<decltype(QtxParameters::DcChrg_DcPreChaWaitTmLong), int32_t>);
// The text is read as a real number even though the field is an integer, so "5.9" is stored as 5
// and not rounded to 6.
static_assert(std::is_same_v<decltype(QtxParameters::DcChrg_DcPreChaFailCntLim), uint16_t>);
// A numeric field despite the ending _En: the row uses IT, not the OnOff list. It is int32_t,
// while DcDsch_Ena_Trg, also read as a real number, is 16 bits wide.
static_assert(std::is_same_v<decltype(QtxParameters::DcChrg_DcPreChaRis_En), int32_t>);
// The DcDsch_ integers share code WT, so a negative text wraps: -1 would keep the low 16 bits,
// 65535. DcVolLim between them is a float.
static_assert(std::is_same_v<decltype(QtxParameters::DcDsch_Hz), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::DcDsch_DcVolLim), float>);
// This field is uint16_t, while the LimTm fields of HzCtl_, VCtl_ and ACtl_ are int32_t. Numbers
// above 65535 fit there and not here.
static_assert(std::is_same_v<decltype(QtxParameters::DcDsch_LimTm), uint16_t>);
// Two separate numbers, one key for Ena and one for Dis, not one on/off value. Setting one leaves
// the other as it is.
static_assert(std::is_same_v<decltype(QtxParameters::DcDsch_Ena_Trg), uint16_t>);
static_assert(std::is_same_v<decltype(QtxParameters::DcDsch_Dis_Trg), uint16_t>);
// The two header keys before this one in the table, VArExlSpt_RefMod and Bsc_InvStrMod, are both
// modes by name, but the second takes digits with code I. Here the value is a name from the OnOff
// list.
static_assert(std::is_same_v<decltype(QtxParameters::Pld_Mod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::Aid_Mod), int32_t>);
// The limit is a float and the DetLimTm that follows is an integer, the same pairing as in the
// HzCtl_ and VCtl_ limits.
static_assert(std::is_same_v<decltype(QtxParameters::Aid_DetLim), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Aid_DetLimTm), int32_t>);
// The list GriMngInvVArMod belongs to this key alone. GriMng_HzFilTm, the next row of the table,
// is a header field and so is skipped here.
static_assert(std::is_same_v<decltype(QtxParameters::GriMng_InvVArMod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::GriMng_TanPhiLim), float>);
// Although its name ends in Cyc, the field is a float and "2.5" is kept as 2.5. Storing it as an
// integer would need another code in the row as well as another type here.
static_assert(std::is_same_v<decltype(QtxParameters::FrtPro_BlkPwmCyc), float>);
// This row is the one that asks for the EmptyLine echo, so 1.5 is logged as "FrtPro_VolGra: 1.50"
// and then a blank line. Moving the row or changing its echo alters the layout of the log.
static_assert(std::is_same_v<decltype(QtxParameters::FrtPro_VolGra), float>);
// The key PhsAngDlTm without the suffix is a Star row with area None and offset 0, handled apart.
// This longer key has a field and is stored like an ordinary float with code F4.
static_assert(std::is_same_v<decltype(QtxParameters::PhsAngDlTm_HALDO), float>);
// ActDmp_ is a separate family from GriForm_Frt_ActDmp, whose keys contain the same letters. A
// text search for "ActDmp_" finds these two, not the others.
static_assert(std::is_same_v<decltype(QtxParameters::ActDmp_Kdmp), float>);
static_assert(std::is_same_v<decltype(QtxParameters::ActDmp_FilCutOff), float>);
// An OnOff key with invalid_msg false, so a wrong name leaves no INVALID entry. FrtStep_Ena below
// uses the same list with the flag set.
static_assert(std::is_same_v<decltype(QtxParameters::ImpAdpt_Mod), int32_t>);
static_assert(std::is_same_v<decltype(QtxParameters::ImpAdpt_VolNomMVTrf), float>);
static_assert(std::is_same_v<decltype(QtxParameters::ImpAdpt_ImpRisFacMVTrf), float>);
// The next two rows of the table, DcDc_Count and DcDc_DcWattRtg, have code Star and write the Hdr
// and Sta areas. Star implies no stored type, so even a parameter field with that code has no
// assert here, VARtg and HzRtg for instance.
static_assert(std::is_same_v<decltype(QtxParameters::PwrCtl_VolDQFilTm), float>);
// The FrtHiGra_ keys that come after this one in the table are floats in the Sta area and so are
// left out. This switch alone of those neighbours is held in the parameters.
static_assert(std::is_same_v<decltype(QtxParameters::FrtStep_Ena), int32_t>);
// Two F2 floats set from real-number text. There is no rule in the table that links them or bounds
// them.
static_assert(std::is_same_v<decltype(QtxParameters::Mpp_PvVolMin), float>);
static_assert(std::is_same_v<decltype(QtxParameters::Mpp_PvVolDifInLim), float>);
// The asserts compare types and nothing else. Two rows with the same key string, a misspelt key or
// a row that names a wrong member of the right type would all build, so a new row has to be
// checked by eye for its string, code, area and member together.
static_assert(std::is_same_v<decltype(QtxParameters::AvalPwr_VolRedEna), int32_t>);

// Columns are filled by position in the order of QtxKey. Too many rows stop the build, but too few
// leave tail entries with a null name, so the count in the header must change with the rows. The
// uint16_t casts are explicit and silence any narrowing error: a block offset of 65540 would
// become 4, so the fields have to lie below 65536. The rows are not sorted by name, which rules
// out a binary search. The header's extern declaration gives this const array external linkage;
// without that include other files could not link to it.
const QtxKey kQtxKeys[kQtxKeyCount] = {
    {"Version", QtxKeyCode::Star, QtxArea::None, uint16_t(0), QtxEcho::Std, QtxSym::None, false},
    {"VARtg", QtxKeyCode::Star, QtxArea::Par, uint16_t(QTX_PAR_OFF(VARtg)), QtxEcho::Std, QtxSym::None, false},
    {"WRtg", QtxKeyCode::Star, QtxArea::Par, uint16_t(QTX_PAR_OFF(WRtg)), QtxEcho::Std, QtxSym::None, false},
    {"VArRtg", QtxKeyCode::Star, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArRtg)), QtxEcho::Std, QtxSym::None, false},
    {"VArRtgQoD", QtxKeyCode::Star, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArRtgQoD)), QtxEcho::Std, QtxSym::None, false},
    {"VolRtg", QtxKeyCode::Star, QtxArea::Par, uint16_t(QTX_PAR_OFF(VolRtg)), QtxEcho::Std, QtxSym::None, false},
    {"AmpRtg", QtxKeyCode::Star, QtxArea::Par, uint16_t(QTX_PAR_OFF(AmpRtg)), QtxEcho::Std, QtxSym::None, false},
    {"InvCtlMod", QtxKeyCode::S, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, InvCtlMod)), QtxEcho::Std, QtxSym::InvCtlMod, true},
    {"UseQTSOpCmd", QtxKeyCode::Star, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, UseQTSOpCmd)), QtxEcho::Std, QtxSym::None, false},
    {"HzRtg", QtxKeyCode::Star, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzRtg)), QtxEcho::Std, QtxSym::None, false},
    {"QoDMod", QtxKeyCode::S, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, QoDMod)), QtxEcho::Std, QtxSym::QoDMod, false},
    {"SvmMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(SvmMod)), QtxEcho::Std, QtxSym::SvmMod, false},
    {"VArOpMod", QtxKeyCode::S, QtxArea::Cmd, uint16_t(kCmd_VArOpMod), QtxEcho::Std, QtxSym::VArOpMod, false},
    {"WGraMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WGraMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"WGra", QtxKeyCode::F2, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, WGra)), QtxEcho::Std, QtxSym::None, false},
    {"WGraStr", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(WGraStr)), QtxEcho::Std, QtxSym::None, false},
    {"WGraReconMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WGraReconMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"WGraRecon", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(WGraRecon)), QtxEcho::Std, QtxSym::None, false},
    {"VArGraMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArGraMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"VArGra", QtxKeyCode::F2, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, VArGra)), QtxEcho::Std, QtxSym::None, false},
    {"DcAmpSptGra", QtxKeyCode::F2, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, DcAmpSptGra)), QtxEcho::Std, QtxSym::None, false},
    {"PhsAngDlTm", QtxKeyCode::Star, QtxArea::None, uint16_t(0), QtxEcho::Std, QtxSym::None, false},
    {"AmpGraMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(AmpGraMod)), QtxEcho::Std, QtxSym::OnOff, false},
    {"AmpGra", QtxKeyCode::F5, QtxArea::Par, uint16_t(QTX_PAR_OFF(AmpGra)), QtxEcho::Std, QtxSym::None, false},
    {"DclVolFilTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(DclVolFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"InducSpt", QtxKeyCode::F5, QtxArea::Cmd, uint16_t(kCmd_InducSpt), QtxEcho::Std, QtxSym::None, false},
    {"CapacSpt", QtxKeyCode::F5, QtxArea::Cmd, uint16_t(kCmd_CapacSpt), QtxEcho::Std, QtxSym::None, false},
    {"RisSpt", QtxKeyCode::F5, QtxArea::Cmd, uint16_t(kCmd_RisSpt), QtxEcho::Std, QtxSym::None, false},
    {"VADrtPriMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(VADrtPriMod)), QtxEcho::Std, QtxSym::VADrtPriMod, false},
    {"WCtlHzMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzMod)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlLoHzMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHzMod)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlHzBatMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBatMod)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlHzLoHiMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHiMod)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WFilMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WFilMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"WFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WFilTm)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"VArFilMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArFilMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"VArFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArFilTm)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"WSptMaxMinGraMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WSptMaxMinGraMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"WSptMaxMinGra", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(WSptMaxMinGra)), QtxEcho::Std, QtxSym::None, false},
    {"WSptMaxMinFilMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WSptMaxMinFilMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"WSptMaxMinFilTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(WSptMaxMinFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"DrtFac", QtxKeyCode::F2, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, DrtFac)), QtxEcho::Std, QtxSym::None, false},
    {"DcVolSptOfs", QtxKeyCode::F2, QtxArea::Sta, uint16_t(kSt_DcVolSptOfs), QtxEcho::Std, QtxSym::None, false},
    {"DcVolSptOfsNoPv", QtxKeyCode::F2, QtxArea::Sta, uint16_t(kSt_DcVolSptOfsNoPv), QtxEcho::Std, QtxSym::None, false},
    {"Frt_Mod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_Mod)), QtxEcho::Std, QtxSym::FrtMod, false},
    {"Frt_HiDb", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiDb)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoDb", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoDb)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoVolRef1", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoVolRef1)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoVolRef2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoVolRef2)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoVolRef3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoVolRef3)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_HiVolRef1", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiVolRef1)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_HiVolRef2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiVolRef2)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_HiVolRef3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiVolRef3)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_HiGra1", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiGra1)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_HiGra2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiGra2)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_HiGra3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiGra3)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoGra1", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoGra1)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoGra2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoGra2)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoGra3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoGra3)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_AmpDGra", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_AmpDGra)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_AmpQFilTm", QtxKeyCode::F2, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, Frt_AmpQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_VolDFilTm", QtxKeyCode::F2, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, Frt_VolDFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_WaitTm", QtxKeyCode::Star, QtxArea::None, uint16_t(0), QtxEcho::Std, QtxSym::None, false},
    {"Frt_WaitTmHi", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_WaitTmHi)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_WaitTmLo", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_WaitTmLo)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_AmpQGra", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_AmpQGra)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_VolFilMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_VolFilMod)), QtxEcho::Std, QtxSym::FrtVolFilMod, false},
    {"Frt_AmpDLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_AmpDLim)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_AmpQLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_AmpQLim)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_SepNsGraEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_SepNsGraEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"Frt_SepNsGra", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_SepNsGra)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_HystEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HystEna)), QtxEcho::Std, QtxSym::OnOff, false},
    {"Frt_HiDbHyst", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiDbHyst)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoDbHyst", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoDbHyst)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_ExpryEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_ExpryEna)), QtxEcho::Std, QtxSym::OnOff, false},
    {"Frt_HiDbExpry", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_HiDbExpry)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_LoDbExpry", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_LoDbExpry)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_ExpryTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_ExpryTm)), QtxEcho::Std, QtxSym::None, false},
    {"Frt_ExpryEndTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Frt_ExpryEndTm)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_VArSptFilTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_VArSptFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_LoGra1", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_LoGra1)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_LoGra2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_LoGra2)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_LoGra3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_LoGra3)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_HiGra1", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_HiGra1)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_HiGra2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_HiGra2)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_HiGra3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_HiGra3)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_LoVolRef1HiVolRef1", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_LoVolRef1HiVolRef1)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_LoVolRef2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_LoVolRef2)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_LoVolRef3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_LoVolRef3)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_HiVolRef2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_HiVolRef2)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_HiVolRef3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_HiVolRef3)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_VolNomSptMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_VolNomSptMod)), QtxEcho::Std, QtxSym::VolNomSptMod, false},
    {"VArCtlVol_LoVAr1HiVAr1", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_LoVAr1HiVAr1)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_VolFilTm", QtxKeyCode::F2, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, VArCtlVol_VolFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_VolPsNomHiLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_VolPsNomHiLim)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_VolPsNomLoLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_VolPsNomLoLim)), QtxEcho::Std, QtxSym::None, false},
    {"VArCtlVol_VolNomSptInit", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VArCtlVol_VolNomSptInit)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_OpMaxNom", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_OpMaxNom)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_OpMinNom", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_OpMinNom)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_OpMaxNomRecon", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_OpMaxNomRecon)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_OpMinNomRecon", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_OpMinNomRecon)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi1Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi1Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi2Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi2Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi3Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi3Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi4Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi4Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi5Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi5Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi6Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi6Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi1LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi1LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi2LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi2LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi3LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi3LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi4LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi4LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi5LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi5LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Hi6LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Hi6LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo1Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo1Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo2Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo2Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo3Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo3Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo4Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo4Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo5Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo5Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo6Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo6Lim)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo1LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo1LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo2LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo2LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo3LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo3LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo4LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo4LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo5LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo5LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Lo6LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Lo6LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_Corr", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_Corr)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_CorrTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_CorrTm)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_DifMax", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_DifMax)), QtxEcho::Std, QtxSym::None, false},
    {"HzCtl_DifMaxTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(HzCtl_DifMaxTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_OpMaxNom", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_OpMaxNom)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_OpMinNom", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_OpMinNom)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_OpMaxNomRecon", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_OpMaxNomRecon)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_OpMinNomRecon", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_OpMinNomRecon)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi1Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi1Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi2Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi2Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi3Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi3Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi4Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi4Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi5Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi5Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi1LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi1LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi2LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi2LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi3LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi3LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi4LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi4LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Hi5LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Hi5LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo1Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo1Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo2Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo2Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo3Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo3Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo4Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo4Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo5Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo5Lim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo1LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo1LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo2LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo2LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo3LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo3LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo4LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo4LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Lo5LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Lo5LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_Corr", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_Corr)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_CorrTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_CorrTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_PkLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_PkLim)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_PkLimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_PkLimTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_InvMsMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_InvMsMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"VCtl_PkLimBlkPwm_Ena", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_PkLimBlkPwm_Ena)), QtxEcho::Std, QtxSym::OnOff, true},
    {"VCtl_PkLimBlkPwm_BlkOffDlTm", QtxKeyCode::IW, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_PkLimBlkPwm_BlkOffDlTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_PkLimBlkPwm_PkLimActTm", QtxKeyCode::IW, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_PkLimBlkPwm_PkLimActTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_PkLimBlkPwm_PkLimDeactTm", QtxKeyCode::IW, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_PkLimBlkPwm_PkLimDeactTm)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_PkLimBlkPwm_PkLimAct", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_PkLimBlkPwm_PkLimAct)), QtxEcho::Std, QtxSym::None, false},
    {"VCtl_PkLimBlkPwm_PkLimDeact", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(VCtl_PkLimBlkPwm_PkLimDeact)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_SetTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_SetTm)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_DmpRto", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_DmpRto)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_On2Srch_NomSum", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_On2Srch_NomSum)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_HzFilOn2Off_NomSum", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_HzFilOn2Off_NomSum)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_On2Srch_VolDQRtgFac", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_On2Srch_VolDQRtgFac)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_HzFilTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_HzFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_VolDQFilTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_VolDQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_SetTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_SetTm)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_DmpRto", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_DmpRto)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_On2Srch_NomSum", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_On2Srch_NomSum)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_HzFilOn2Off_NomSum", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_HzFilOn2Off_NomSum)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_On2Srch_VolDQRtgFac", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_On2Srch_VolDQRtgFac)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_HzFilTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_HzFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_VolDQFilTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_VolDQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_HzFilOff2On_CntFrz", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_HzFilOff2On_CntFrz)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_HzFilOff2On_CntFrz", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_HzFilOff2On_CntFrz)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_HzGraLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_HzGraLim)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_HzGraLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_HzGraLim)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_AmpDQFilTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_AmpDQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_HzFilOff2On_Vol", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_HzFilOff2On_Vol)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_HzFilOff2On_Vol", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_HzFilOff2On_Vol)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_HzFilOn2Wt_Vol", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_HzFilOn2Wt_Vol)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_HzFilOn2Wt_Vol", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_HzFilOn2Wt_Vol)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Inv_HzFilWt2On_Vol", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Inv_HzFilWt2On_Vol)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_GriMon_HzFilWt2On_Vol", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_GriMon_HzFilWt2On_Vol)), QtxEcho::Std, QtxSym::None, false},
    {"Pll_Nsp_Mod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Nsp_Mod)), QtxEcho::Std, QtxSym::NspMod, true},
    {"Pll_Nsp_CntMaxHi", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Nsp_CntMaxHi)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"Pll_Nsp_CntMaxLo", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Nsp_CntMaxLo)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"Pll_Nsp_VolQNomOfs", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pll_Nsp_VolQNomOfs)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"WCtlHz_DrgIndMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_DrgIndMod)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlHz_RefMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_RefMod)), QtxEcho::Std, QtxSym::WCtlHzRefMod, false},
    {"WCtlHz_CfgMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_CfgMod)), QtxEcho::Std, QtxSym::WCtlHzCfgMod, false},
    {"WCtlHz_Hz1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_Hz1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_Hz2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_Hz2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_Hz3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_Hz3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_Hz4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_Hz4)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_HzGra1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_HzGra1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_HzGra2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_HzGra2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_HzGra3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_HzGra3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_HzStopMin", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_HzStopMin)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_HzStopMax", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_HzStopMax)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_HzStopTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_HzStopTm)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_WGraPosEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_WGraPosEna)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_WGraNegEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_WGraNegEna)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_WGraPos", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_WGraPos)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_WGraNeg", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_WGraNeg)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_HzQtlIntv", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_HzQtlIntv)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_HzOfs", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_HzOfs)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_W2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_W2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_W3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_W3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_W4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_W4)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHz_EnaTm", QtxKeyCode::U, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHz_EnaTm)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_DrgIndMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_DrgIndMod)), QtxEcho::Std, QtxSym::OnOff10, false},
    {"WCtlLoHz_RefMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_RefMod)), QtxEcho::Std, QtxSym::WCtlHzRefMod, false},
    {"WCtlLoHz_CfgMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_CfgMod)), QtxEcho::Std, QtxSym::WCtlHzCfgMod, false},
    {"WCtlLoHz_Hz1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_Hz1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_Hz2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_Hz2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_Hz3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_Hz3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_Hz4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_Hz4)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_HzGra1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_HzGra1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_HzGra2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_HzGra2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_HzGra3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_HzGra3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_HzStopMin", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_HzStopMin)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_HzStopMax", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_HzStopMax)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_HzStopTm", QtxKeyCode::U, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_HzStopTm)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_WGraPosEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_WGraPosEna)), QtxEcho::PercentU, QtxSym::None, false},
    {"WCtlLoHz_WGraNegEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_WGraNegEna)), QtxEcho::PercentU, QtxSym::None, false},
    {"WCtlLoHz_WGraPos", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_WGraPos)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_WGraNeg", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_WGraNeg)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_HzQtlIntv", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_HzQtlIntv)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_W2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_W2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_W3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_W3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlLoHz_W4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlLoHz_W4)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_Hz1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_Hz1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_Hz2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_Hz2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_Hz3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_Hz3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_Hz4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_Hz4)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_Hz5", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_Hz5)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_Hz6", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_Hz6)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_Hz7", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_Hz7)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_Hz8", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_Hz8)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_W1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_W1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_W2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_W2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_W3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_W3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_W4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_W4)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_W5", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_W5)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_W6", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_W6)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_W7", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_W7)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzBat_W8", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzBat_W8)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpDQkp", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpDQkp)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpDQki", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpDQki)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_IgbtDlTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_IgbtDlTm)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_VolDQOutLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_VolDQOutLim)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_HiDynMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_HiDynMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"AcCtl_AmpAB0CtlEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB0CtlEna)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB2CtlEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB2CtlEna)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB4CtlEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB4CtlEna)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB5CtlEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB5CtlEna)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB7CtlEna", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB7CtlEna)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB0FilTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB0FilTm)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB0ki", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB0ki)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB0kp", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB0kp)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB2ki", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB2ki)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB4ki", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB4ki)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB5ki", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB5ki)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB7ki", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpAB7ki)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB2Lim", QtxKeyCode::F4, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpAB2Lim), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB4Lim", QtxKeyCode::F4, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpAB4Lim), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB5Lim", QtxKeyCode::F4, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpAB5Lim), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpAB7Lim", QtxKeyCode::F4, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpAB7Lim), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_RevAmpMax", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_RevAmpMax)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_RevAmpLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_RevAmpLim)), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpDSptFilTm", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpDSptFilTm), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"AcCtl_AmpABCtlEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(AcCtl_AmpABCtlEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"AcCtl_AmpABkp", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABkp), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABki", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABki), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABke", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABke), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABOutLim", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABOutLim), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABCtlFrt", QtxKeyCode::WT, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABCtlFrt), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABCtlDQFrz", QtxKeyCode::W, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABCtlDQFrz), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABDQFrzTm_FrtIn", QtxKeyCode::W, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABDQFrzTm_FrtIn), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABDQFrzTm_FrtOut", QtxKeyCode::W, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABDQFrzTm_FrtOut), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABCtlRmp", QtxKeyCode::W, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABCtlRmp), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABEnaDly", QtxKeyCode::W, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABEnaDly), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABRmpLim", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABRmpLim), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABCtlGraPos", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABCtlGraPos), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABCtlGraNeg", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABCtlGraNeg), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABFilFrq", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABFilFrq), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABFilTm", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABFilTm), QtxEcho::Std, QtxSym::None, false},
    {"AcCtl_AmpABAdjCCur", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_AcCtl_AmpABAdjCCur), QtxEcho::Std, QtxSym::None, false},
    {"Hw_SfInduc", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Hw_SfInduc)), QtxEcho::Std, QtxSym::None, false},
    {"Hw_SfRis", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Hw_SfRis)), QtxEcho::Std, QtxSym::None, false},
    {"Hw_SfRisLoAmp", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Hw_SfRisLoAmp)), QtxEcho::Std, QtxSym::None, false},
    {"Hw_SfRisComp", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(Hw_SfRisComp)), QtxEcho::Std, QtxSym::None, false},
    {"Hw_OvAmpLimEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Hw_OvAmpLimEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"Hw_StkAmpLimOn", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(Hw_StkAmpLimOn)), QtxEcho::Std, QtxSym::None, false},
    {"Hw_StkAmpLimOff", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(Hw_StkAmpLimOff)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_Ena", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_Ena)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlVol_CrvNumPt", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_CrvNumPt)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_Vol1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_Vol1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_Vol2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_Vol2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_Vol3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_Vol3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_Vol4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_Vol4)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_W1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_W1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_W2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_W2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_W3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_W3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_W4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_W4)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_WFilEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_WFilEna)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlVol_WFilTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_WFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_WRefMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_WRefMod)), QtxEcho::Std, QtxSym::WCtlVolWRefMod, false},
    {"WCtlVol_WGraEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_WGraEna)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlVol_WGraPos", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_WGraPos)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_WGraNeg", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_WGraNeg)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlVol_ActDlTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlVol_ActDlTm)), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_ActUnt", QtxKeyCode::BT, QtxArea::Sta, uint16_t(kSt_Dcs_ActUnt), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_GriChaEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_GriChaEna)), QtxEcho::Std, QtxSym::OnOff, false},
    {"Dcs_AutoStrWLim", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_Dcs_AutoStrWLim), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_AutoStopWLim", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_Dcs_AutoStopWLim), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_BatPriEna", QtxKeyCode::S, QtxArea::Sta, uint16_t(kSt_Dcs_BatPriEna), QtxEcho::Std, QtxSym::OnOff, true},
    {"Dcs_HiDynMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_HiDynMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"Dcs_HiDynDcVolSptOfs", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_HiDynDcVolSptOfs)), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_OvVolCtlKp", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_OvVolCtlKp)), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_HiDynRsInitLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_HiDynRsInitLim)), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_GriChaCtlFac", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_GriChaCtlFac)), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_GriPriMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_GriPriMod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"Dcs_GriPriCtlLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_GriPriCtlLim)), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_GriPriOutLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_GriPriOutLim)), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_GriPriCtlKi", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Dcs_GriPriCtlKi)), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_GriPriCtlKp", QtxKeyCode::F2, QtxArea::Sta, uint16_t(kSt_Dcs_GriPriCtlKp), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_HiDynRsNegEna", QtxKeyCode::B, QtxArea::Sta, uint16_t(kSt_Dcs_HiDynRsNegEna), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_HiDynKiGain", QtxKeyCode::F2, QtxArea::Sta, uint16_t(kSt_Dcs_HiDynKiGain), QtxEcho::Std, QtxSym::None, false},
    {"Dcs_HiDynKiBoostStpTm", QtxKeyCode::W, QtxArea::Sta, uint16_t(kSt_Dcs_HiDynKiBoostStpTm), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_DrgIndOvEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_DrgIndOvEna)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlHzLoHi_DrgIndUnEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_DrgIndUnEna)), QtxEcho::Std, QtxSym::OnOff, false},
    {"WCtlHzLoHi_OvGraWRefMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_OvGraWRefMod)), QtxEcho::Std, QtxSym::WCtlHzLoHiWRefMod, false},
    {"WCtlHzLoHi_UnGraWRefMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_UnGraWRefMod)), QtxEcho::Std, QtxSym::WCtlHzLoHiWRefMod, false},
    {"WCtlHzLoHi_HzOv1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzOv1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzOv2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzOv2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzOv3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzOv3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzOvGra1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzOvGra1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzOvGra2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzOvGra2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzOvGra3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzOvGra3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzUn1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzUn1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzUn2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzUn2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzUn3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzUn3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzUnGra1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzUnGra1)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzUnGra2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzUnGra2)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzUnGra3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzUnGra3)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzStopMax", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzStopMax)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzStopMin", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzStopMin)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_WSptFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_WSptFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_WGra", QtxKeyCode::F3, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, WCtlHzLoHi_WGra)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_WSptDl", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_WSptDl)), QtxEcho::Std, QtxSym::None, false},
    {"WCtlHzLoHi_HzStopTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(WCtlHzLoHi_HzStopTm)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcVolDynMax", QtxKeyCode::F3, QtxArea::Cmd, uint16_t(kCmd_BatCtl_DcVolDynMax), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcVolDynMin", QtxKeyCode::F3, QtxArea::Cmd, uint16_t(kCmd_BatCtl_DcVolDynMin), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcAmpDynMax", QtxKeyCode::F3, QtxArea::Cmd, uint16_t(kCmd_BatCtl_DcAmpDynMax), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcAmpDynMin", QtxKeyCode::F3, QtxArea::Cmd, uint16_t(kCmd_BatCtl_DcAmpDynMin), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcVolOpMax", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(BatCtl_DcVolOpMax)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcVolOpMin", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(BatCtl_DcVolOpMin)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcVolOpLimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(BatCtl_DcVolOpLimTm)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcAmpOpMax", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(BatCtl_DcAmpOpMax)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcAmpOpMin", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(BatCtl_DcAmpOpMin)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"BatCtl_DcAmpOpLimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(BatCtl_DcAmpOpLimTm)), QtxEcho::TwoBlanks, QtxSym::None, false},
    {"GriForm_Mod", QtxKeyCode::S, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, GriForm_Mod)), QtxEcho::Std, QtxSym::OnOff10, true},
    {"GriForm_AcCtl_DrpHz", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpHz)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpVol", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpVol)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpTheta", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpTheta)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AmpDQFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AmpDQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_HiVolOffLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_HiVolOffLim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_LoVolOffLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_LoVolOffLim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpKe", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpKe)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpWaitTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpWaitTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_WSptScal", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_WSptScal)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_VArSptScal", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_VArSptScal)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_ScalWSpt", QtxKeyCode::Star, QtxArea::None, uint16_t(0), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_ScalVArSpt", QtxKeyCode::Star, QtxArea::None, uint16_t(0), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpRis", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpRis)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpReact", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpReact)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_AMaxNom", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_AMaxNom)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_AMaxNomInit", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_AMaxNomInit)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpLimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpLimTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_VolABKi", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_VolABKi)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_VolABKd", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_VolABKd)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Ctl_HzOutLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Ctl_HzOutLim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_DcCtl_AmpKi", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_DcCtl_AmpKi)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_DcCtl_AmpKp", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_DcCtl_AmpKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_DcCtl_VolKi", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_DcCtl_VolKi)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_DcCtl_VolKp", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_DcCtl_VolKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_PhsAngDlTm", QtxKeyCode::F4, QtxArea::Sta, uint16_t(kSt_GriForm_AcCtl_PhsAngDlTm), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpDLimKi", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpDLimKi)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpDLimKp", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpDLimKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpQLimKi", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpQLimKi)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpQLimKp", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpQLimKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpReactMin", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpReactMin)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_AmpCtlFilTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_AmpCtlFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_VolSptGra", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_VolSptGra)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_HzSptGra", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_HzSptGra)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpDQFilTm", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpDQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_InertiaThetaMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_InertiaThetaMod)), QtxEcho::Std, QtxSym::InertiaTheta, true},
    {"GriForm_AcCtl_InertiaVolMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_InertiaVolMod)), QtxEcho::Std, QtxSym::InertiaVol, true},
    {"GriForm_AcCtl_AmpPsDFbEna", QtxKeyCode::IW, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpPsDFbEna)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpPsQFbEna", QtxKeyCode::IW, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpPsQFbEna)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpReactFFWEna", QtxKeyCode::W, QtxArea::Sta, uint16_t(kSt_GriForm_Frt_VirtImpReactFFWEna), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VolPsQCtrlEna", QtxKeyCode::W, QtxArea::Sta, uint16_t(kSt_GriForm_Frt_VolPsQCtrlEna), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpLockTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpLockTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_GriOkTm", QtxKeyCode::I, QtxArea::Sta, uint16_t(kSt_GriForm_GriOkTm), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpPsDLim_Ki2Fac", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpPsDLim_Ki2Fac)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpPsQLim_Ki2Fac", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpPsQLim_Ki2Fac)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpPsDLim_I2CtlDownGain", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpPsDLim_I2CtlDownGain)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpPsDLim_I2RocofLim", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpPsDLim_I2RocofLim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpThetaH", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpThetaH)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpThetaDmp", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpThetaDmp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpVolH", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpVolH)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpVolDmp", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpVolDmp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpAmpDFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpAmpDFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpAmpD", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpAmpD)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpAmpQFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpAmpQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpAmpQ", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpAmpQ)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_DrpThetaFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_DrpThetaFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_NegCtlDev_Gain", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_GriForm_Frt_NegCtlDev_Gain), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpSwDetLim", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpSwDetLim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_DrpPreFreezeDetLim", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_GriForm_Frt_DrpPreFreezeDetLim), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpRisFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpRisFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpRisInit", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpRisInit)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_AmpCtlRKp", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_GriForm_Frt_AmpCtlRKp), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_AmpCtlRKi", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_GriForm_Frt_AmpCtlRKi), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_AmpCtlKp", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_AmpCtlKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_AmpCtlKi", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_AmpCtlKi)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_AmpCtlPsQSpt", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_GriForm_Frt_AmpCtlPsQSpt), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpReactFFWFac", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpReactFFWFac)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VolPsQFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VolPsQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VolPsQCtlKp", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VolPsQCtlKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VolPsQCtlHzOfsMax", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VolPsQCtlHzOfsMax)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VolPsQCtlDZnKp", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VolPsQCtlDZnKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VolPsQCtlDZn", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VolPsQCtlDZn)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_VolPsFilTm", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_GriForm_VolPsFilTm), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpKeSec2", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpKeSec2)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpKeSec3", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpKeSec3)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpKeSec2Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpKeSec2Lim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpKeSec3Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpKeSec3Lim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpKeFilTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpKeFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_CtlDevLimMax", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_CtlDevLimMax)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_DynVolOffLimEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_DynVolOffLimEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"GriForm_Frt_VecLenCtlKp", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VecLenCtlKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VecLenCtlKi", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VecLenCtlKi)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpDLim_VolPsNomLim", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpDLim_VolPsNomLim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_AmpQLim_VolPsNomLim", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_AmpQLim_VolPsNomLim)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_ActDmpEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_ActDmpEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"GriForm_Frt_ActDmpKpVirtImp", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_ActDmpKpVirtImp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_ActDmpKpVirtImpFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_ActDmpKpVirtImpFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_ActDmpBPFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_ActDmpBPFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_HarmCtlEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_HarmCtlEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"GriForm_AcCtl_Harm0CtlMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_Harm0CtlMod)), QtxEcho::Std, QtxSym::HarmCtlMod, true},
    {"GriForm_AcCtl_Harm2CtlMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_Harm2CtlMod)), QtxEcho::Std, QtxSym::HarmCtlMod, true},
    {"GriForm_AcCtl_Harm4CtlMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_Harm4CtlMod)), QtxEcho::Std, QtxSym::HarmCtlMod, true},
    {"GriForm_AcCtl_Harm5CtlMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_Harm5CtlMod)), QtxEcho::Std, QtxSym::HarmCtlMod, true},
    {"GriForm_AcCtl_Harm7CtlMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_Harm7CtlMod)), QtxEcho::Std, QtxSym::HarmCtlMod, true},
    {"GriForm_Frt_VirtImpReactGra", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpReactGra)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VecLenMax", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VecLenMax)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_VecLenCtlKp", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_VecLenCtlKp)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_VecLenCtlKi", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_VecLenCtlKi)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AcCtl_PriModPsRelEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_AcCtl_PriModPsRelEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"GriForm_OvAmpVirtImpEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmpVirtImpEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"GriForm_OvAmpAcCtlEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmpAcCtlEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"GriForm_OvAmp_AmpMaxNomInit", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomInit)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec0", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec0)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec1)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec2)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec3)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec4", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec4)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpPsDMaxNomSec0", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpPsDMaxNomSec0)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpPsDMaxNomSec1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpPsDMaxNomSec1)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpPsDMaxNomSec2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpPsDMaxNomSec2)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpPsDMaxNomSec3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpPsDMaxNomSec3)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpPsQMaxNomSec0", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpPsQMaxNomSec0)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpPsQMaxNomSec1", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpPsQMaxNomSec1)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpPsQMaxNomSec2", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpPsQMaxNomSec2)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpPsQMaxNomSec3", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpPsQMaxNomSec3)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSecFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSecFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec0Tm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec0Tm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec1Tm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec1Tm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec2Tm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec2Tm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec3Tm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec3Tm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec4Tm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec4Tm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec4TransTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec4TransTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_TmpLimNormal", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_TmpLimNormal)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_TmpLimTrans", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_TmpLimTrans)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_NormalModHysTm", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_NormalModHysTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_AmpMaxNomSec4Obs", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_AmpMaxNomSec4Obs)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_StkAmpLimErr", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_StkAmpLimErr)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_StkAmpLimOn", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_StkAmpLimOn)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_OvAmp_StkAmpLimOff", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_OvAmp_StkAmpLimOff)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VolABVirtImpKeEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VolABVirtImpKeEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"GriForm_Frt_VolABVirtImpKe", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VolABVirtImpKe)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_Frt_VirtImpDlTm", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriForm_Frt_VirtImpDlTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriForm_AllowWCtlHzBat", QtxKeyCode::B, QtxArea::Sta, uint16_t(kSt_GriForm_AllowWCtlHzBat), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_VolSptFilTm", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_VolSptFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_TrgAng", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_TrgAng)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_HzOfs", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_HzOfs)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_VolPsDFac", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_VolPsDFac)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_VolPsQFac", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_VolPsQFac)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_VolNsDFac", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_VolNsDFac)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_VolNsQFac", QtxKeyCode::F3, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_VolNsQFac)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_FltTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_FltTm)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_HzOfsTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_HzOfsTm)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_FltCntWaitTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_FltCntWaitTm)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_FltCnt", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_FltCnt)), QtxEcho::Std, QtxSym::None, false},
    {"FrtTest_AcCtl_VolABKi", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtTest_AcCtl_VolABKi)), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_DclHpVolFacEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_DclHpVolFacEna)), QtxEcho::Std, QtxSym::OnOff, true},
    {"DcCtl_DclHpVolFacRef1", QtxKeyCode::F2, QtxArea::Sta, uint16_t(kSt_DcCtl_DclHpVolFacRef1), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_DclHpVolFacRef2", QtxKeyCode::F2, QtxArea::Sta, uint16_t(kSt_DcCtl_DclHpVolFacRef2), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_DclHpAmpFacRef1", QtxKeyCode::F2, QtxArea::Sta, uint16_t(kSt_DcCtl_DclHpAmpFacRef1), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_DclHpAmpFacRef2", QtxKeyCode::F2, QtxArea::Sta, uint16_t(kSt_DcCtl_DclHpAmpFacRef2), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_VecLenSpt", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_VecLenSpt)), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_DclVolKp", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_DclVolKp)), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_DclVolKi", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_DclVolKi)), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_VecLen_WRef1", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_VecLen_WRef1)), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_VecLen_WRef2", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_VecLen_WRef2)), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_VecLen_VArRef1", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_VecLen_VArRef1)), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_VecLen_VArRef2", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_VecLen_VArRef2)), QtxEcho::Std, QtxSym::None, false},
    {"DcCtl_VecLen_VArLimAct", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcCtl_VecLen_VArLimAct)), QtxEcho::Std, QtxSym::None, false},
    {"ACtl_Hi1Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(ACtl_Hi1Lim)), QtxEcho::Std, QtxSym::None, false},
    {"ACtl_Hi2Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(ACtl_Hi2Lim)), QtxEcho::Std, QtxSym::None, false},
    {"ACtl_Hi3Lim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(ACtl_Hi3Lim)), QtxEcho::Std, QtxSym::None, false},
    {"ACtl_Hi1LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(ACtl_Hi1LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"ACtl_Hi2LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(ACtl_Hi2LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"ACtl_Hi3LimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(ACtl_Hi3LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"DcChrg_DcPreChaWaitTm", QtxKeyCode::W, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcChrg_DcPreChaWaitTm)), QtxEcho::Std, QtxSym::None, false},
    {"DcChrg_DcVolMin", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcChrg_DcVolMin)), QtxEcho::Std, QtxSym::None, false},
    {"DcChrg_DcVolMax", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcChrg_DcVolMax)), QtxEcho::Std, QtxSym::None, false},
    {"DcChrg_DcVolLimTm", QtxKeyCode::WT, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcChrg_DcVolLimTm)), QtxEcho::Std, QtxSym::None, false},
    {"DcChrg_DcVolMinStr", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcChrg_DcVolMinStr)), QtxEcho::Std, QtxSym::None, false},
    {"DcChrg_DcPreChaWaitTmLong", QtxKeyCode::IT, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcChrg_DcPreChaWaitTmLong)), QtxEcho::Std, QtxSym::None, false},
    {"DcChrg_DcPreChaFailCntLim", QtxKeyCode::WT, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcChrg_DcPreChaFailCntLim)), QtxEcho::Std, QtxSym::None, false},
    {"DcChrg_DcPreChaRis_En", QtxKeyCode::IT, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcChrg_DcPreChaRis_En)), QtxEcho::Std, QtxSym::None, false},
    {"DcDsch_Hz", QtxKeyCode::WT, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcDsch_Hz)), QtxEcho::Std, QtxSym::None, false},
    {"DcDsch_DcVolLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcDsch_DcVolLim)), QtxEcho::Std, QtxSym::None, false},
    {"DcDsch_LimTm", QtxKeyCode::WT, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcDsch_LimTm)), QtxEcho::Std, QtxSym::None, false},
    {"DcDsch_Ena_Trg", QtxKeyCode::WT, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcDsch_Ena_Trg)), QtxEcho::Std, QtxSym::None, false},
    {"DcDsch_Dis_Trg", QtxKeyCode::WT, QtxArea::Par, uint16_t(QTX_PAR_OFF(DcDsch_Dis_Trg)), QtxEcho::Std, QtxSym::None, false},
    {"VArExlSpt_RefMod", QtxKeyCode::S, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, VArExlSpt_RefMod)), QtxEcho::Std, QtxSym::VArExlSptRefMod, true},
    {"Bsc_InvStrMod", QtxKeyCode::I, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, Bsc_InvStrMod)), QtxEcho::Std, QtxSym::None, false},
    {"Pld_Mod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Pld_Mod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"Aid_Mod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(Aid_Mod)), QtxEcho::Std, QtxSym::OnOff, true},
    {"Aid_DetLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Aid_DetLim)), QtxEcho::Std, QtxSym::None, false},
    {"Aid_DetLimTm", QtxKeyCode::I, QtxArea::Par, uint16_t(QTX_PAR_OFF(Aid_DetLimTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriMng_InvVArMod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriMng_InvVArMod)), QtxEcho::Std, QtxSym::GriMngInvVArMod, false},
    {"GriMng_HzFilTm", QtxKeyCode::F3, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, GriMng_HzFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"GriMng_TanPhiLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(GriMng_TanPhiLim)), QtxEcho::Std, QtxSym::None, false},
    {"FrtPro_BlkPwmCyc", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtPro_BlkPwmCyc)), QtxEcho::Std, QtxSym::None, false},
    {"FrtPro_VolGra", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtPro_VolGra)), QtxEcho::EmptyLine, QtxSym::None, false},
    {"PhsAngDlTm_HALDO", QtxKeyCode::F4, QtxArea::Par, uint16_t(QTX_PAR_OFF(PhsAngDlTm_HALDO)), QtxEcho::Std, QtxSym::None, false},
    {"ActDmp_Kdmp", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(ActDmp_Kdmp)), QtxEcho::Std, QtxSym::None, false},
    {"ActDmp_FilCutOff", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(ActDmp_FilCutOff)), QtxEcho::Std, QtxSym::None, false},
    {"ImpAdpt_Mod", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(ImpAdpt_Mod)), QtxEcho::Std, QtxSym::OnOff, false},
    {"ImpAdpt_VolNomMVTrf", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(ImpAdpt_VolNomMVTrf)), QtxEcho::Std, QtxSym::None, false},
    {"ImpAdpt_ImpRisFacMVTrf", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(ImpAdpt_ImpRisFacMVTrf)), QtxEcho::Std, QtxSym::None, false},
    {"PwrCtl_VolDQFilTm", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(PwrCtl_VolDQFilTm)), QtxEcho::Std, QtxSym::None, false},
    {"DcDc_Count", QtxKeyCode::Star, QtxArea::Hdr, uint16_t(offsetof(QtxBlockHeader, DcDc_Count)), QtxEcho::Std, QtxSym::None, false},
    {"DcDc_DcWattRtg", QtxKeyCode::Star, QtxArea::Sta, uint16_t(kSt_DcDc_DcWattRtg), QtxEcho::Std, QtxSym::None, false},
    {"FrtStep_Ena", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(FrtStep_Ena)), QtxEcho::Std, QtxSym::OnOff, true},
    {"FrtHiGra_VolGra", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_FrtHiGra_VolGra), QtxEcho::Std, QtxSym::None, false},
    {"FrtHiGra_StpTm", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_FrtHiGra_StpTm), QtxEcho::Std, QtxSym::None, false},
    {"FrtHiGra_FilTmFac", QtxKeyCode::F3, QtxArea::Sta, uint16_t(kSt_FrtHiGra_FilTmFac), QtxEcho::Std, QtxSym::None, false},
    {"Mpp_PvVolMin", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Mpp_PvVolMin)), QtxEcho::Std, QtxSym::None, false},
    {"Mpp_PvVolDifInLim", QtxKeyCode::F2, QtxArea::Par, uint16_t(QTX_PAR_OFF(Mpp_PvVolDifInLim)), QtxEcho::Std, QtxSym::None, false},
    {"AvalPwr_VolRedEna", QtxKeyCode::S, QtxArea::Par, uint16_t(QTX_PAR_OFF(AvalPwr_VolRedEna)), QtxEcho::Std, QtxSym::OnOff, true},
};

}  // namespace korva
