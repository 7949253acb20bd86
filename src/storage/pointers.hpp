// Running storage pointers of the storage arrays.
//
// The user pointers NSTORL..NSTORC, the run-time configuration pointers
// NRTCL..NRTCC and the transfer pointers NSTXFRL..NSTXFRC name the next free
// slot and start each pass at 1; NEXC and the case storage pointers
// NSTOL..NSTOC count the slots taken and start at 0.
//
// The case modules' call protocol adds its own running pointers: the call
// number CaseCallCount (starts at 1), the row of the transfer table NTXFR,
// and NVAR, NPGB, NCX, NNODE, NSUBS and NTRF, which count the entries of
// their arrays taken so far (start at 0). The run loop resets them before
// the dynamics and the output code; only the case modules advance them.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

struct StoragePointers {
  int32 NEXC = 0;  // STOR: slots taken
  int32 NSTORL = 1;  // STORL: next free slot
  int32 NSTORI = 1;  // STORI
  int32 NSTORF = 1;  // STORF
  int32 NSTORC = 1;  // STORC
  int32 NSTOL = 0;  // STOL: slots taken (case code)
  int32 NSTOI = 0;  // STOI
  int32 NSTOF = 0;  // STOF
  int32 NSTOC = 0;  // STOC
  int32 NRTCL = 1;  // RTCL: next free slot
  int32 NRTCI = 1;  // RTCI
  int32 NRTCF = 1;  // RTCF
  int32 NRTCC = 1;  // RTCC
  int32 NSTXFRL = 1;  // STXFRL: next free slot
  int32 NSTXFRI = 1;  // STXFRI
  int32 NSTXFRF = 1;  // STXFRF
  int32 NSTXFRC = 1;  // STXFRC
  int32 NVAR = 0;  // VAR: entries taken
  int32 NPGB = 0;  // PGB: output channels taken
  int32 NCX = 0;  // CX: entries taken
  int32 NNODE = 0;  // MAP: node-map entries taken
  int32 NSUBS = 0;  // SUBS: subsystem-list entries taken
  int32 NTXFR = 0;  // TXFRTable: rows taken
  int32 NTRF = 0;  // transformers taken
  int32 CaseCallCount = 1;  // call number of the next module instance
};
inline StoragePointers g_ptrs;

}  // namespace korva
