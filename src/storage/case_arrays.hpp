// Case arrays (ALLOC_CASE) and the storage, transfer and run-time configuration arrays.
//
// Every array is a run-time array with one-based indices, first index
// fastest; the comment of each gives its meaning and its extents in
// dimension values (g_dims). The allocators and release routines are
// declared in storage/storage.hpp.
#pragma once

#include "storage/fixed_text.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// Case arrays: branch counters of a pass, node map, transfer table, case storage STOL..STOC, control arrays and XPL signal stores. SetupReals is allocated by the run set-up.
struct CaseGroup {
  RtArray<int32> NBRANCH;  // running branch count of the present pass per subsystem (ND2)
  RtArray<int32> SsPassCounter;  // per-subsystem counter cleared with NBRANCH (ND2)
  RtArray<int32> MAP;  // node map of the case (ND21)
  RtArray<int32> SUBS;  // global subsystem numbers of the pages (ND7)
  RtArray<int32> PageNodeList;  // node list of the current page (ND21)
  RtArray<int32> TXFRTable;  // per module call: NSTOL, NSTOI, NSTOF, NSTOC at its dynamics entry (ND22, 4)
  RtArray<logical> STOL;  // case storage (logical), pointer NSTOL (ND23)
  RtArray<int32> STOI;  // case storage (integer), pointer NSTOI (ND24)
  RtArray<f64> STOF;  // case storage (real), pointer NSTOF (ND25)
  RtArray<c64> STOC;  // case storage (complex), pointer NSTOC (ND26)
  RtArray<f64> CX;  // control values of the design environment (ND16)
  RtArray<int32> CXMAP;  // control map (ND17)
  RtArray<f64> DSX;  // set-up values of the design environment (allocated here only in a start from a snapshot) (ND18)
  RtArray<f64> XplSendSignals;  // control signals sent over XPL links (ND14)
  RtArray<f64> XplRecvSignals;  // control signals received over XPL links (ND20)
  RtArray<f64> SetupReals;  // values of set-up message 30 (allocated by the run set-up) (n)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("NBRANCH", NBRANCH);
    f("SsPassCounter", SsPassCounter);
    f("MAP", MAP);
    f("SUBS", SUBS);
    f("PageNodeList", PageNodeList);
    f("TXFRTable", TXFRTable);
    f("STOL", STOL);
    f("STOI", STOI);
    f("STOF", STOF);
    f("STOC", STOC);
    f("CX", CX);
    f("CXMAP", CXMAP);
    f("DSX", DSX);
    f("XplSendSignals", XplSendSignals);
    f("XplRecvSignals", XplRecvSignals);
    f("SetupReals", SetupReals);
  }
};
inline CaseGroup g_case;

// Component storage, transfer and run-time configuration arrays, wireless links and transformer set-up input tables (allocated by ALLOC_DIMS itself).
struct StorGroup {
  RtArray<logical> STORL;  // component storage (logical), pointer NSTORL (ND27)
  RtArray<int32> STORI;  // component storage (integer), pointer NSTORI (ND28)
  RtArray<f64> STORF;  // component storage (real), pointer NSTORF (ND29)
  RtArray<c64> STORC;  // component storage (complex), pointer NSTORC (ND30)
  RtArray<logical> STXFRL;  // transfer array (logical), pointer NSTXFRL (ND51)
  RtArray<int32> STXFRI;  // transfer array (integer), pointer NSTXFRI (ND52)
  RtArray<f64> STXFRF;  // transfer array (real), pointer NSTXFRF (ND59)
  RtArray<c64> STXFRC;  // transfer array (complex), pointer NSTXFRC (ND60)
  RtArray<f64> TX;  // wireless transmitters (ND37)
  RtArray<int32> TXRX;  // wireless transmitter and receiver links (ND38)
  RtArray<logical> RTCL;  // run-time configuration (logical), pointer NRTCL (ND61)
  RtArray<int32> RTCI;  // run-time configuration (integer), pointer NRTCI (ND62)
  RtArray<f64> RTCF;  // run-time configuration (real), pointer NRTCF (ND63)
  RtArray<c64> RTCC;  // run-time configuration (complex), pointer NRTCC (ND64)
  RtArray<f64> TrfDataTable;  // input table of the transformer set-ups (value pairs) (2 x ND3, ND3)
  RtArray<f64> UmecWindingData;  // per winding: turns, leakage permeance (ND3, 2)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("STORL", STORL);
    f("STORI", STORI);
    f("STORF", STORF);
    f("STORC", STORC);
    f("STXFRL", STXFRL);
    f("STXFRI", STXFRI);
    f("STXFRF", STXFRF);
    f("STXFRC", STXFRC);
    f("TX", TX);
    f("TXRX", TXRX);
    f("RTCL", RTCL);
    f("RTCI", RTCI);
    f("RTCF", RTCF);
    f("RTCC", RTCC);
    f("TrfDataTable", TrfDataTable);
    f("UmecWindingData", UmecWindingData);
  }
};
inline StorGroup g_stor;

}  // namespace korva
