// Running storage pointers of the storage arrays.
//
// The user pointers NSTORL..NSTORC, the run-time configuration pointers
// NRTCL..NRTCC and the transfer pointers NSTXFRL..NSTXFRC name the next free
// slot and start each pass at 1; NEXC and the case storage pointers
// NSTOL..NSTOC count the slots taken and start at 0.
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
};
inline StoragePointers g_ptrs;

}  // namespace korva
