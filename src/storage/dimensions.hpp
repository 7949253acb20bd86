// Dimension values of a case.
//
// NDUSED(n) is the required size of entry n, as the DIMENSIONS: section of
// the map or snapshot file gives it (80 entries, 1 to 73 carry a dimension).
// ND(n) is the available size, n = 1 to 73, derived once per program start
// by ALLOC_DIMS; every array extent is taken from these values. Entries 50 and
// 65 to 68 are the design-environment interaction sizes, set by ALLOC_GUIARR.
//
// Entries (required key -> what the available size bounds):
//   1 NODES nodes of one subsystem        2 SUBSYS subsystems
//   3 WINDINGS windings of a transformer  4 TRAFOS transformers
//   5 MAXMODES conductors of a modal line 6 TLINES modal lines
//   7 SUBSYSPAGE entries of SUBS          8 MAXPOLES poles of a modal line
//   9 UMEC (report only, at least 10)     10 STOR length of STOR
//  11 VARS length of VAR                  12 CONS length of CON
//  13 PGBS output channels (at least 1, rounded down to a multiple of 10, plus 10)
//  14 CSCS XPL signals sent               15 BRANCHES branches of a subsystem
//  16 CX length of CX                     17 CXMAP length of CXMAP
//  18 (no key) length of DSX              19 SPARSITY elimination list length
//  20 CSCR XPL signals received           21 NNODES length of MAP
//  22 NPAGES rows of TXFRTable            23-26 STOL STOI STOF STOC
//  27-30 STORL STORI STORF STORC          31 TRAVWAVES  32 TRANSFORMS
//  33 TRANSPOLES 34 ATTPOLES 35 SURGEPOLES 36 NUMMODES
//  37 TX  38 TXRX  39, 40 (unused)        41 TLINES-PH  42 NUMMODES-PH
//  43 MAXMODES-PH 44 TRAVWAVES-PH 45 PROP-PH 46 HSERC-PH 47 YCSERC-PH
//  48 XHK-PH 49 MAXPOLES-PH               50 single-value meters
//  51 STXFRL 52 STXFRI                    53 TLINES-MFDTD 54 NUMMODES-MFDTD
//  55 MAXMODES-MFDTD 56 MAXPOLES-MFDTD 57 MAXINC-MFDTD 58 TLINES-TOTAL
//  59 STXFRF 60 STXFRC                    61-64 RTCL RTCI RTCF RTCC
//  65-68 three-value meter sizes          69 XPL-SERVERS 70 XPL-CLIENTS
//  71 GSX (no user)  72 NMANA  73 MBRANCHES (report only)
#pragma once

#include <array>

#include "storage/rt_array.hpp"

namespace korva {

struct Dimensions {
  static constexpr int kUsedEntries = 80;
  static constexpr int kEntries = 73;

  // Indexed 1..80 (element 0 unused).
  std::array<int32, kUsedEntries + 1> NDUSED{};
  // Indexed 1..73 (element 0 unused); 0 until ALLOC_DIMS derives them.
  std::array<int32, kEntries + 1> ND{};

  // ND1 .. ND73 by name.
  int32 ND1() const { return ND[1]; }
  int32 ND2() const { return ND[2]; }
  int32 ND3() const { return ND[3]; }
  int32 ND4() const { return ND[4]; }
  int32 ND5() const { return ND[5]; }
  int32 ND6() const { return ND[6]; }
  int32 ND7() const { return ND[7]; }
  int32 ND8() const { return ND[8]; }
  int32 ND9() const { return ND[9]; }
  int32 ND10() const { return ND[10]; }
  int32 ND11() const { return ND[11]; }
  int32 ND12() const { return ND[12]; }
  int32 ND13() const { return ND[13]; }
  int32 ND14() const { return ND[14]; }
  int32 ND15() const { return ND[15]; }
  int32 ND16() const { return ND[16]; }
  int32 ND17() const { return ND[17]; }
  int32 ND18() const { return ND[18]; }
  int32 ND19() const { return ND[19]; }
  int32 ND20() const { return ND[20]; }
  int32 ND21() const { return ND[21]; }
  int32 ND22() const { return ND[22]; }
  int32 ND23() const { return ND[23]; }
  int32 ND24() const { return ND[24]; }
  int32 ND25() const { return ND[25]; }
  int32 ND26() const { return ND[26]; }
  int32 ND27() const { return ND[27]; }
  int32 ND28() const { return ND[28]; }
  int32 ND29() const { return ND[29]; }
  int32 ND30() const { return ND[30]; }
  int32 ND31() const { return ND[31]; }
  int32 ND32() const { return ND[32]; }
  int32 ND33() const { return ND[33]; }
  int32 ND34() const { return ND[34]; }
  int32 ND35() const { return ND[35]; }
  int32 ND36() const { return ND[36]; }
  int32 ND37() const { return ND[37]; }
  int32 ND38() const { return ND[38]; }
  int32 ND39() const { return ND[39]; }
  int32 ND40() const { return ND[40]; }
  int32 ND41() const { return ND[41]; }
  int32 ND42() const { return ND[42]; }
  int32 ND43() const { return ND[43]; }
  int32 ND44() const { return ND[44]; }
  int32 ND45() const { return ND[45]; }
  int32 ND46() const { return ND[46]; }
  int32 ND47() const { return ND[47]; }
  int32 ND48() const { return ND[48]; }
  int32 ND49() const { return ND[49]; }
  int32 ND50() const { return ND[50]; }
  int32 ND51() const { return ND[51]; }
  int32 ND52() const { return ND[52]; }
  int32 ND53() const { return ND[53]; }
  int32 ND54() const { return ND[54]; }
  int32 ND55() const { return ND[55]; }
  int32 ND56() const { return ND[56]; }
  int32 ND57() const { return ND[57]; }
  int32 ND58() const { return ND[58]; }
  int32 ND59() const { return ND[59]; }
  int32 ND60() const { return ND[60]; }
  int32 ND61() const { return ND[61]; }
  int32 ND62() const { return ND[62]; }
  int32 ND63() const { return ND[63]; }
  int32 ND64() const { return ND[64]; }
  int32 ND65() const { return ND[65]; }
  int32 ND66() const { return ND[66]; }
  int32 ND67() const { return ND[67]; }
  int32 ND68() const { return ND[68]; }
  int32 ND69() const { return ND[69]; }
  int32 ND70() const { return ND[70]; }
  int32 ND71() const { return ND[71]; }
  int32 ND72() const { return ND[72]; }
  int32 ND73() const { return ND[73]; }
};

inline Dimensions g_dims;

}  // namespace korva
